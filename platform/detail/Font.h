#pragma once
// Fonts through fontconfig, FreeType and cairo-ft. The host system's face
// names resolve to their metric-compatible faces: "Arial" to Liberation
// Sans, "Courier New" to Liberation Mono, "Times New Roman" to Liberation
// Serif. Callers hold GdiLock().

#include <cairo.h>

#include <memory>
#include <string>

#include "platform/Gdi.h"

namespace platform::detail {

struct FontData
{
    ~FontData();
    cairo_font_face_t* face = nullptr;
    cairo_scaled_font_t* scaled = nullptr;
    TEXTMETRICA metrics{};
    bool underline = false;
    bool strikeOut = false;
    std::string family; // the face actually used
};

std::shared_ptr<FontData> ResolveFont(const LOGFONTA& lf);
// Width in pixels of 8-bit text.
int TextWidth(FontData& font, const std::string& utf8);
// Windows-1252 to UTF-8.
std::string Utf8FromAnsi(const char* text, size_t length);
// The installed face a host face name stands for, or the name itself.
std::string FaceFor(const std::string& name);

} // namespace platform::detail
