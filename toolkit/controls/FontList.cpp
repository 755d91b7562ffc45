/*
 * Keeps a singly linked list of named font sets that readers walk without a lock. Append and
 * Prepend hold m_changeLock, fill in an entry completely and then publish it with a release store
 * that pairs with the readers' acquire loads. Names are stored in upper case, so Find compares
 * case-insensitively for ASCII. At and PositionOf address entries by their position from the head,
 * so a Prepend shifts every existing position by one.
 */
#include "toolkit/controls/FontList.h"

#include "platform/Gdi.h"

#include <cctype>

namespace toolkit {

namespace {

std::string Upper(const char* name)
{
    std::string upper = name;
    for (char& c : upper)
    {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

platform::HFONT MakeDefaultFace(int weight, bool italic)
{
    constexpr int kHeight = 18;
    constexpr int kWidth = 7;
    return platform::CreateFontA(kHeight, kWidth, 0, 0, weight, italic ? 1 : 0, 0, 0, platform::ANSI_CHARSET,
                                 platform::OUT_DEFAULT_PRECIS, platform::CLIP_DEFAULT_PRECIS,
                                 platform::DEFAULT_QUALITY, platform::DEFAULT_PITCH | platform::FF_DONTCARE,
                                 "Arial");
}

} // namespace

FontList::~FontList()
{
    // Takes no lock. Each font is deleted before its entry, and null handles from a failed
    // CreateFontA are skipped.
    FontListEntry* entry = First();
    while (entry)
    {
        // The next pointer is read before the entry is deleted.
        FontListEntry* next = entry->m_pNext.load(std::memory_order_acquire);
        for (platform::HFONT font :
             {entry->m_hRegular, entry->m_hBold, entry->m_hItalic, entry->m_hBoldItalic})
        {
            if (font)
                platform::DeleteObject(font);
        }
        delete entry;
        entry = next;
    }
}

FontListEntry* FontList::Find(const char* name) const
{
    if (!name)
        return nullptr;
    // Stored names are upper case, so upper-casing the query makes "arial" find "ARIAL".
    const std::string upper = Upper(name);
    for (FontListEntry* entry = First(); entry; entry = entry->m_pNext.load(std::memory_order_acquire))
    {
        if (entry->m_sName == upper)
            return entry;
    }
    return nullptr;
}

FontListEntry& FontList::Append(std::unique_ptr<FontListEntry> owned)
{
    std::lock_guard lock(m_changeLock);
    FontListEntry* entry = owned.release();
    // Upper-casing happens before the entry is published, so no reader ever sees a mixed-case
    // name.
    entry->m_sName = Upper(entry->m_sName.c_str());
    FontListEntry* last = First();
    if (!last)
    {
        m_pHead.store(entry, std::memory_order_release);
        return *entry;
    }
    // Walks to the tail while holding the lock, so a concurrent Append cannot take the same tail.
    while (FontListEntry* next = last->m_pNext.load(std::memory_order_acquire))
        last = next;
    last->m_pNext.store(entry, std::memory_order_release);
    return *entry;
}

FontListEntry& FontList::Prepend(std::unique_ptr<FontListEntry> owned)
{
    std::lock_guard lock(m_changeLock);
    FontListEntry* entry = owned.release();
    entry->m_sName = Upper(entry->m_sName.c_str());
    // A relaxed store is enough here: the release store of the head that follows publishes m_pNext
    // with it.
    entry->m_pNext.store(First(), std::memory_order_relaxed);
    m_pHead.store(entry, std::memory_order_release);
    return *entry;
}

FontListEntry* FontList::At(int position) const
{
    if (position < 0)
        return nullptr;
    FontListEntry* entry = First();
    // Stops at the end of the list, so a position past the last entry gives null.
    for (int i = 0; entry && i < position; ++i)
        entry = entry->m_pNext.load(std::memory_order_acquire);
    return entry;
}

int FontList::PositionOf(const FontListEntry* wanted) const
{
    int position = 0;
    for (FontListEntry* entry = First(); entry;
         entry = entry->m_pNext.load(std::memory_order_acquire), ++position)
    {
        if (entry == wanted)
            return position;
    }
    return -1;
}

std::unique_ptr<FontListEntry> MakeDefaultFontEntry()
{
    constexpr int kRegularWeight = 400;
    constexpr int kBoldWeight = 900;
    // "DEFAULTFONT" is already upper case, so the entry matches Find whether or not it passes
    // through Append.
    auto entry = std::make_unique<FontListEntry>();
    entry->m_sName = FontList::kDefaultFontName;
    entry->m_hRegular = MakeDefaultFace(kRegularWeight, false);
    entry->m_hBold = MakeDefaultFace(kBoldWeight, false);
    entry->m_hItalic = MakeDefaultFace(kRegularWeight, true);
    entry->m_hBoldItalic = MakeDefaultFace(kBoldWeight, true);
    return entry;
}

} // namespace toolkit
