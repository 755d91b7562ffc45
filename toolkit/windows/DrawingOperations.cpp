// Colours, the pen, clearing, lines, rectangles, bitmap files, images, the close
// callback and the display: the drawing operations by id.

#include "toolkit/windows/Drawing.h"
#include "toolkit/windows/DrawingSupport.h"
#include "toolkit/windows/TextWindowOperations.h"

namespace toolkit {

using namespace platform;
using drawing::Accepts;
using drawing::BusyClaim;
using drawing::Find;

namespace {

// The new brush replaces the old one before the old is deleted, and the colour is recorded
// alongside it; the text background of both surfaces follows the same colour.
void SetBackground(UserWindow& window, ColourRef colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    HBRUSH previous = window.m_hBackgroundBrush;
    window.m_hBackgroundBrush = brush;
    window.m_rgbBackground = colour;
    for (HDC surface : {window.m_hScreen, window.m_hOffScreen})
    {
        if (surface)
            SetBkColor(surface, colour);
    }
    if (previous)
        DeleteObject(previous);
}

// Fills the whole client area from (0, 0) with the background brush, without the text-area offset.
void FillClient(UserWindow& window, HDC target)
{
    const RECT client{0, 0, window.m_iClientWidth, window.m_iClientHeight};
    FillRect(target, &client, window.m_hBackgroundBrush);
}

void FillGradient(UserWindow& window, HDC target)
{
    const RECT& area = window.m_rcTextArea;
    // TRIVERTEX channels are 16 bits wide, so each byte of the colour goes to the high byte: shift
    // 0 is red, 8 green, 16 blue; for example 0x0000FF gives red 0xFF00, green and blue 0.
    const auto wide = [](ColourRef colour, int shift) {
        return static_cast<COLOR16>(((colour >> shift) & 0xFF) << 8);
    };
    TRIVERTEX vertices[2] = {
        {area.left, area.top, wide(window.m_rgbGradientFrom, 0), wide(window.m_rgbGradientFrom, 8),
         wide(window.m_rgbGradientFrom, 16), 0},
        {area.right, area.bottom, wide(window.m_rgbGradientTo, 0), wide(window.m_rgbGradientTo, 8),
         wide(window.m_rgbGradientTo, 16), 0},
    };
    // Vertex 0 is the top-left and vertex 1 the bottom-right corner of the text area;
    // GRADIENT_FILL_RECT_V runs from the "from" colour at the top to the "to" colour at the
    // bottom.
    GRADIENT_RECT rect{0, 1};
    GradientFill(target, vertices, 2, &rect, 1, GRADIENT_FILL_RECT_V);
}

HBITMAP LoadBitmapFile(const char* path)
{
    if (!path)
        return nullptr;
    return static_cast<HBITMAP>(LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP info{};
    // A null bitmap, or one whose description cannot be read, has size 0 × 0.
    if (!bitmap || GetObjectA(bitmap, sizeof info, &info) == 0)
        return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

void CopyBitmap(HDC target, int x, int y, HBITMAP bitmap, SIZE size)
{
    // The bitmap is selected into a temporary memory surface and the old object is put back before
    // that surface is deleted, so the caller can still delete the bitmap.
    HDC source = CreateCompatibleDC(target);
    HGDIOBJ old = SelectObject(source, bitmap);
    BitBlt(target, x, y, size.cx, size.cy, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
}

HDC TargetOf(const UserWindow& window)
{
    // The drawing target is read atomically because another thread may switch it.
    return window.m_hDrawingTarget.load(std::memory_order_acquire);
}

} // namespace

int Print(WindowManager& manager, int id, const char* text, bool toImage)
{
    UserWindow* window = Find(manager, id, toImage ? Accepts::Image : Accepts::Window);
    if (!window)
        return 0;
    // A window carrying a text window hands the text, null included, to the text window and
    // answers with its result.
    if (drawing::IsTextWindow(*window))
        return TextWindowAppend(manager, id, text);
    // Null text draws nothing but still answers 1.
    if (text)
        Render(*window, Translate(*window, text));
    return 1;
}

int PrintCurrent(WindowManager& manager, const char* text)
{
    return Print(manager, manager.CurrentWindow(), text, false);
}

int SetColour(WindowManager& manager, int windowId, int which, ColourRef colour)
{
    UserWindow* window = Find(manager, windowId, Accepts::Window);
    if (!window)
        return 0;
    BusyClaim claim(*window);
    // Any `which` other than 0 or 1 changes nothing yet answers 1; the text colour of a window
    // with a text window is left alone.
    if (which == 1)
    {
        SetBackground(*window, colour);
    }
    else if (which == 0 && !drawing::IsTextWindow(*window))
    {
        window->m_rgbText = colour;
        for (HDC surface : {window->m_hScreen, window->m_hOffScreen})
        {
            if (surface)
                SetTextColor(surface, colour);
        }
    }
    return 1;
}

int SetColourCurrent(WindowManager& manager, int which, ColourRef colour)
{
    return SetColour(manager, manager.CurrentWindow(), which, colour);
}

int SetTextBackgroundMode(WindowManager& manager, int windowId, int opaque)
{
    UserWindow* window = Find(manager, windowId, Accepts::Window);
    if (!window)
        return 0;
    // Windows carrying a text window keep their mode, yet the answer is 1.
    if (drawing::IsTextWindow(*window))
        return 1;
    BusyClaim claim(*window);
    for (HDC surface : {window->m_hScreen, window->m_hOffScreen})
    {
        if (surface)
            SetBkMode(surface, opaque ? OPAQUE : TRANSPARENT);
    }
    return 1;
}

int SetTextBackgroundModeCurrent(WindowManager& manager, int opaque)
{
    return SetTextBackgroundMode(manager, manager.CurrentWindow(), opaque);
}

int SetPenPosition(WindowManager& manager, int windowId, int x, int y)
{
    UserWindow* window = Find(manager, windowId, Accepts::Window);
    if (!window)
        return 0;
    BusyClaim claim(*window);
    window->m_iPenX = x;
    window->m_iPenY = y;
    return 1;
}

int SetPenPositionCurrent(WindowManager& manager, int x, int y)
{
    return SetPenPosition(manager, manager.CurrentWindow(), x, y);
}

int SetPenWidth(WindowManager& manager, int windowId, int width)
{
    UserWindow* window = Find(manager, windowId, Accepts::Window);
    if (!window)
        return 0;
    // No busy claim is taken; DrawLine and DrawRectangle read this width when they create their
    // pens.
    window->m_iPenWidth = width;
    return 1;
}

int SetPenWidthCurrent(WindowManager& manager, int width)
{
    return SetPenWidth(manager, manager.CurrentWindow(), width);
}

int Clear(WindowManager& manager, int windowOrImageId, int colour, int colour2)
{
    UserWindow* window = Find(manager, windowOrImageId, Accepts::WindowOrImage);
    if (!window)
        return 0;
    {
        BusyClaim claim(*window);
        HDC target = TargetOf(*window);
        // For example, Clear(id, 0xFF, -1) makes 0xFF the background, fills the client and drops
        // the gradient; a later Clear(id, -1, -1) fills with that brush again.
        if (colour < 0 && colour2 < 0)
        {
            if (window->m_bBackgroundGradient)
                FillGradient(*window, target);
            else
                FillClient(*window, target);
        }
        else if (colour2 < 0)
        {
            SetBackground(*window, static_cast<ColourRef>(colour));
            FillClient(*window, target);
            window->m_bBackgroundGradient = false;
        }
        else
        {
            // The colours are stored, so a later Clear with both colours negative repeats the
            // gradient.
            window->m_rgbGradientFrom = static_cast<ColourRef>(colour);
            window->m_rgbGradientTo = static_cast<ColourRef>(colour2);
            window->m_bBackgroundGradient = true;
            FillGradient(*window, target);
        }
        // Every branch puts the pen back at (0, 0).
        window->m_iPenX = 0;
        window->m_iPenY = 0;
    }
    // The flush runs after the claim is released, so queued drawing calls are carried out before
    // Clear answers.
    GdiFlush();
    return 1;
}

int ClearCurrent(WindowManager& manager, int colour, int colour2)
{
    return Clear(manager, manager.CurrentWindow(), colour, colour2);
}

int DrawLine(WindowManager& manager, int windowId, int x1, int y1, int x2, int y2, ColourRef colour)
{
    UserWindow* window = Find(manager, windowId, Accepts::Window);
    if (!window)
        return 0;
    BusyClaim claim(*window);
    HDC target = TargetOf(*window);
    // Coordinates are given relative to the top-left corner of the text area and shifted by this
    // origin.
    const POINT origin = drawing::Origin(*window);
    HPEN pen = CreatePen(PS_SOLID, window->m_iPenWidth, colour);
    // The pen is selected only for this line and the old object is restored before the pen is
    // deleted.
    HGDIOBJ old = SelectObject(target, pen);
    MoveToEx(target, x1 + origin.x, y1 + origin.y, nullptr);
    LineTo(target, x2 + origin.x, y2 + origin.y);
    SelectObject(target, old);
    DeleteObject(pen);
    return 1;
}

int DrawLineCurrent(WindowManager& manager, int x1, int y1, int x2, int y2, ColourRef colour)
{
    return DrawLine(manager, manager.CurrentWindow(), x1, y1, x2, y2, colour);
}

int DrawPixel(WindowManager& manager, int windowOrImageId, int x, int y, ColourRef colour)
{
    UserWindow* window = Find(manager, windowOrImageId, Accepts::WindowOrImage);
    if (!window)
        return 0;
    BusyClaim claim(*window);
    const POINT origin = drawing::Origin(*window);
    SetPixel(TargetOf(*window), x + origin.x, y + origin.y, colour);
    return 1;
}

int DrawPixelCurrent(WindowManager& manager, int x, int y, ColourRef colour)
{
    return DrawPixel(manager, manager.CurrentWindow(), x, y, colour);
}

int DrawRectangle(WindowManager& manager, int windowId, int x, int y, int width, int height, ColourRef fill,
                  int outline)
{
    UserWindow* window = Find(manager, windowId, Accepts::Window);
    if (!window)
        return 0;
    BusyClaim claim(*window);
    HDC target = TargetOf(*window);
    const POINT origin = drawing::Origin(*window);
    // Only −1 means the fill colour; any other negative value is cast to a colour as it is.
    const ColourRef edge = outline == -1 ? fill : static_cast<ColourRef>(outline);
    HPEN pen = CreatePen(PS_SOLID, window->m_iPenWidth, edge);
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ oldPen = SelectObject(target, pen);
    HGDIOBJ oldBrush = SelectObject(target, brush);
    // Right and bottom come from x + width and y + height, both shifted by the origin.
    Rectangle(target, x + origin.x, y + origin.y, x + origin.x + width, y + origin.y + height);
    SelectObject(target, oldPen);
    SelectObject(target, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    return 1;
}

int DrawRectangleCurrent(WindowManager& manager, int x, int y, int width, int height, ColourRef fill,
                         int outline)
{
    return DrawRectangle(manager, manager.CurrentWindow(), x, y, width, height, fill, outline);
}

int ClientSize(WindowManager& manager, int windowId, int* width, int* height)
{
    UserWindow* window = Find(manager, windowId, Accepts::Window);
    if (!window)
        return 0;
    // Either pointer may be null, and then that size is not reported.
    if (width)
        *width = window->m_iClientWidth;
    if (height)
        *height = window->m_iClientHeight;
    return 1;
}

int ClientSizeCurrent(WindowManager& manager, int* width, int* height)
{
    return ClientSize(manager, manager.CurrentWindow(), width, height);
}

int LoadImage(WindowManager& manager, const char* path)
{
    HBITMAP bitmap = LoadBitmapFile(path);
    if (!bitmap)
        return 0;
    const SIZE size = BitmapSize(bitmap);
    // A size that is zero or negative makes no image; id 0 then matches nothing in Find, the
    // bitmap is freed and the answer is 0.
    const int id = size.cx > 0 && size.cy > 0 ? manager.CreateImage(size.cx, size.cy) : 0;
    if (UserWindow* image = Find(manager, id, Accepts::Image))
    {
        BusyClaim claim(*image);
        CopyBitmap(TargetOf(*image), 0, 0, bitmap, size);
    }
    // The loaded bitmap is always freed here; the image keeps its own copy of the pixels.
    DeleteObject(bitmap);
    return id;
}

int DrawBitmapFile(WindowManager& manager, int windowId, const char* path, int x, int y)
{
    UserWindow* window = Find(manager, windowId, Accepts::Window);
    if (!window)
        return 0;
    HBITMAP bitmap = LoadBitmapFile(path);
    if (!bitmap)
        return 0;
    const SIZE size = BitmapSize(bitmap);
    {
        BusyClaim claim(*window);
        const POINT origin = drawing::Origin(*window);
        CopyBitmap(TargetOf(*window), x + origin.x, y + origin.y, bitmap, size);
        // The last-bitmap rectangle is stored in the caller's coordinates, without the origin
        // offset.
        window->m_rcLastBitmap = RECT{x, y, x + size.cx, y + size.cy};
        window->m_szLastBitmap = size;
    }
    DeleteObject(bitmap);
    return 1;
}

int DrawBitmapFileCurrent(WindowManager& manager, const char* path, int x, int y)
{
    return DrawBitmapFile(manager, manager.CurrentWindow(), path, x, y);
}

int CopyToImage(WindowManager& manager, int windowId, int x, int y, int width, int height)
{
    UserWindow* window = Find(manager, windowId, Accepts::Window);
    if (!window)
        return 0;
    const int id = manager.CreateImage(width, height);
    UserWindow* image = Find(manager, id, Accepts::Image);
    if (!image)
        return 0;
    {
        BusyClaim claim(*window);
        const POINT origin = drawing::Origin(*window);
        // Only the window is claimed while its region is copied into the new image at (0, 0).
        BitBlt(TargetOf(*image), 0, 0, width, height, TargetOf(*window), x + origin.x, y + origin.y, SRCCOPY);
    }
    // The origin is kept in window coordinates, and RestoreImage copies the image back there.
    image->m_iOriginX = x;
    image->m_iOriginY = y;
    image->m_bHasOrigin = true;
    return id;
}

int CopyToImageCurrent(WindowManager& manager, int x, int y, int width, int height)
{
    return CopyToImage(manager, manager.CurrentWindow(), x, y, width, height);
}

namespace {

// Copies an image's whole picture into the target's rectangle.
int CopyImage(UserWindow& image, UserWindow& target, int x, int y, int width, int height)
{
    // Only the target is claimed; the image is read as it stands.
    BusyClaim claim(target);
    const POINT origin = drawing::Origin(target);
    // The image's whole client area is stretched into width × height, so equal sizes give a plain
    // copy.
    StretchBlt(TargetOf(target), x + origin.x, y + origin.y, width, height, TargetOf(image), 0, 0,
               image.m_iClientWidth, image.m_iClientHeight, SRCCOPY);
    return 1;
}

} // namespace

int RestoreImage(WindowManager& manager, int windowOrImageId, int imageId)
{
    UserWindow* target = Find(manager, windowOrImageId, Accepts::WindowOrImage);
    UserWindow* image = Find(manager, imageId, Accepts::Image);
    // Images that were not made by CopyToImage have no origin and are refused with 0.
    if (!target || !image || !image->m_bHasOrigin)
        return 0;
    return CopyImage(*image, *target, image->m_iOriginX, image->m_iOriginY, image->m_iClientWidth,
                     image->m_iClientHeight);
}

int RestoreImageCurrent(WindowManager& manager, int imageId)
{
    return RestoreImage(manager, manager.CurrentWindow(), imageId);
}

int DrawImage(WindowManager& manager, int imageId, int windowOrImageId, int x, int y)
{
    UserWindow* image = Find(manager, imageId, Accepts::Image);
    UserWindow* target = Find(manager, windowOrImageId, Accepts::WindowOrImage);
    if (!target || !image)
        return 0;
    return CopyImage(*image, *target, x, y, image->m_iClientWidth, image->m_iClientHeight);
}

int DrawImageCurrent(WindowManager& manager, int imageId, int x, int y)
{
    return DrawImage(manager, imageId, manager.CurrentWindow(), x, y);
}

int StretchImage(WindowManager& manager, int imageId, int windowId, int x, int y, int width, int height)
{
    UserWindow* image = Find(manager, imageId, Accepts::Image);
    UserWindow* target = Find(manager, windowId, Accepts::Window);
    if (!target || !image)
        return 0;
    return CopyImage(*image, *target, x, y, width, height);
}

int StretchImageCurrent(WindowManager& manager, int imageId, int x, int y, int width, int height)
{
    return StretchImage(manager, imageId, manager.CurrentWindow(), x, y, width, height);
}

int SetCloseCallback(WindowManager& manager, int windowId, CloseCallback function, void* argument,
                     bool keepOpen)
{
    UserWindow* window = Find(manager, windowId, Accepts::Window);
    if (!window)
        return 0;
    // The argument and the keep-open flag are stored before the function, each with release order,
    // so a reader that loads the function with acquire also sees the matching argument and flag.
    window->m_pCloseArgument.store(argument, std::memory_order_release);
    window->m_bKeepOpen.store(keepOpen, std::memory_order_release);
    window->m_pCloseCallback.store(function, std::memory_order_release);
    return 1;
}

int SetCloseCallbackCurrent(WindowManager& manager, CloseCallback function, void* argument, bool keepOpen)
{
    return SetCloseCallback(manager, manager.CurrentWindow(), function, argument, keepOpen);
}

DisplayInfoRecord DisplayInfo()
{
    DEVMODEA mode{};
    // EnumDisplaySettingsA needs dmSize filled in before the call.
    mode.dmSize = sizeof mode;
    DisplayInfoRecord record;
    // When the settings cannot be read, every field of the record stays 0.
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode))
        return record;
    record.m_iIs16Bit = mode.dmBitsPerPel == 16 ? 1 : 0;
    record.m_iHeight = static_cast<int>(mode.dmPelsHeight);
    // Both height fields hold the same pixel height.
    record.m_iHeight2 = static_cast<int>(mode.dmPelsHeight);
    record.m_iWidth = static_cast<int>(mode.dmPelsWidth);
    return record;
}

} // namespace toolkit
