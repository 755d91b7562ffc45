#pragma once

#include "platform/Gdi.h"

#include <functional>
#include <string>

namespace toolkit {

class FontList;
struct FontListEntry;

// Bits of the variants a font specification asks for with "+".
inline constexpr int kFontVariantBold = 1;   // "+BOLD"
inline constexpr int kFontVariantItalic = 2; // "+ITALIC"

// A font specification read into its parts, such as "Arial,50" or
// "Courier New,12,bold,italic,name=Code".
struct FontSpecification
{
    // A size of this value is a size that was not given; so is a size never written.
    static constexpr int kSizeNotGiven = 0xFF00;
    // Longest face part kept, and longest set name taken.
    static constexpr std::size_t kMaxFacePart = 199;
    static constexpr std::size_t kMaxSetName = 99;
    // Sizes are cut to this many pixels: a larger font is of no use on any screen, and the
    // glyph cache of a huge font could take all memory.
    static constexpr int kMaxSize = 1000;

    bool m_bHasFacePart = false;
    std::string m_sFacePart;
    int m_iHeight = kSizeNotGiven;
    int m_iWidth = kSizeNotGiven;
    int m_iBold = 0, m_iItalic = 0, m_iUnderline = 0, m_iStrikeOut = 0, m_iNormal = 0;
    int m_iRequested = 0;   // kFontVariantBold | kFontVariantItalic
    std::string m_sSetName; // upper case; empty when none was written
};

// Reads a font specification with the script tokenizer and the font keyword table
// inside the error scope "FontTest". A tokenizer error ends the reading: what was
// read before it counts. Never throws.
FontSpecification ParseFontSpecification(const char* text);

// The fonts a specification makes: the font as specified and the variants it asked for.
struct FontSet
{
    platform::HFONT m_hRegular = nullptr;
    platform::HFONT m_hBold = nullptr;
    platform::HFONT m_hItalic = nullptr;
    platform::HFONT m_hBoldItalic = nullptr;
};

// Makes the fonts of a specification, starting from the descriptor of `base` (the
// window's current font). With `faceExists` the face part becomes the face name.
FontSet MakeFontSet(const FontSpecification& spec, platform::HFONT base, bool faceExists,
                    platform::BYTE pitchAndFamily);

// The font of a font list entry that a specification asks for: BOLD its bold font,
// ITALIC its italic font, both its bold-italic font, else its regular font. A variant
// the set was made without gives its regular font.
platform::HFONT ChooseVariant(const FontListEntry& entry, const FontSpecification& spec);

// Asks the system whether a face of this name exists (its first 31 characters),
// records the answer and the face's pitch-and-family byte in the font list's state,
// and writes one log line per face reported.
bool CheckFaceExists(FontList& fonts, const std::string& face, platform::HDC dc,
                     const std::function<void(const std::string&)>& log);

} // namespace toolkit
