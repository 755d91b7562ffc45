/*
 * Reads a file-parameter text with the script tokenizer and the downloader's tables, applying each
 * parameter to the shared CWebState as soon as it is read. SetFileParameters names the operation,
 * clears the last error and runs one ParameterReader. Run loops over the top-level tokens and
 * passes each keyword to HandleRange, HandleNumber, HandleBoolean or HandleFileTypes, which read
 * the values after it. A working copy of the parameter record is written back after every
 * parameter, while the transfer limits are read and written on their own. Fault records an error
 * and throws StopReading straight out of Run, so parameters read before the fault stay applied.
 */
#include "web/FileParameters.h"

#include "script/compiler/CToken.h"
#include "script/compiler/Error.h"
#include "script/compiler/TokenPosition.h"
#include "web/WebCodes.h"
#include "web/WebState.h"
#include "web/WebTables.h"

#include <cstring>

namespace web {

namespace {

using script::cError;
using script::ErrType;
using script::Token;

// Thrown once a fault has been recorded: the reading stops.
struct StopReading
{};
// The tokenizer could not read the text.
struct TokenizerFailed
{};

// Owns the tokenizer for one parameter text and the working record; one instance serves one
// SetFileParameters call.
class ParameterReader
{
public:
    // Members are built in declaration order, so m_sText exists before m_tok is given its
    // characters. The tokenizer's positions point into m_sText, which must not change afterwards.
    // m_sOriginal keeps the user's text so Written can cut tokens from it at the same offsets.
    ParameterReader(DownloadContext& ctx, const std::string& text)
        : m_ctx(ctx), m_sOriginal(text), m_sText(WithNotStandIn(text)), m_tok(m_sText.c_str()),
          m_state(CWebState::Instance())
    {
        // With these tables the token kinds are the w-prefixed kinds tested below.
        m_tok.SetTables(kWebOperators, kWebKeywords, kWebOperatorCount);
    }

    int Run();

private:
    Token Next();
    std::string Written() const;
    [[noreturn]] void Fault(int code, const std::string& message);
    [[noreturn]] void TokenizerFault();

    void HandleRange(int32_t& low, int32_t& high, const std::string& keyword);
    uint32_t HandleNumber();
    bool HandleBoolean();
    void HandleFileTypes();

    DownloadContext& m_ctx;
    std::string m_sOriginal;
    std::string m_sText;
    script::CToken m_tok;
    CWebState& m_state;
    std::string m_sLastGood; // the last token read without fault, as written
    // Copied from the state at the start of Run and written back after every parameter. Its range
    // pair also serves as scratch for FileSize, ImageWidth and ImageHeight.
    FileParameterRecord m_record;
};

Token ParameterReader::Next()
{
    Token* t = m_tok.GetToken();
    if (!t)
        throw TokenizerFailed{};
    // Updated only after the tokenizer succeeded, so a fault message names the token before the
    // unreadable text.
    m_sLastGood = Written();
    return *t;
}

// The current token as the user wrote it (the stand-in for "!" put back).
std::string ParameterReader::Written() const
{
    // The token ends where the tokenizer stands now; it began its text's length
    // before that (the recorded token start lies before any blanks skipped).
    std::size_t len = std::strlen(m_tok.Text());
    const char* end = m_tok.Position();
    const char* base = m_sText.c_str();
    // Example: after reading "Overwrite" from "Overwrite = off", the end is 9 past the start and
    // the length is 9, giving characters 0 to 8 of the original. A position outside m_sText falls
    // back to the tokenizer's own text.
    if (end && end >= base + len && end <= base + m_sText.size())
        return m_sOriginal.substr(static_cast<std::size_t>(end - base) - len, len);
    return m_tok.Text();
}

void ParameterReader::Fault(int code, const std::string& message)
{
    m_state.ReportError(m_ctx, code, message);
    throw StopReading{};
}

void ParameterReader::TokenizerFault()
{
    // The message gives the tokenizer's recorded column less one.
    int column = script::ThreadTokenPosition().m_iColumn - 1;
    Fault(kWebBadParameter, "After '" + m_sLastGood + "', Couldn't recognize text at column " +
                                std::to_string(column) + " of Input String.");
}

void ParameterReader::HandleRange(int32_t& low, int32_t& high, const std::string& keyword)
{
    // Tokenizer errors arrive as ErrType or as a null token, and both become one positioned report
    // through TokenizerFault. The StopReading thrown by Fault is not caught here and passes on to
    // Run.
    cError err("HandleRange (user)");
    try
    {
        Token t = Next();
        // The delimiter after the keyword is optional, so "Filesize = 10-20", "Filesize: 10 20"
        // and "Filesize 10-20" read alike.
        if (t.m_iKind == wColon || t.m_iKind == wEquals)
            t = Next();
        // Values are 32-bit patterns; arithmetic wraps as it does in a script.
        auto number = [&]() -> uint32_t {
            Token n = Next();
            if (n.m_iKind != wNumber)
                Fault(kWebBadNumber, "Bad Number");
            return n.m_uValue;
        };
        switch (t.m_iKind)
        {
        // Strict bounds move by one: "> 100" gives low 101 and high -1, and "< 100" gives low 0
        // and high 99. A strict bound on 0 wraps: "< 0" gives high 0u - 1, which is -1 as int32_t.
        case wGreater:
            low = static_cast<int32_t>(number() + 1u);
            high = -1;
            return;
        case wGreaterEqual:
            low = static_cast<int32_t>(number());
            high = -1;
            return;
        case wLess:
            high = static_cast<int32_t>(number() - 1u);
            low = 0;
            return;
        case wLessEqual:
            high = static_cast<int32_t>(number());
            low = 0;
            return;
        case wNumber: {
            uint32_t first = t.m_uValue;
            Token d = Next();
            uint32_t second;
            // Two numbers joined by "-" or by a blank are taken in the order written, with no
            // check that low is at most high.
            if (d.m_iKind == wDash)
                second = number();
            else if (d.m_iKind == wNumber)
                second = d.m_uValue;
            else
                Fault(kWebBadDelimiter, "Expected Delimiter");
            low = static_cast<int32_t>(first);
            high = static_cast<int32_t>(second);
            return;
        }
        // Any other token after the optional delimiter, such as a word, is a delimiter fault that
        // quotes the keyword as written.
        default:
            Fault(kWebBadDelimiter,
                  "Couldn't Figure out delimiter after '" + keyword + "'. Use Space, ':' or '='.");
        }
    }
    catch (const ErrType&)
    {
        TokenizerFault();
    }
    catch (const TokenizerFailed&)
    {
        TokenizerFault();
    }
}

// An optional ":" or "=", then one number (Timeout, MinRate, RateTime).
uint32_t ParameterReader::HandleNumber()
{
    cError err("HandleNumber (user)");
    try
    {
        Token t = Next();
        if (t.m_iKind == wColon || t.m_iKind == wEquals)
            t = Next();
        if (t.m_iKind != wNumber)
            Fault(kWebBadNumber, "Bad Number");
        // The token's unsigned 32-bit value; Run turns seconds into milliseconds.
        return t.m_uValue;
    }
    catch (const ErrType&)
    {
        TokenizerFault();
    }
    catch (const TokenizerFailed&)
    {
        TokenizerFault();
    }
}

bool ParameterReader::HandleBoolean()
{
    cError err("HandleBoolean (user)");
    try
    {
        Token t = Next();
        if (t.m_iKind == wColon || t.m_iKind == wEquals)
            t = Next();
        // Only tokens of kind wOn or wOff are accepted; the tables decide which words produce
        // them.
        if (t.m_iKind == wOn)
            return true;
        if (t.m_iKind == wOff)
            return false;
        Fault(kWebExpectedOnOff, "Expected On/Off, yes/no.");
    }
    catch (const ErrType&)
    {
        TokenizerFault();
    }
    catch (const TokenizerFailed&)
    {
        TokenizerFault();
    }
}

void ParameterReader::HandleFileTypes()
{
    cError err("HandleFileTypes (user)");
    try
    {
        FileTypeSwitches& s = m_record.m_types;
        // The switches are cleared first, so each FileTypes parameter replaces the earlier set
        // instead of adding to it.
        s = FileTypeSwitches{};
        Token t = Next();
        // A token that is not a delimiter is put back to be read as the first type.
        if (t.m_iKind != wColon && t.m_iKind != wEquals)
            m_tok.UngetToken();
        for (;;)
        {
            t = Next();
            int value = 1;
            // A leading "-" or "!" sets the switch to -1, and a bare type sets it to 1: "Types:
            // JPG, -GIF" gives jpeg 1 and gif -1.
            if (t.m_iKind == wDash || t.m_iKind == wNot)
            {
                value = -1;
                t = Next();
            }
            int* target = nullptr;
            switch (t.m_iKind)
            {
            case wJpeg:
                target = &s.m_iJpeg;
                break;
            case wGif:
                target = &s.m_iGif;
                break;
            case wAny:
                target = &s.m_iAny;
                break;
            case wTif:
                target = &s.m_iTif;
                break;
            case wNull:
                target = &s.m_iNoExt;
                break;
            case wExplicit:
                target = &s.m_iExplicit;
                break;
            default:
                break;
            }
            if (!target)
            {
                // Not a type: the list ends and the parameter loop reads this token.
                m_tok.UngetToken();
                break;
            }
            *target = value;
            // A "," or ";" between types is optional; any other token is put back for the next
            // round.
            t = Next();
            if (t.m_iKind != wComma && t.m_iKind != wSemicolon)
                m_tok.UngetToken();
        }
        // Any nonzero switch counts, -1 included, so "Types: Explicit, -GIF" is refused just as
        // "Types: Explicit, JPG" is.
        bool others = s.m_iJpeg || s.m_iGif || s.m_iTif || s.m_iPng || s.m_iAny || s.m_iNoExt;
        if (s.m_iExplicit && others)
            Fault(kWebExplicitMix, "Can't set Explicit and other file types simultaneously.");
    }
    catch (const ErrType&)
    {
        TokenizerFault();
    }
    catch (const TokenizerFailed&)
    {
        TokenizerFault();
    }
}

int ParameterReader::Run()
{
    int applied = 0;
    cError err("SetFileParameters THREAD");
    // Tokenizer failures are turned into the downloader's own report here, so
    // they stop in this scope instead of reaching the engine's output.
    err.MakeSoft();
    // Starting from the state's current parameters means the text changes only what it names.
    m_record = m_state.Parameters();
    try
    {
        // The user's text is measured before any token is read, so an over-long text applies
        // nothing.
        if (m_sOriginal.size() > kParameterTextMax)
            Fault(kWebBadParameter,
                  "Parameter text is longer than " + std::to_string(kParameterTextMax) + " characters.");
        for (;;)
        {
            Token t;
            try
            {
                t = Next();
            }
            catch (const ErrType&)
            {
                TokenizerFault();
            }
            catch (const TokenizerFailed&)
            {
                TokenizerFault();
            }
            // Separators between parameters are skipped, and wEnd ends the loop normally.
            if (t.m_iKind == wComma || t.m_iKind == wSemicolon)
                continue;
            if (t.m_iKind == wEnd)
                break;
            // Taken before the handler reads further tokens, so messages quote the keyword as
            // written.
            std::string keyword = Written();
            std::string line;
            switch (t.m_iKind)
            {
            case wFileSize: {
                HandleRange(m_record.m_iRangeLow, m_record.m_iRangeHigh, keyword);
                // An open upper bound of -1 reaches SetSizeLimits as 4294967295 through the
                // unsigned cast.
                m_state.SetSizeLimits(m_record.m_iRangeLow, static_cast<uint32_t>(m_record.m_iRangeHigh));
                line = "Setting File Size Ranges from " + std::to_string(m_record.m_iRangeLow) + " to " +
                       std::to_string(m_record.m_iRangeHigh);
                break;
            }
            case wRedirs:
                // m_bFlag holds whichever boolean was read last, Redirs or Overwrite, and here
                // only feeds the message.
                m_record.m_bFlag = m_record.m_bRedirs = HandleBoolean();
                line = std::string("Setting File Redirs to ") + (m_record.m_bFlag ? "ON" : "OFF") + ".";
                break;
            case wOverwrite:
                m_record.m_bFlag = m_record.m_bOverwrite = HandleBoolean();
                line = std::string("Setting File OverWrites to ") + (m_record.m_bFlag ? "ON" : "OFF") + ".";
                break;
            case wImageWidth:
                HandleRange(m_record.m_iRangeLow, m_record.m_iRangeHigh, keyword);
                // Width and height pass through the shared range pair and are then copied, so the
                // pair keeps the bounds of the last range parameter read.
                m_record.m_iWidthLow = m_record.m_iRangeLow;
                m_record.m_iWidthHigh = m_record.m_iRangeHigh;
                line = "Setting Image Width Ranges to " + std::to_string(m_record.m_iRangeLow) + " to " +
                       std::to_string(m_record.m_iRangeHigh) + ".";
                break;
            case wImageHeight:
                HandleRange(m_record.m_iRangeLow, m_record.m_iRangeHigh, keyword);
                m_record.m_iHeightLow = m_record.m_iRangeLow;
                m_record.m_iHeightHigh = m_record.m_iRangeHigh;
                line = "Setting Image Height Ranges to " + std::to_string(m_record.m_iRangeLow) + " to " +
                       std::to_string(m_record.m_iRangeHigh) + ".";
                break;
            case wFileTypes: {
                HandleFileTypes();
                const FileTypeSwitches& s = m_record.m_types;
                line = "Setting Image Types to explicit = " + std::to_string(s.m_iExplicit) +
                       ", tif = " + std::to_string(s.m_iTif) + ", gif = " + std::to_string(s.m_iGif) +
                       ", jpeg = " + std::to_string(s.m_iJpeg) + ", any/other = " + std::to_string(s.m_iAny) +
                       " bpng = " + std::to_string(s.m_iPng) + ", bNoExt = " + std::to_string(s.m_iNoExt) +
                       ".";
                break;
            }
            case wTimeLimit:
            case wMinRate:
            case wRateTime: {
                uint32_t value = HandleNumber();
                // The transfer limits are not part of m_record. They are read from the state,
                // changed in one field and written back.
                TransferLimits limits = m_state.Transfer();
                if (t.m_iKind == wTimeLimit)
                {
                    // Seconds become milliseconds in 64 bits, so even 4294967295 seconds cannot
                    // overflow; "Timeout: 600" gives 600000 ms. A value of 0 leaves the limit off,
                    // since the receiver applies only positive limits.
                    limits.m_iDeadlineMs = int64_t(value) * 1000;
                    line = "Setting Download Time Limit to " + std::to_string(value) + " seconds.";
                }
                else if (t.m_iKind == wMinRate)
                {
                    limits.m_iMinRate = value;
                    line = "Setting Minimum Download Rate to " + std::to_string(value) + " bytes a second.";
                }
                else
                {
                    limits.m_iRateWindowMs = int64_t(value) * 1000;
                    line = "Setting Download Rate Time to " + std::to_string(value) + " seconds.";
                }
                m_state.SetTransferLimits(limits);
                break;
            }
            // These keywords are recognized by the tables but refused.
            case wImageSize:
                Fault(kWebBadParameter,
                      "Parameter '" + keyword +
                          "' (image size) is not supported; use ImageWidth and ImageHeight.");
            case wFileDate:
                Fault(kWebBadParameter, "Parameter '" + keyword + "' (file date) is not supported.");
            default:
                Fault(kWebBadParameter, "Couldn't Recognize Parameter '" + keyword + "'.");
            }
            // Reached only for a parameter read without fault, which is applied and logged before
            // the next one is read.
            m_state.SetParameters(m_record);
            m_state.ReportStatus(m_ctx.m_iThread, line);
            applied = 1;
        }
    }
    catch (const StopReading&)
    {}
    catch (const ErrType&)
    {
        // A fatal tokenizer error that left the handler's scope: still the
        // downloader's own report, never a failure of the caller.
        m_state.ReportError(m_ctx, kWebBadParameter, "Couldn't recognize text of Input String.");
    }
    // 1 when any parameter was applied, even if a later one faulted.
    return applied;
}

} // namespace

int SetFileParameters(DownloadContext& ctx, const std::string& text)
{
    CWebState& state = CWebState::Instance();
    // Naming the operation and clearing the last error first means any error left afterwards comes
    // from this text.
    state.SetOperation("Web.SetFileParameters");
    state.ClearLastError();
    ParameterReader reader(ctx, text);
    return reader.Run();
}

} // namespace web
