#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace toolkit {

// A colour as the window system hands it around: 0x00BBGGRR, red in the low byte.
using ColourRef = std::uint32_t;

// The named colours of the window system, in the order they were defined.
//
// The list only grows: a name, once defined, keeps its value for the life of the
// window system. It is read from the user-interface thread (markup rendering) and
// appended to from worker threads without a lock: a node is complete before it is
// linked in, and the links are atomic.
class ColourList
{
public:
    // The longest first name, and the longest second name, that a comparison accepts.
    static constexpr std::size_t kMaxFirstNameLength = 299;
    static constexpr std::size_t kMaxSecondNameLength = 4095;

    ColourList() = default;
    ~ColourList();
    ColourList(const ColourList&) = delete;
    ColourList& operator=(const ColourList&) = delete;

    // Adds a named colour. A null or empty name adds nothing and answers 0. A name that
    // is already defined (in any letter case) is left as it is: the answer is 1 when its
    // value equals the given one, else 0. A new name is appended and answers 0.
    int Define(const char* name, ColourRef value);

    // The value of the first colour whose name equals the given one, ignoring case.
    std::optional<ColourRef> LookUp(const char* name) const;

    // How many names are defined.
    std::size_t Count() const { return m_iCount.load(std::memory_order_acquire); }

    // Every name, in the order of definition.
    std::vector<std::string> Names() const;

    // The name most recently added, or null.
    const char* LastName() const;

private:
    struct Node
    {
        std::string m_sName;
        ColourRef m_rgbValue = 0;
        std::atomic<Node*> m_pNext{nullptr};
    };

    const Node* Find(const char* name) const;

    std::atomic<Node*> m_pHead{nullptr};
    std::atomic<Node*> m_pLast{nullptr};
    std::atomic<std::size_t> m_iCount{0};
    // Readers walk the list without it; two threads defining at once take turns.
    std::mutex m_defineLock;
};

// Defines the colours every window system starts with, each full name followed by its
// short alias ("Blue" and "B", "Black" and "Bl"; "DarkBlue" has none).
void DefineStandardColours(ColourList& colours);

// Compares two colour names the way the window system does: letters a-z are taken as
// upper case and everything else must match exactly. A null name, a first name of 300
// characters or more, or a second name longer than 4,095 characters never matches.
bool ColourNamesEqual(const char* first, const char* second);

} // namespace toolkit
