/*
 * Keeps the named colours as a singly linked list that readers walk without locking while definers
 * append under a mutex. Define looks the name up first, so a name is stored once whatever its
 * case. Find, Names and the destructor walk from the head along the atomic next links, and
 * LastName reads the tail.
 */
#include "toolkit/controls/ColourList.h"

#include <cstring>

namespace toolkit {

namespace {

char UpperAscii(char c)
{
    // Only ASCII a-z is folded; every other byte, including accented letters, must match exactly.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

bool ColourNamesEqual(const char* first, const char* second)
{
    if (!first || !second)
        return false;
    // strnlen bounds the scan, so an unterminated giant name costs no more than the limit.
    if (strnlen(first, ColourList::kMaxFirstNameLength + 1) > ColourList::kMaxFirstNameLength)
        return false;
    if (strnlen(second, ColourList::kMaxSecondNameLength + 1) > ColourList::kMaxSecondNameLength)
        return false;
    // Both strings advance together and the zero check follows the compare, so a match needs both
    // to end at once: "blue" and "BLUE" agree letter by letter, then both reach '\0'; "Blue"
    // against "B" fails at the second character.
    for (;; ++first, ++second)
    {
        if (UpperAscii(*first) != UpperAscii(*second))
            return false;
        if (*first == '\0')
            return true;
    }
}

void DefineStandardColours(ColourList& colours)
{
    struct Named
    {
        const char* m_sName;
        ColourRef m_rgbValue;
    };
    // The order matters to anyone who lists the names: "DarkBlue" comes between
    // "Blue" and its alias "B".
    static constexpr Named kStandard[] = {
        {"Green", 0x00FF00}, {"G", 0x00FF00},         {"Blue", 0xFF0000}, {"DarkBlue", 0x800000},
        {"B", 0xFF0000},     {"LightBlue", 0xFF8080}, {"LB", 0xFF8080},   {"Cyan", 0xFFFF00},
        {"C", 0xFFFF00},     {"Red", 0x0000FF},       {"R", 0x0000FF},    {"LightRed", 0x8080FF},
        {"LR", 0x8080FF},    {"Yellow", 0x00FFFF},    {"Y", 0x00FFFF},    {"Magenta", 0xFF00FF},
        {"M", 0xFF00FF},     {"Purple", 0xFF00FF},    {"P", 0xFF00FF},    {"White", 0xFFFFFF},
        {"W", 0xFFFFFF},     {"Black", 0x000000},     {"Bl", 0x000000},
    };
    for (const Named& named : kStandard)
        colours.Define(named.m_sName, named.m_rgbValue);
}

ColourList::~ColourList()
{
    Node* node = m_pHead.load(std::memory_order_acquire);
    while (node)
    {
        Node* next = node->m_pNext.load(std::memory_order_acquire);
        delete node;
        node = next;
    }
}

const ColourList::Node* ColourList::Find(const char* name) const
{
    for (const Node* node = m_pHead.load(std::memory_order_acquire); node;
         node = node->m_pNext.load(std::memory_order_acquire))
    {
        if (ColourNamesEqual(name, node->m_sName.c_str()))
            return node;
    }
    return nullptr;
}

int ColourList::Define(const char* name, ColourRef value)
{
    // Checked before the lock: a null or empty name neither takes the lock nor adds a node.
    if (!name || *name == '\0')
        return 0;
    std::lock_guard lock(m_defineLock);
    if (const Node* existing = Find(name))
        return existing->m_rgbValue == value ? 1 : 0;

    auto* node = new Node;
    node->m_sName = name;
    node->m_rgbValue = value;
    // The node is filled in before the release store publishes it, so a reader that acquires the
    // link sees its name and value; the head is set only for the first node.
    Node* last = m_pLast.load(std::memory_order_acquire);
    if (last)
        last->m_pNext.store(node, std::memory_order_release);
    else
        m_pHead.store(node, std::memory_order_release);
    m_pLast.store(node, std::memory_order_release);
    // The count rises after linking, so a reader can briefly see one more node than Count reports,
    // never fewer.
    m_iCount.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}

std::optional<ColourRef> ColourList::LookUp(const char* name) const
{
    if (const Node* node = Find(name))
        return node->m_rgbValue;
    return std::nullopt;
}

std::vector<std::string> ColourList::Names() const
{
    std::vector<std::string> names;
    for (const Node* node = m_pHead.load(std::memory_order_acquire); node;
         node = node->m_pNext.load(std::memory_order_acquire))
        names.push_back(node->m_sName);
    return names;
}

const char* ColourList::LastName() const
{
    const Node* last = m_pLast.load(std::memory_order_acquire);
    return last ? last->m_sName.c_str() : nullptr;
}

} // namespace toolkit
