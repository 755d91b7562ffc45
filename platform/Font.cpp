// Font resolution, metrics and the font-face queries.

#include "platform/detail/Font.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "platform/detail/Surface.h"

namespace {

// An object set of the family name alone (as FcObjectSetBuild(FC_FAMILY, nullptr), whose
// variable argument list the graphics library loader does not pass on).
FcObjectSet* FamilyObjectSet()
{
    FcObjectSet* set = FcObjectSetCreate();
    FcObjectSetAdd(set, FC_FAMILY);
    return set;
}

} // namespace

namespace platform::detail {

namespace {

struct Alias
{
    const char* hostName;
    const char* face;
};

// Host face names and the installed faces with the same metrics.
constexpr Alias kAliases[] = {
    {"arial", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"ms sans serif", "Liberation Sans"},
    {"microsoft sans serif", "Liberation Sans"},
    {"system", "Liberation Sans"},
    {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},
    {"fixedsys", "Liberation Mono"},
    {"times new roman", "Liberation Serif"},
    {"times", "Liberation Serif"},
};

// The fallback when a face name is empty.
constexpr const char* kDefaultFace = "Liberation Sans";

// Largest character height we make a font for; larger requests are clamped.
constexpr double kMaxFontPixels = 2000.0;

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Unicode of the Windows-1252 bytes 0x80..0x9F (0 where undefined).
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

bool Installed(const std::string& family)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FamilyObjectSet();
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    bool found = set && set->nfont > 0;
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

} // namespace

std::string FaceFor(const std::string& name)
{
    if (name.empty())
        return kDefaultFace;
    std::string lower = Lower(name);
    for (const Alias& a : kAliases)
        if (lower == a.hostName)
            return a.face;
    return name;
}

std::string Utf8FromAnsi(const char* text, size_t length)
{
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
    {
        unsigned c = static_cast<unsigned char>(text[i]);
        if (c == 0)
            c = ' ';
        unsigned code = c;
        if (c >= 0x80 && c < 0xA0)
            code = kHighControls[c - 0x80] ? kHighControls[c - 0x80] : '?';
        if (code < 0x80)
        {
            out += static_cast<char>(code);
        }
        else if (code < 0x800)
        {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

FontData::~FontData()
{
    if (scaled)
        cairo_scaled_font_destroy(scaled);
    if (face)
        cairo_font_face_destroy(face);
}

namespace {

cairo_scaled_font_t* MakeScaled(cairo_font_face_t* face, double em, double xScale)
{
    cairo_matrix_t fontMatrix, ctm;
    cairo_matrix_init_scale(&fontMatrix, em * xScale, em);
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &fontMatrix, &ctm, options);
    cairo_font_options_destroy(options);
    return scaled;
}

double AverageWidth(cairo_scaled_font_t* scaled)
{
    static const char kSample[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    cairo_text_extents_t e;
    cairo_scaled_font_text_extents(scaled, kSample, &e);
    return e.x_advance / 52.0;
}

} // namespace

std::shared_ptr<FontData> ResolveFont(const LOGFONTA& lf)
{
    static bool initialised = FcInit();
    (void)initialised;
    auto font = std::make_shared<FontData>();
    char faceName[LF_FACESIZE + 1] = {};
    std::memcpy(faceName, lf.lfFaceName, LF_FACESIZE);
    font->family = FaceFor(faceName);
    if (!Installed(font->family))
        font->family = kDefaultFace;

    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(font->family.c_str()));
    LONG weight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    FcPatternAddInteger(pattern, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return nullptr;
    font->face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);

    // Size: a negative height is the character (em) height, a positive one
    // the cell height (ascent + descent), zero a default of 16 pixels.
    cairo_scaled_font_t* unit = MakeScaled(font->face, 100.0, 1.0);
    cairo_font_extents_t ue;
    cairo_scaled_font_extents(unit, &ue);
    double em;
    if (lf.lfHeight < 0)
        em = -static_cast<double>(lf.lfHeight);
    else if (lf.lfHeight > 0)
        em = lf.lfHeight * 100.0 / std::max(1.0, ue.ascent + ue.descent);
    else
        em = 16.0 * 100.0 / std::max(1.0, ue.ascent + ue.descent);
    em = std::clamp(em, 1.0, kMaxFontPixels);
    double xScale = 1.0;
    if (lf.lfWidth > 0)
    {
        double natural = AverageWidth(unit) * em / 100.0;
        if (natural > 0)
            xScale = std::clamp(lf.lfWidth / natural, 0.05, 20.0);
    }
    cairo_scaled_font_destroy(unit);
    font->scaled = MakeScaled(font->face, em, xScale);
    // Hinted metrics do not scale exactly: nudge the size until the cell
    // height is the one asked for.
    for (int tries = 0; lf.lfHeight > 0 && tries < 4; ++tries)
    {
        cairo_font_extents_t got;
        cairo_scaled_font_extents(font->scaled, &got);
        long cell = std::lround(got.ascent + got.descent);
        if (cell == lf.lfHeight || cell <= 0)
            break;
        em = std::clamp(em * lf.lfHeight / static_cast<double>(cell) + (cell > lf.lfHeight ? -0.25 : 0.25),
                        1.0, kMaxFontPixels);
        cairo_scaled_font_destroy(font->scaled);
        font->scaled = MakeScaled(font->face, em, xScale);
    }

    cairo_font_extents_t fe;
    cairo_scaled_font_extents(font->scaled, &fe);
    TEXTMETRICA& tm = font->metrics;
    tm.tmHeight = std::max<LONG>(1, static_cast<LONG>(std::lround(fe.ascent + fe.descent)));
    tm.tmAscent = std::min(tm.tmHeight, static_cast<LONG>(std::lround(fe.ascent)));
    tm.tmDescent = tm.tmHeight - tm.tmAscent;
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - static_cast<LONG>(std::lround(em)));
    tm.tmExternalLeading = std::max<LONG>(0, static_cast<LONG>(std::lround(fe.height)) - tm.tmHeight);
    tm.tmAveCharWidth = std::max<LONG>(1, static_cast<LONG>(std::lround(AverageWidth(font->scaled))));
    tm.tmMaxCharWidth = static_cast<LONG>(std::ceil(fe.max_x_advance));
    tm.tmWeight = weight;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    tm.tmPitchAndFamily = static_cast<BYTE>(0x06 | (font->family == "Liberation Mono" ? 0 : 1));
    tm.tmCharSet = ANSI_CHARSET;
    font->underline = lf.lfUnderline != 0;
    font->strikeOut = lf.lfStrikeOut != 0;
    return font;
}

int TextWidth(FontData& font, const std::string& utf8)
{
    if (utf8.empty())
        return 0;
    cairo_text_extents_t e;
    cairo_scaled_font_text_extents(font.scaled, utf8.c_str(), &e);
    return static_cast<int>(std::lround(e.x_advance));
}

} // namespace platform::detail

namespace platform {

bool FontFaceExists(LPCSTR face)
{
    if (!face || !*face)
        return false;
    std::lock_guard lock(detail::GdiLock());
    static bool initialised = FcInit();
    (void)initialised;
    std::string name(face, strnlen(face, 1024));
    return detail::Installed(detail::FaceFor(name)) || detail::Installed(name);
}

int EnumFontFamiliesExA(HDC, LOGFONTA* lf, FONTENUMPROCA proc, LPARAM lParam, DWORD)
{
    if (!lf || !proc)
        return 0;
    std::vector<std::string> names;
    char wanted[LF_FACESIZE + 1] = {};
    std::memcpy(wanted, lf->lfFaceName, LF_FACESIZE);
    if (wanted[0])
    {
        if (FontFaceExists(wanted))
            names.push_back(wanted);
    }
    else
    {
        std::set<std::string> all;
        {
            std::lock_guard lock(detail::GdiLock());
            FcInit();
            FcPattern* pattern = FcPatternCreate();
            FcObjectSet* objects = FamilyObjectSet();
            FcFontSet* set = FcFontList(nullptr, pattern, objects);
            for (int i = 0; set && i < set->nfont; ++i)
            {
                FcChar8* family = nullptr;
                if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
                    all.insert(reinterpret_cast<const char*>(family));
            }
            if (set)
                FcFontSetDestroy(set);
            FcObjectSetDestroy(objects);
            FcPatternDestroy(pattern);
        }
        for (const char* host : {"Arial", "Courier New", "Times New Roman"})
            if (all.count(detail::FaceFor(host)))
                all.insert(host);
        names.assign(all.begin(), all.end());
    }
    int last = 1;
    for (const std::string& name : names)
    {
        LOGFONTA found{};
        std::strncpy(found.lfFaceName, name.c_str(), LF_FACESIZE - 1);
        found.lfWeight = FW_NORMAL;
        found.lfCharSet = ANSI_CHARSET;
        TEXTMETRICA tm{};
        last = proc(&found, &tm, TRUETYPE_FONTTYPE, lParam);
        if (last == 0)
            break;
    }
    return last;
}

} // namespace platform

// fontconfig keeps parts of its parsed configuration for the life of the
// process (it frees them only in FcFini, which must not run while fonts may
// still be in use). Likewise libdbus, which SDL's video start-up on a real
// display opens and which keeps its connection data until the process ends, and SDL
// itself, which keeps a small error buffer for every thread that has called it (the
// user-interface thread of a program that starts its windows late ends before SDL does).
// Leak checking in sanitizer builds is told so, for every program that links
// the platform layer.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libSDL2-2.0.so\n";
}
