// Icons and cursors: the module's icon 128 and the system icon and cursors.

#include "platform/Resources.h"

#include <array>

#include "platform/Styles.h"
#include "platform/User.h"

namespace platform {

namespace {

// Each icon is 32 x 32 pixels, stored row by row, 1024 in all.
constexpr int kIconSide = 32;
constexpr uintptr_t kModuleIconId = 128;
// An icon handle is this base plus the icon's index in Icons(), so the module icon is 0xC1000000.
// A cursor handle is its base plus the cursor id itself.
constexpr uintptr_t kIconHandleBase = 0xC1000000;
constexpr uintptr_t kCursorHandleBase = 0xC2000000;

struct Icon
{
    uintptr_t id;
    bool module; // the program's own (else the system's)
    std::array<uint32_t, kIconSide * kIconSide> pixels{};
};

// A small monitor with a night sky on its screen.
void DrawScreenIcon(Icon& icon, uint32_t skyTop, uint32_t skyBottom)
{
    auto fill = [&](int left, int top, int right, int bottom, uint32_t colour) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                icon.pixels[static_cast<size_t>(y) * kIconSide + x] = colour;
    };
    fill(2, 3, 30, 25, 0xFF404040); // frame
    fill(3, 4, 29, 24, 0xFFC0C0C0);
    for (int y = 6; y < 22; ++y)
    { // the sky, a vertical gradient
        auto mix = [&](int shift) {
            int a = (skyTop >> shift) & 0xFF, b = (skyBottom >> shift) & 0xFF;
            return static_cast<uint32_t>(a + (b - a) * (y - 6) / 15) << shift;
        };
        fill(5, y, 27, y + 1, 0xFF000000 | mix(16) | mix(8) | mix(0));
    }
    static constexpr int kStars[][2] = {{8, 8}, {14, 10}, {21, 7}, {24, 12}, {11, 14}};
    for (const auto& star : kStars)
        fill(star[0], star[1], star[0] + 1, star[1] + 1, 0xFFFFFFFF);
    fill(5, 19, 27, 22, 0xFF205020);  // a hill
    fill(13, 25, 19, 28, 0xFF808080); // stand
    fill(8, 28, 24, 30, 0xFF404040);  // foot
}

// Built on the first call as a function-local static and never changed afterwards, so the pixel
// pointers that IconPixels returns stay valid.
const std::array<Icon, 2>& Icons()
{
    static const std::array<Icon, 2> icons = [] {
        std::array<Icon, 2> all{Icon{kModuleIconId, true},
                                Icon{reinterpret_cast<uintptr_t>(IDI_APPLICATION), false}};
        DrawScreenIcon(all[0], 0xFF000030, 0xFF3050A0);
        DrawScreenIcon(all[1], 0xFF000080, 0xFF0000FF);
        return all;
    }();
    return icons;
}

// A null instance is never the module.
bool IsModule(HINSTANCE instance)
{
    return instance && instance == GetModuleHandleA(nullptr);
}

// Only integer ids below 0x10000, the MAKEINTRESOURCE form, are accepted. A pointer to a name
// string gives 0, and both loaders then return nullptr.
uintptr_t ResourceId(LPCSTR name)
{
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    return id != 0 && id < 0x10000 ? id : 0; // named resources: there are none
}

} // namespace

// A null instance searches the system icons, and the module's own instance searches the module
// icons; any other instance fails. MAKEINTRESOURCEA(128) with the module's instance finds index 0,
// handle 0xC1000000.
HICON LoadIconA(HINSTANCE instance, LPCSTR name)
{
    uintptr_t id = ResourceId(name);
    if (id == 0 || (instance && !IsModule(instance)))
        return nullptr;
    const auto& icons = Icons();
    for (size_t i = 0; i < icons.size(); ++i)
        if (icons[i].id == id && icons[i].module == (instance != nullptr))
            return reinterpret_cast<HICON>(kIconHandleBase + i);
    return nullptr;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    uintptr_t id = ResourceId(name);
    // The module has no cursors, so any non-null instance fails.
    if (instance || id == 0)
        return nullptr;
    for (LPCSTR known : {IDC_ARROW, IDC_IBEAM, IDC_WAIT})
        if (reinterpret_cast<uintptr_t>(known) == id)
            return reinterpret_cast<HCURSOR>(kCursorHandleBase + id);
    return nullptr;
}

namespace detail {
const uint32_t* IconPixels(HICON icon, int* width, int* height)
{
    uintptr_t h = reinterpret_cast<uintptr_t>(icon);
    const auto& icons = Icons();
    // Cursor handles and null fall outside this range and get nullptr.
    if (h < kIconHandleBase || h >= kIconHandleBase + icons.size())
        return nullptr;
    if (width)
        *width = kIconSide;
    if (height)
        *height = kIconSide;
    return icons[h - kIconHandleBase].pixels.data();
}
} // namespace detail

} // namespace platform
