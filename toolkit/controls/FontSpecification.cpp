/*
 * Reads a font specification text into a FontSpecification with the script tokenizer, then turns
 * it into GDI fonts. ParseFontSpecification reads the face part first and then the attribute
 * tokens. MakeFontSet builds the regular font and any "+" variants from a base font's LOGFONTA.
 * ChooseVariant picks one font from an existing list entry. CheckFaceExists enumerates a face and
 * stores in the FontList the flag and the pitch-and-family byte that MakeFontSet accepts as
 * arguments.
 */
#include "toolkit/controls/FontSpecification.h"

#include "script/compiler/CToken.h"
#include "script/compiler/Error.h"
#include "toolkit/controls/FontList.h"

#include <algorithm>
#include <cstring>

namespace toolkit {

using namespace platform;

namespace {

// Token kinds of a font specification.
enum FontToken : int
{
    kWord = 0,
    kNumber = 9,
    kBold = 10,
    kItalic = 11,
    kUnderline = 12,
    kSemiBold = 13,
    kStrikeOut = 14,
    kNormal = 15,
    kComma = 16,
    kPlus = 17,
    kName = 18,
    kEquals = 19,
    kEnd = 36,
};

// The null entry ends the keyword table for the tokenizer.
const script::TokenKeyword kFontKeywords[] = {
    {"!BOLD", kBold},
    {"!ITALIC", kItalic},
    {"!UNDERLINE", kUnderline},
    {"!SEMIBOLD", kSemiBold},
    {"!STRIKEOUT", kStrikeOut},
    {"!NORMAL", kNormal},
    {"!N", kName},
    {"!NAME", kName},
    {nullptr, 0},
};

constexpr script::TokenOp kFontPunctuation[] = {{",", kComma}, {"+", kPlus}, {"=", kEquals}};
constexpr int kFontPunctuationCount = 3;

// The tokenizer reads a size with a fraction as a real number, whose kind number is that
// of BOLD here; a keyword starts with a letter, a number with a digit.
bool IsKeyword(const script::CToken& tokenizer)
{
    // A real number begins with a digit and a keyword with a letter, so the first character tells
    // them apart.
    const char first = tokenizer.Text()[0];
    return (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
}

int TakeSize(std::uint32_t value)
{
    // This check must come before the cut to kMaxSize: 0xFF00 (65280) would otherwise become 1000
    // and read as a given size. Any other value is capped, so 5000 gives 1000.
    if (value == static_cast<std::uint32_t>(FontSpecification::kSizeNotGiven))
        return FontSpecification::kSizeNotGiven;
    return static_cast<int>(std::min<std::uint32_t>(value, FontSpecification::kMaxSize));
}

// The face part: tokens up to the first "," or the end. It is a face when nothing or a
// plain word stands last before that token.
void ReadFacePart(script::CToken& tokenizer, const char* text, FontSpecification& spec)
{
    // -1 means no token has been read yet, so an empty first part still counts as a face.
    int lastKind = -1;
    for (;;)
    {
        const char* before = tokenizer.Position();
        script::Token* token = tokenizer.GetToken();
        if (!token)
            throw script::ErrType{0};
        if (token->m_iKind == kComma || token->m_iKind == kEnd)
        {
            // For "Arial,50" the only token before the comma is the word "Arial", so it is a face.
            // The comma is used up here, and attributes start at "50".
            if (lastKind == -1 || lastKind == kWord)
            {
                spec.m_bHasFacePart = true;
                // before points at the closing token, so the face runs from the start of the text
                // up to it, cut to 199 characters.
                const std::size_t length =
                    std::min<std::size_t>(before - text, FontSpecification::kMaxFacePart);
                spec.m_sFacePart.assign(text, length);
            }
            else
            {
                // Not a face: nothing is kept, and the closing token goes back for ReadAttributes.
                tokenizer.UngetToken();
            }
            return;
        }
        lastKind = token->m_iKind;
    }
}

void ReadAttributes(script::CToken& tokenizer, FontSpecification& spec)
{
    // afterPlus holds whether the previous token was "+", which turns BOLD or ITALIC into a
    // variant request instead of a style.
    bool afterPlus = false;
    bool heightRead = false;
    for (;;)
    {
        script::Token* token = tokenizer.GetToken();
        if (!token || token->m_iKind == kEnd)
            return;
        const int kind = token->m_iKind;
        switch (kind)
        {
        case kNumber:
            if (!heightRead)
            {
                spec.m_iHeight = TakeSize(token->m_uValue);
                // A first number that is itself 65280 leaves the height unread, so the next number
                // is still taken as the height.
                heightRead = spec.m_iHeight != FontSpecification::kSizeNotGiven;
            }
            else
            {
                // Every number after the height overwrites the width: "Arial,12,8" gives height
                // 12, width 8.
                spec.m_iWidth = TakeSize(token->m_uValue);
            }
            break;
        case kBold:
            // The break leaves only the switch, so afterPlus is still updated below.
            if (!IsKeyword(tokenizer))
                break; // a size with a fraction: ignored
            if (afterPlus)
                spec.m_iRequested |= kFontVariantBold;
            else
                ++spec.m_iBold;
            break;
        case kItalic:
            if (afterPlus)
                spec.m_iRequested |= kFontVariantItalic;
            else
                ++spec.m_iItalic;
            break;
        case kUnderline:
            ++spec.m_iUnderline;
            break;
        case kStrikeOut:
            ++spec.m_iStrikeOut;
            break;
        case kNormal:
            ++spec.m_iNormal;
            break;
        case kName: {
            token = tokenizer.GetToken();
            if (!token)
                return;
            if (token->m_iKind != kEquals)
            {
                tokenizer.UngetToken();
                break;
            }
            token = tokenizer.GetToken();
            if (!token)
                return;
            if (token->m_iKind != kWord)
            {
                tokenizer.UngetToken();
                break;
            }
            // Tokens other than "=" followed by a word are put back and read again as attributes;
            // a name longer than 99 characters is dropped.
            const char* name = tokenizer.UpperText();
            if (std::strlen(name) <= FontSpecification::kMaxSetName)
                spec.m_sSetName = name;
            break;
        }
        default:
            break;
        }
        // Every token, including ignored ones, resets afterPlus unless it is "+" itself.
        afterPlus = kind == kPlus;
    }
}

} // namespace

FontSpecification ParseFontSpecification(const char* text)
{
    FontSpecification spec;
    // A null text gives the default specification: no face part and both sizes not given.
    if (!text)
        return spec;
    script::cError err("FontTest");
    try
    {
        script::CToken tokenizer(text);
        tokenizer.SetTables(kFontPunctuation, kFontKeywords, kFontPunctuationCount);
        try
        {
            // Errors in the face part are caught apart from those in the attributes, so that only
            // the face part empties the whole result.
            ReadFacePart(tokenizer, text, spec);
        }
        catch (const script::ErrType&)
        {
            // The face part could not be read: nothing of the text counts.
            return FontSpecification{};
        }
        ReadAttributes(tokenizer, spec);
    }
    catch (const script::ErrType&)
    {
        // The attributes read before the error count.
    }
    return spec;
}

FontSet MakeFontSet(const FontSpecification& spec, HFONT base, bool faceExists, BYTE pitchAndFamily)
{
    LOGFONTA lf{};
    // A missing or unreadable base font falls back to a zeroed descriptor with face Arial.
    if (!base || GetObjectA(base, sizeof lf, &lf) == 0)
    {
        lf = LOGFONTA{};
        std::strncpy(lf.lfFaceName, "Arial", LF_FACESIZE - 1);
    }
    if (faceExists)
    {
        // Zero-filling first keeps the name terminated after a strncpy of up to 31 characters.
        std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
        std::strncpy(lf.lfFaceName, spec.m_sFacePart.c_str(), LF_FACESIZE - 1);
    }
    LONG weight = FW_NORMAL;
    // NORMAL overrides BOLD: "bold,normal" gives FW_NORMAL.
    if (spec.m_iNormal == 0 && spec.m_iBold > 0)
        weight = FW_BOLD;
    lf.lfWeight = weight;
    lf.lfUnderline = spec.m_iUnderline > 0 ? 1 : 0;
    lf.lfStrikeOut = spec.m_iStrikeOut > 0 ? 1 : 0;
    lf.lfItalic = spec.m_iItalic > 0 ? 1 : 0;
    // A size that was not given becomes 0, so GDI picks the size. A given height is negated, which
    // GDI reads as a character height in pixels.
    lf.lfHeight = spec.m_iHeight == FontSpecification::kSizeNotGiven ? 0 : -spec.m_iHeight;
    lf.lfWidth = spec.m_iWidth == FontSpecification::kSizeNotGiven ? 0 : -spec.m_iWidth;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = pitchAndFamily;
    lf.lfEscapement = 0;
    lf.lfOrientation = 0;

    FontSet set;
    set.m_hRegular = CreateFontIndirectA(&lf);
    // Variants start from the descriptor above. The italic variant keeps the specification's
    // weight, the bold variant is FW_HEAVY and upright, and bold-italic is FW_HEAVY and italic.
    if (spec.m_iRequested & kFontVariantItalic)
    {
        lf.lfItalic = 1;
        set.m_hItalic = CreateFontIndirectA(&lf);
    }
    if (spec.m_iRequested & kFontVariantBold)
    {
        // The italic flag is reset because the italic variant above may have set it.
        lf.lfItalic = 0;
        lf.lfWeight = FW_HEAVY;
        set.m_hBold = CreateFontIndirectA(&lf);
    }
    if ((spec.m_iRequested & kFontVariantBold) && (spec.m_iRequested & kFontVariantItalic))
    {
        lf.lfItalic = 1;
        lf.lfWeight = FW_HEAVY;
        set.m_hBoldItalic = CreateFontIndirectA(&lf);
    }
    return set;
}

HFONT ChooseVariant(const FontListEntry& entry, const FontSpecification& spec)
{
    // With bold=1 and italic=0 this picks m_hBold. With both set it picks m_hBoldItalic; if that
    // is null it falls back to m_hRegular, not to m_hBold.
    HFONT chosen = entry.m_hRegular;
    if (spec.m_iBold > 0 && spec.m_iItalic > 0)
        chosen = entry.m_hBoldItalic;
    else if (spec.m_iBold > 0)
        chosen = entry.m_hBold;
    else if (spec.m_iItalic > 0)
        chosen = entry.m_hItalic;
    return chosen ? chosen : entry.m_hRegular;
}

namespace {

struct FaceCheck
{
    FontList* m_pFonts;
    const std::function<void(const std::string&)>* m_pLog;
};

int ReportFace(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM parameter)
{
    auto* check = reinterpret_cast<FaceCheck*>(parameter);
    check->m_pFonts->m_bFaceExists.store(true, std::memory_order_release);
    check->m_pFonts->m_bPitchAndFamily.store(font ? font->lfPitchAndFamily : 0, std::memory_order_release);
    // Writes the log line only when a log function was given.
    if (*check->m_pLog)
        (*check->m_pLog)("{italic}{g}EnumProcX(){/} -- Font Exists = 1{/}");
    // EnumFontFamiliesEx stops when the callback returns 0, so at most one face is reported and
    // logged.
    return 0; // the first face is enough
}

} // namespace

bool CheckFaceExists(FontList& fonts, const std::string& face, HDC dc,
                     const std::function<void(const std::string&)>& log)
{
    LOGFONTA wanted{};
    // The zero-initialised descriptor keeps the name terminated when the face has 31 characters or
    // more.
    std::strncpy(wanted.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    // DEFAULT_CHARSET asks for faces of that name in every character set.
    wanted.lfCharSet = DEFAULT_CHARSET;
    wanted.lfPitchAndFamily = 0;
    if (wanted.lfFaceName[0] == '\0')
        return false; // an empty name would list every face
    FaceCheck check{&fonts, &log};
    // The enumeration is synchronous, so passing the address of the local check is valid for the
    // whole call.
    EnumFontFamiliesExA(dc, &wanted, &ReportFace, reinterpret_cast<LPARAM>(&check), 0);
    return fonts.m_bFaceExists.load(std::memory_order_acquire);
}

} // namespace toolkit
