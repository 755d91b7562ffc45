#pragma once
// Package pictures: a JPEG data entry drawn straight into a window. The entry
// is streamed through the JPEG decoder (libjpeg) while it is deciphered block
// by block with its block keys, so no deciphered copy of the whole entry is
// ever made; the decoded rows are converted to the display's pixel format and
// copied to the device in one call.

#include "package/ReadVoz.h"
#include "platform/Gdi.h"
#include "platform/User.h"

#include <cstdint>

namespace installer {

// The display as the install sequence reads it once: whether it has 16 bits
// per pixel, its height, its width, and the height again.
struct DisplayDescription
{
    bool is16Bit = false;
    int height = 768;
    int width = 1024;
    int height2 = 768;
};

// Pictures wider or higher than this are not drawn: no display the setup
// program runs on is larger, and the decoder's memory stays bounded whatever
// a picture's header claims.
inline constexpr int kMaxPictureSide = 4096;

class PackagePicture
{
public:
    PackagePicture(package::CReadVOZ& reader, const DisplayDescription& display)
        : m_reader(reader), m_display(display)
    {}

    // Pictures are drawn into dc instead of a device context fetched for the
    // window (null goes back to the window's).
    void SetDrawTarget(platform::HDC dc) { m_drawTarget = dc; }

    // Draws the JPEG entry at position at (x, y) of window (x or y below 0
    // centre it on the display). 1 when it was drawn; 0 when the entry is
    // missing, damaged or not a JPEG picture, and then nothing is drawn. The
    // reader's source is closed afterwards.
    int DrawPicture(platform::HWND window, int x, int y, int32_t position);

private:
    package::CReadVOZ& m_reader;
    DisplayDescription m_display;
    platform::HDC m_drawTarget = nullptr;
};

} // namespace installer
