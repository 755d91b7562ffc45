#pragma once

#include "platform/Types.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace toolkit {

// One named font set: a font as specified and up to three variants of it.
struct FontListEntry
{
    std::atomic<FontListEntry*> m_pNext{nullptr};
    std::string m_sName; // upper case
    platform::HFONT m_hRegular = nullptr;
    platform::HFONT m_hBold = nullptr;
    platform::HFONT m_hItalic = nullptr;
    platform::HFONT m_hBoldItalic = nullptr;
};

// The window system's named font sets, in the order they were defined. The first one is
// "DEFAULTFONT", made with the first user window unless a named set came first. The list
// owns the entries and deletes their fonts with them.
class FontList
{
public:
    static constexpr const char* kDefaultFontName = "DEFAULTFONT";

    FontList() = default;
    ~FontList();
    FontList(const FontList&) = delete;
    FontList& operator=(const FontList&) = delete;

    FontListEntry* First() const { return m_pHead.load(std::memory_order_acquire); }
    bool IsEmpty() const { return First() == nullptr; }

    // The first entry of that name, compared in upper case; null when there is none.
    FontListEntry* Find(const char* name) const;

    // Appends at the end.
    FontListEntry& Append(std::unique_ptr<FontListEntry> entry);
    // Puts the entry at the head.
    FontListEntry& Prepend(std::unique_ptr<FontListEntry> entry);

    // The entry at this position from the head (0 is the first), or null; and the position
    // of an entry, or -1. Markup refers to font sets by position.
    FontListEntry* At(int position) const;
    int PositionOf(const FontListEntry* entry) const;

    // The font state of the window system: one font operation at a time, and what the
    // last face check found.
    std::atomic<int> m_iBusy{0};
    std::atomic<bool> m_bFaceExists{false};
    std::atomic<platform::BYTE> m_bPitchAndFamily{0};

private:
    std::atomic<FontListEntry*> m_pHead{nullptr};
    std::mutex m_changeLock;
};

// Makes the "DEFAULTFONT" set: Arial, 18 high and 7 wide, regular weight 400, bold
// weight 900, and their italics. The first user window makes it when the list is empty.
std::unique_ptr<FontListEntry> MakeDefaultFontEntry();

} // namespace toolkit
