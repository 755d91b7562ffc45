#pragma once

#include "UiThreadFixture.h"

#include "platform/Display.h"
#include "platform/Gdi.h"
#include "toolkit/windows/Drawing.h"

#include <cstdint>
#include <string>
#include <vector>

namespace toolkit::testing {

// A window manager on its own user-interface thread (the test body is the worker) and
// ways to read back what was drawn.
class DrawingFixture : public UiThreadFixture
{
protected:
    UserWindow& Object(int id) { return *Manager().Lookup(id)->m_pUserWindow; }

    // Every pixel of an object's drawing target, as COLORREF values, row by row.
    std::vector<ColourRef> Picture(int id, int* width = nullptr, int* height = nullptr)
    {
        UserWindow& object = Object(id);
        const int w = object.m_iClientWidth, h = object.m_iClientHeight;
        if (width)
            *width = w;
        if (height)
            *height = h;
        platform::BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        platform::HDC target = object.m_hDrawingTarget.load();
        platform::HBITMAP bitmap =
            platform::CreateDIBSection(target, &info, platform::DIB_RGB_COLORS, &bits, nullptr, 0);
        platform::HDC dc = platform::CreateCompatibleDC(target);
        platform::HGDIOBJ old = platform::SelectObject(dc, bitmap);
        platform::BitBlt(dc, 0, 0, w, h, target, 0, 0, platform::SRCCOPY);
        platform::GdiFlush();
        std::vector<ColourRef> pixels(static_cast<std::size_t>(w) * h);
        const auto* source = static_cast<const std::uint32_t*>(bits);
        for (std::size_t i = 0; i < pixels.size(); ++i)
        {
            const std::uint32_t p = source[i];
            pixels[i] = ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
        }
        platform::SelectObject(dc, old);
        platform::DeleteDC(dc);
        platform::DeleteObject(bitmap);
        return pixels;
    }

    ColourRef Pixel(int id, int x, int y)
    {
        return platform::GetPixel(Object(id).m_hDrawingTarget.load(), x, y);
    }

    // How many pixels of the rectangle have exactly this colour.
    int Count(int id, platform::RECT rect, ColourRef colour)
    {
        int width = 0;
        const std::vector<ColourRef> pixels = Picture(id, &width);
        int count = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                count += pixels[static_cast<std::size_t>(y) * width + x] == colour ? 1 : 0;
        return count;
    }

    // Saves a window as PNG under the build folder, for looking at.
    void SavePng(int id, const std::string& name)
    {
        const std::string path = std::string(QV_BINARY_DIR) + "/tests/toolkit/" + name + ".png";
        platform::SaveWindowPng(Handle(id), path.c_str());
    }
};

} // namespace toolkit::testing
