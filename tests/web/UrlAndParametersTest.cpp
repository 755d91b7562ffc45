// The URL reader and the file-parameter language, as tables of texts and what
// they give.

#include "WebFixture.h"

#include "web/Downloader.h"
#include "web/FileParameters.h"
#include "web/UrlParser.h"
#include "web/WebCodes.h"

using namespace webtest;
using web::CWebState;

namespace {

// Two empty fixtures that only name the test groups; WebFixture's setup applies to both.
class UrlTest : public WebFixture
{};
class ParametersTest : public WebFixture
{};

} // namespace

// The scheme matches in any case, the port defaults to 80 and an empty path becomes "/". A colon
// after the first slash belongs to the path. A missing host gives kWebBlankUrl and FTP gets its
// own code. HTTPS, missing slashes, other schemes, an empty text, ports of 0 or above 65535 or
// with letters, and spaces or CRLF in the path all give kWebBadFormat. Host, port and path are
// compared only when the expected code is 0.
TEST_F(UrlTest, SplitsAndRefusesAsExpected)
{
    struct Case
    {
        const char* url;
        int code;
        const char* host;
        int port;
        const char* path;
    };
    Case cases[] = {
        {"HTTP://127.0.0.1:8080/a.jpg", 0, "127.0.0.1", 8080, "/a.jpg"},
        {"http://localhost/dir/b.gif", 0, "localhost", 80, "/dir/b.gif"},
        {"Http://example.test", 0, "example.test", 80, "/"},
        {"HTTP://h/a?b=c:d/e", 0, "h", 80, "/a?b=c:d/e"},
        {"HTTP:///a.jpg", web::kWebBlankUrl, "", 0, ""},
        {"HTTP://", web::kWebBlankUrl, "", 0, ""},
        {"HTTP://:8080/a", web::kWebBlankUrl, "", 0, ""},
        {"FTP://host/a.jpg", web::kWebFtp, "", 0, ""},
        {"HTTPS://host/a.jpg", web::kWebBadFormat, "", 0, ""},
        {"HTTP:host/a.jpg", web::kWebBadFormat, "", 0, ""},
        {"HTTP//host/a.jpg", web::kWebBadFormat, "", 0, ""},
        {"GOPHER://host/", web::kWebBadFormat, "", 0, ""},
        {"1.5://host/", web::kWebBadFormat, "", 0, ""},
        {"", web::kWebBadFormat, "", 0, ""},
        {"HTTP://h:0/a", web::kWebBadFormat, "", 0, ""},
        {"HTTP://h:65536/a", web::kWebBadFormat, "", 0, ""},
        {"HTTP://h:8x/a", web::kWebBadFormat, "", 0, ""},
        {"HTTP://h/a b.jpg", web::kWebBadFormat, "", 0, ""},
        {"HTTP://h/a\r\nX-Injected: 1", web::kWebBadFormat, "", 0, ""},
        {"HTTP?://h/", web::kWebBadFormat, "", 0, ""},
        {"?HTTP://h/", web::kWebInternal, "", 0, ""},
        {"HTTP//host/a.jpg", web::kWebBadFormat, "", 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        web::ParsedUrl p = web::ParseUrl(c.url);
        // On failure the parser's own message is shown with the code.
        EXPECT_EQ(p.m_iCode, c.code) << p.m_sMessage;
        if (c.code == 0)
        {
            EXPECT_EQ(p.m_sHost, c.host);
            EXPECT_EQ(p.m_iPort, c.port);
            EXPECT_EQ(p.m_sPath, c.path);
        }
    }
}

// For each URL, PrepareDownload answers 0, sets the context's code and stores the text in the
// shared CWebState after a "Web.DownloadFile" prefix line.
TEST_F(UrlTest, FaultsAreRecordedWithTheirTexts)
{
    struct Case
    {
        const char* url;
        int code;
        const char* text;
    };
    Case cases[] = {
        {"FTP://h/a", web::kWebFtp, "FTP requests not supported at this time"},
        {"HTTP://", web::kWebBlankUrl, "URL was blank"},
        {"news:h", web::kWebBadFormat,
         "Unrecognized Format: 'news:h'... Only HTTP:// and FTP// are recognized at this time."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        web::DownloadContext ctx;
        EXPECT_EQ(web::PrepareDownload(ctx, c.url, Path("a")), 0);
        EXPECT_EQ(ctx.m_iLastError, c.code);
        EXPECT_EQ(CWebState::Instance().LastErrorText(),
                  std::string("In Function() Web.DownloadFile: \n   ") + c.text);
    }
    web::DownloadContext ctx;
    // A 309-character URL with an otherwise valid form is refused as bad format.
    EXPECT_EQ(web::PrepareDownload(ctx, "HTTP://h/" + std::string(300, 'a'), Path("a")), 0);
    EXPECT_EQ(ctx.m_iLastError, web::kWebBadFormat);
}

// "<" excludes its bound (1000 gives 999) while "<=" includes it. ">" gives low 1001 with high -1
// for no upper bound. "k" multiplies by 1024, so "< 100k" gives 102400 - 1 = 102399, and "0x10"
// reads as 16. Two numbers after ':', a space or '=' give an inclusive range. Names match in any
// case.
TEST_F(ParametersTest, RangesAndSwitchesAreStored)
{
    struct Case
    {
        const char* text;
        int result;
        int32_t low;
        int32_t high;
    };
    Case cases[] = {
        {"Filesize < 1000", 1, 0, 999},           {"Filesize > 1000", 1, 1001, -1},
        {"Filesize < 100k", 1, 0, 102399},        {"Filesize <= 1000", 1, 0, 1000},
        {"Filesize >= 1000", 1, 1000, -1},        {"FILESIZE>=7", 1, 7, -1},
        {"Filesize: 10-20", 1, 10, 20},           {"Filesize 10 20", 1, 10, 20},
        {"filelengths = 1k - 2k", 1, 1024, 2048}, {"Filesize:<=0x10", 1, 0, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // CWebState is one instance for the whole process, so each row starts from a reset record.
        CWebState::Instance().Reset();
        web::DownloadContext ctx;
        EXPECT_EQ(web::SetFileParameters(ctx, c.text), c.result);
        EXPECT_EQ(ctx.m_iLastError, 0) << CWebState::Instance().LastErrorText();
        web::FileParameterRecord r = CWebState::Instance().Parameters();
        EXPECT_EQ(r.m_iRangeLow, c.low);
        EXPECT_EQ(r.m_iRangeHigh, c.high);
        web::SizeLimits limits = CWebState::Instance().Limits();
        EXPECT_EQ(limits.m_iMinimum, c.low);
        // A high of -1 becomes 4294967295 as uint32, the largest maximum.
        EXPECT_EQ(limits.m_uMaximum, static_cast<uint32_t>(c.high));
    }
}

// Each text holds one failing parameter, so nothing is applied. The error text must start with the
// SetFileParameters prefix, and the message is checked as a substring. A number too large for the
// field fails as unrecognized text, not as Bad Number; ImageSize and FileDate fail with "not
// supported".
TEST_F(ParametersTest, FaultsGiveTheirCodesAndTexts)
{
    struct Case
    {
        const char* text;
        int code;
        const char* message;
    };
    Case cases[] = {
        {"Filesize = 10", web::kWebBadDelimiter, "Expected Delimiter"},
        {"Filesize 10 ; 20", web::kWebBadDelimiter, "Expected Delimiter"},
        {"Filesize <", web::kWebBadNumber, "Bad Number"},
        {"Filesize 10 - x", web::kWebBadNumber, "Bad Number"},
        {"Filesize on", web::kWebBadDelimiter,
         "Couldn't Figure out delimiter after 'Filesize'. Use Space, ':' or '='."},
        {"Overwrite maybe", web::kWebExpectedOnOff, "Expected On/Off, yes/no."},
        {"Colour = red", web::kWebBadParameter, "Couldn't Recognize Parameter 'Colour'."},
        {"Types: Explicit, JPG", web::kWebExplicitMix,
         "Can't set Explicit and other file types simultaneously."},
        {"Filesize < 99999999999", web::kWebBadParameter, "After '<', Couldn't recognize text at column"},
        {"Filesize ?", web::kWebBadParameter, "After 'Filesize', Couldn't recognize text at column"},
        {"ImageSize 640x480", web::kWebBadParameter, "not supported"},
        {"FileDate > 10", web::kWebBadParameter, "not supported"},
        {"Timeout: soon", web::kWebBadNumber, "Bad Number"},
        {"MinRate", web::kWebBadNumber, "Bad Number"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        CWebState::Instance().Reset();
        web::DownloadContext ctx;
        EXPECT_EQ(web::SetFileParameters(ctx, c.text), 0);
        EXPECT_EQ(ctx.m_iLastError, c.code);
        std::string text = CWebState::Instance().LastErrorText();
        EXPECT_EQ(text.rfind("In Function() Web.SetFileParameters: \n   ", 0), 0u) << text;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }
}

TEST_F(ParametersTest, FileTypesAndBooleans)
{
    CWebState& state = CWebState::Instance();
    // Status messages are turned on so the "Setting ..." lines reach the log that Logged searches.
    state.SetStatusMessages(1);
    web::DownloadContext ctx;
    // A plain type name stores 1 and a '-' prefix stores -1; unlisted types stay 0. The answer is
    // 1 although two types are given.
    EXPECT_EQ(web::SetFileParameters(ctx, "TYPES: JPG, -GIF"), 1);
    web::FileTypeSwitches s = state.Parameters().m_types;
    EXPECT_EQ(s.m_iJpeg, 1);
    EXPECT_EQ(s.m_iGif, -1);
    EXPECT_EQ(s.m_iTif, 0);
    EXPECT_EQ(s.m_iAny, 0);
    EXPECT_EQ(s.m_iNoExt, 0);
    EXPECT_EQ(s.m_iExplicit, 0);
    EXPECT_EQ(s.m_iPng, 0);
    EXPECT_TRUE(Logged("WebStatus[0]: Setting Image Types to explicit = 0, tif = 0, gif = -1, jpeg = 1, "
                       "any/other = 0 bpng = 0, bNoExt = 0."));

    // The type list runs across the ';': "!" and NOT both store -1 and "other" sets m_iAny. A new
    // Types parameter clears the earlier list. "yes" turns Redirs on and "off" turns Overwrite
    // off, and the answer is still 1, not the number of parameters applied.
    EXPECT_EQ(web::SetFileParameters(ctx, "FileTypes = !tiff; NOT null, other Redirs: yes, Overwrite off"),
              1);
    web::FileParameterRecord r = state.Parameters();
    EXPECT_EQ(r.m_types.m_iTif, -1);
    EXPECT_EQ(r.m_types.m_iNoExt, -1);
    EXPECT_EQ(r.m_types.m_iAny, 1);
    EXPECT_EQ(r.m_types.m_iJpeg, 0); // the list starts afresh
    EXPECT_TRUE(r.m_bRedirs);
    EXPECT_FALSE(r.m_bOverwrite);
    EXPECT_TRUE(Logged("Setting File Redirs to ON."));
    EXPECT_TRUE(Logged("Setting File OverWrites to OFF."));

    // Width and height ranges follow the file-size rules: "< 5" becomes 0 to 4.
    EXPECT_EQ(web::SetFileParameters(ctx, "ImageWidth 10-20; ImageHeight < 5; Filesize: 1-2"), 1);
    r = state.Parameters();
    EXPECT_EQ(r.m_iWidthLow, 10);
    EXPECT_EQ(r.m_iWidthHigh, 20);
    EXPECT_EQ(r.m_iHeightLow, 0);
    EXPECT_EQ(r.m_iHeightHigh, 4);
    EXPECT_TRUE(Logged("Setting Image Width Ranges to 10 to 20."));
    EXPECT_TRUE(Logged("Setting Image Height Ranges to 0 to 4."));
    EXPECT_TRUE(Logged("Setting File Size Ranges from 1 to 2"));
}

// An empty text, or one of separators only, applies nothing and records no error.
TEST_F(ParametersTest, EmptyTextAppliesNothing)
{
    web::DownloadContext ctx;
    EXPECT_EQ(web::SetFileParameters(ctx, ""), 0);
    EXPECT_EQ(web::SetFileParameters(ctx, " ;, ;"), 0);
    EXPECT_EQ(ctx.m_iLastError, 0);
}

// A failure does not undo earlier parameters: "Filesize < 10" leaves a maximum of 9 and the answer
// stays 1, while the code records the unknown name.
TEST_F(ParametersTest, AppliedParametersStayWhenALaterOneFails)
{
    web::DownloadContext ctx;
    EXPECT_EQ(web::SetFileParameters(ctx, "Filesize < 10, Bogus"), 1);
    EXPECT_EQ(ctx.m_iLastError, web::kWebBadParameter);
    EXPECT_EQ(CWebState::Instance().Limits().m_uMaximum, 9u);
}

// The defaults are a 600000 ms deadline, a rate of 100 and a 60000 ms window. Seconds are stored
// as milliseconds (90 gives 90000, 30 gives 30000) and "2k" gives 2048 bytes a second. TimeLimit
// and SpeedLimit write the same fields and store 0 as given.
TEST_F(ParametersTest, TransferLimitsAreStored)
{
    CWebState& state = CWebState::Instance();
    state.SetStatusMessages(1);
    web::TransferLimits defaults = state.Transfer();
    EXPECT_EQ(defaults.m_iDeadlineMs, 600000);
    EXPECT_EQ(defaults.m_iMinRate, 100);
    EXPECT_EQ(defaults.m_iRateWindowMs, 60000);
    web::DownloadContext ctx;
    EXPECT_EQ(web::SetFileParameters(ctx, "Timeout: 90; MinRate = 2k, RateTime 30"), 1);
    EXPECT_EQ(ctx.m_iLastError, 0) << state.LastErrorText();
    web::TransferLimits set = state.Transfer();
    EXPECT_EQ(set.m_iDeadlineMs, 90000);
    EXPECT_EQ(set.m_iMinRate, 2048);
    EXPECT_EQ(set.m_iRateWindowMs, 30000);
    EXPECT_TRUE(Logged("Setting Download Time Limit to 90 seconds."));
    EXPECT_TRUE(Logged("Setting Minimum Download Rate to 2048 bytes a second."));
    EXPECT_TRUE(Logged("Setting Download Rate Time to 30 seconds."));
    EXPECT_EQ(web::SetFileParameters(ctx, "TimeLimit 0, SpeedLimit 0"), 1);
    EXPECT_EQ(state.Transfer().m_iDeadlineMs, 0);
    EXPECT_EQ(state.Transfer().m_iMinRate, 0);
}
