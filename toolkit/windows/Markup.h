#pragma once

// Markup text: 8-bit text with brace tags that switch colours, italic and bold, or a named
// font, and the tag {/} that undoes the last switch. Translation turns the tags into
// control sequences (the marker byte 0x01, a code, fixed-length operands); rendering draws
// the translated text into a window at its pen position.
//
//   {fg=red} {red} {r}    text colour          {bg=yellow}  text background colour
//   {lbg=blue}            paint the line band, then use the colour as text background
//   {italic} {bold}       the italic or bold variant of the current font set
//   {title}               the font set "TITLE" of the font list
//   {/} {\}               undo the last switch  {{  a literal "{"

#include <cstddef>
#include <cstdint>

namespace toolkit {

class ColourList;
class FontList;
class UserWindow;

// Control sequences of translated text.
inline constexpr char kMarkupMarker = 0x01;
enum class MarkupCode : std::uint8_t
{
    Foreground = 0x01,     // red, green, blue
    LineBackground = 0x02, // red, green, blue
    Background = 0x03,     // red, green, blue
    Italic = 0x04,
    Bold = 0x05,
    Font = 0x07, // position of the set in the font list, most significant byte first
    End = 0x08,
};
// Bytes of the control sequence of this code, marker included; 0 for a code that is
// never produced.
std::size_t MarkupSequenceLength(std::uint8_t code);

// A text prepared for drawing: the source, and the text to draw (the translation when a
// tag was translated, else the source itself).
struct MarkupDescriptor
{
    const char* m_pSource = nullptr;
    const char* m_pDraw = nullptr;
    std::size_t m_iSourceLength = 0;
    std::size_t m_iDrawLength = 0;
    std::size_t m_iVisible = 0; // ordinary characters; "{{" counts once
};

// Sources of this many bytes or more are drawn as they are.
inline constexpr std::size_t kMaxMarkupSource = 1000;
// Tag bodies of this many characters or more are dropped.
inline constexpr std::size_t kMaxTagBody = 200;
// Switches in force at once. A translation that would put more in force ends there, so
// that a render never runs out of its style stack.
inline constexpr int kMaxStyleDepth = 100;

// Translates `source` into `buffer` (`capacity` bytes: the translated text and one zero
// byte). A translation that would not fit ends cleanly before the tag or character that
// does not fit; nothing is ever written past the buffer.
MarkupDescriptor TranslateMarkup(const char* source, char* buffer, std::size_t capacity,
                                 const ColourList& colours, const FontList& fonts);

// Translates into the window's own buffer and descriptor.
const MarkupDescriptor& Translate(UserWindow& window, const char* source);

// Draws translated text into the window's drawing target at its pen position, scrolling
// the window up when the text reaches its bottom edge. Claims the window's busy state
// while it draws.
void Render(UserWindow& window, const MarkupDescriptor& markup);

} // namespace toolkit
