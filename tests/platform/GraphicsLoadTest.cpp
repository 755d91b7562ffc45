// Cairo and fontconfig are loaded when the program first draws or looks for a font, not
// when it starts. Its own binary: in any other test binary some test has drawn before.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

#include "PlatformTestSupport.h"
#include "platform/detail/GraphicsLibraries.h"

using namespace platform;

namespace {

bool Loaded(const char* file)
{
    void* handle = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

} // namespace

TEST(GraphicsLibraries, LoadedByTheFirstDrawingAndWorkingThrough)
{
    for (const char* file : detail::kGraphicsLibraryFiles)
        EXPECT_FALSE(Loaded(file)) << file << " loaded before anything was drawn";

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 40, 20);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all{0, 0, 40, 20};
    EXPECT_TRUE(FillRect(dc, &all, red));
    EXPECT_EQ(GetPixel(dc, 39, 19), RGB(255, 0, 0));
    // Text needs the fonts: some pixel of "W" in black on the red.
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    EXPECT_TRUE(TextOutA(dc, 2, 2, "W", 1));
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32A(dc, "W", 1, &size));
    EXPECT_GT(size.cx, 0);
    bool inked = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            inked = inked || GetPixel(dc, x, y) == RGB(0, 0, 0);
    EXPECT_TRUE(inked) << "no text was drawn";

    for (const char* file : detail::kGraphicsLibraryFiles)
        EXPECT_TRUE(Loaded(file)) << file << " not loaded by drawing";
    SelectObject(dc, old);
    DeleteObject(red);
    DeleteObject(bitmap);
    DeleteDC(dc);
}
