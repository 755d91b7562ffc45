#pragma once

// The drawing operations of user windows and off-screen images, by id: fonts, colours,
// the text pen, clearing with colours and gradients, lines, rectangles, bitmap files,
// copying between windows and images, text with a soft shadow, printing markup text.
//
// Every operation may be called from any thread (worker threads draw while the
// user-interface thread runs its message loop). An id that does not name a live object
// of the kind an operation needs answers 0 or does nothing. The operations whose name
// ends in "Current" act on the current window.
//
// They draw into the object's current drawing target, offset by the top-left corner of
// its text area, and (apart from ShadowText) leave showing the off-screen picture to the
// next refresh or paint.

#include "platform/Types.h"
#include "toolkit/controls/ColourList.h"
#include "toolkit/windows/UserWindow.h"

namespace toolkit {

class WindowManager;

// ---- Fonts ----
// Gives a window a font specification ("Arial,50", "Courier New,12,bold,italic",
// "Arial,20,+bold,name=Title"). With `defineOnly` the font set is kept in the font list
// under that name and not installed (unless the text named a set already in the list).
// `requested` receives the "+" variants asked for (bit 0 bold, bit 1 italic). 1, or 0 for
// a bad id; a null specification does nothing and answers 1.
int SetFont(WindowManager& manager, int windowId, const char* spec, const char* defineOnly = nullptr,
            int* requested = nullptr);
int SetImageFont(WindowManager& manager, int imageId, const char* spec, const char* defineOnly = nullptr,
                 int* requested = nullptr);
int SetFontCurrent(WindowManager& manager, const char* spec, const char* defineOnly = nullptr,
                   int* requested = nullptr);

// ---- Printing markup text ----
// Prints markup text at the window's pen position (an image's with `toImage`). Nonzero
// when the text was taken; 0 for a bad id (and, until text windows exist, for a window
// that carries a text window).
int Print(WindowManager& manager, int id, const char* text, bool toImage = false);
int PrintCurrent(WindowManager& manager, const char* text);

// ---- Colours and the pen ----
// which = 1: background colour (new brush, text background of both surfaces); which = 0:
// text colour. Answers 1, or 0 for a bad id.
int SetColour(WindowManager& manager, int windowId, int which, ColourRef colour);
int SetColourCurrent(WindowManager& manager, int which, ColourRef colour);
// Text drawn with its background colour (opaque != 0) or transparent.
int SetTextBackgroundMode(WindowManager& manager, int windowId, int opaque);
int SetTextBackgroundModeCurrent(WindowManager& manager, int opaque);
int SetPenPosition(WindowManager& manager, int windowId, int x, int y);
int SetPenPositionCurrent(WindowManager& manager, int x, int y);
int SetPenWidth(WindowManager& manager, int windowId, int width);
int SetPenWidthCurrent(WindowManager& manager, int width);

// ---- Shapes ----
// Both colours negative: the stored gradient again, or the background brush; only
// colour2 negative: colour becomes the background and the gradient is forgotten; both
// given: a vertical gradient over the text area. The pen goes back to (0, 0).
int Clear(WindowManager& manager, int windowOrImageId, int colour, int colour2);
int ClearCurrent(WindowManager& manager, int colour, int colour2);
int DrawLine(WindowManager& manager, int windowId, int x1, int y1, int x2, int y2, ColourRef colour);
int DrawLineCurrent(WindowManager& manager, int x1, int y1, int x2, int y2, ColourRef colour);
// One pixel of a window or image in the colour.
int DrawPixel(WindowManager& manager, int windowOrImageId, int x, int y, ColourRef colour);
int DrawPixelCurrent(WindowManager& manager, int x, int y, ColourRef colour);
// Outline −1 means the fill colour.
int DrawRectangle(WindowManager& manager, int windowId, int x, int y, int width, int height, ColourRef fill,
                  int outline);
int DrawRectangleCurrent(WindowManager& manager, int x, int y, int width, int height, ColourRef fill,
                         int outline);
// The client size; 0 for a bad id.
int ClientSize(WindowManager& manager, int windowId, int* width, int* height);
int ClientSizeCurrent(WindowManager& manager, int* width, int* height);

// ---- Bitmaps and images ----
// A bitmap file as a new image; 0 when the file cannot be loaded.
int LoadImage(WindowManager& manager, const char* path);
// A bitmap file copied to (x, y); remembered as the window's last bitmap.
int DrawBitmapFile(WindowManager& manager, int windowId, const char* path, int x, int y);
int DrawBitmapFileCurrent(WindowManager& manager, const char* path, int x, int y);
// A new image holding that region of the window; it remembers (x, y) as its origin.
int CopyToImage(WindowManager& manager, int windowId, int x, int y, int width, int height);
int CopyToImageCurrent(WindowManager& manager, int x, int y, int width, int height);
// Copies an image that has an origin back to its origin in the target.
int RestoreImage(WindowManager& manager, int windowOrImageId, int imageId);
int RestoreImageCurrent(WindowManager& manager, int imageId);
// Copies the image at its own size to (x, y).
int DrawImage(WindowManager& manager, int imageId, int windowOrImageId, int x, int y);
int DrawImageCurrent(WindowManager& manager, int imageId, int x, int y);
// Copies the whole image stretched into the rectangle.
int StretchImage(WindowManager& manager, int imageId, int windowId, int x, int y, int width, int height);
int StretchImageCurrent(WindowManager& manager, int imageId, int x, int y, int width, int height);

// ---- Shadow text ----
// Blur passes (negative: a grey shadow without blur), opacity in percent, and where the
// text stands from its shadow. Opacity is percent × 256 ÷ 100 of the percent's low 24
// bits, at most 256.
void SetShadow(WindowManager& manager, int passes, int opacityPercent, int xOffset, int yOffset);
// Text in the text colour over a soft dark shadow at (x, y); the text itself stands at
// (x − x offset, y − y offset). Shows the result at once.
int ShadowText(WindowManager& manager, int windowOrImageId, int x, int y, const char* text);
int ShadowTextCurrent(WindowManager& manager, int x, int y, const char* text);

// ---- Closing and the display ----
// Called on the user-interface thread when the window is asked to close; with `keepOpen`
// the window stays open afterwards. A null function removes the callback.
int SetCloseCallback(WindowManager& manager, int windowId, CloseCallback function, void* argument,
                     bool keepOpen = false);
int SetCloseCallbackCurrent(WindowManager& manager, CloseCallback function, void* argument,
                            bool keepOpen = false);

struct DisplayInfoRecord
{
    int m_iIs16Bit = 0;
    int m_iHeight = 0;
    int m_iHeight2 = 0;
    int m_iWidth = 0;
};
DisplayInfoRecord DisplayInfo();

} // namespace toolkit
