// Normal downloads from a real server: nginx on 127.0.0.1.

#include "NginxServer.h"
#include "WebFixture.h"

#include "web/Downloader.h"
#include "web/WebCodes.h"

#include <random>

using namespace webtest;
using web::CWebState;

namespace {

// SetUp skips the test when nginx is missing and fails it when nginx did not start, so test bodies
// can use m_nginx directly.
class NginxTest : public WebFixture
{
protected:
    void SetUp() override
    {
        WebFixture::SetUp();
        // GTEST_SKIP in SetUp means the test body never runs.
        if (NginxProgram().empty())
            GTEST_SKIP() << "nginx is not installed (scripts/bootstrap installs nginx-light)";
        m_nginx = std::make_unique<NginxServer>();
        // Why() explains in the failure message why nginx did not start.
        ASSERT_TRUE(m_nginx->Started()) << m_nginx->Why();
    }
    std::unique_ptr<NginxServer> m_nginx;
};

std::string RandomBytes(size_t size)
{
    // The fixed seed 1234 gives the same bytes on every run. Each char keeps the low byte of a
    // 32-bit output.
    std::mt19937 gen(1234);
    std::string s(size, '\0');
    for (char& c : s)
        c = static_cast<char>(gen());
    return s;
}

} // namespace

TEST_F(NginxTest, DownloadsFilesByteForByte)
{
    // The file is 3 × 1048576 + 17 = 3145745 bytes, so the last read is a partial one.
    std::string big = RandomBytes(3 * 1024 * 1024 + 17);
    m_nginx->Put("big.jpg", big);
    // A zero-length file must still download with a result of 1.
    m_nginx->Put("empty.gif", "");
    struct Case
    {
        const char* name;
        size_t size;
    };
    for (const Case& c : {Case{"big.jpg", big.size()}, Case{"empty.gif", 0}})
    {
        SCOPED_TRACE(c.name);
        web::DownloadContext ctx;
        web::CWebConnection connection;
        EXPECT_EQ(web::DownloadFile(ctx, connection, m_nginx->Url(std::string("/") + c.name), Path(c.name)),
                  1);
        EXPECT_EQ(ctx.m_iLastError, 0) << CWebState::Instance().LastErrorText();
        std::string got = ReadFile(Path(c.name));
        EXPECT_EQ(got.size(), c.size);
        if (c.size == big.size())
        {
            // EXPECT_TRUE avoids printing two multi-megabyte strings when the check fails.
            EXPECT_TRUE(got == big);
        }
    }
}

TEST_F(NginxTest, MissingFileIs404)
{
    web::DownloadContext ctx;
    web::CWebConnection connection;
    EXPECT_EQ(web::DownloadFile(ctx, connection, m_nginx->Url("/nothing.jpg"), Path("n.jpg")), 0);
    EXPECT_EQ(ctx.m_iLastError, web::kWebBadReply);
    EXPECT_NE(CWebState::Instance().LastErrorText().find("Code = 404."), std::string::npos);
    // With errors ignored, the same 404 returns 1, and still no file is written.
    CWebState::Instance().SetIgnoreErrors(true);
    EXPECT_EQ(web::DownloadFile(ctx, connection, m_nginx->Url("/nothing.jpg"), Path("n.jpg")), 1);
    EXPECT_TRUE(Files().empty());
}

TEST_F(NginxTest, TypeAndLengthAreReported)
{
    m_nginx->Put("pic.jpg", "JFIF-ish");
    CWebState::Instance().SetStatusMessages(1);
    web::DownloadContext ctx;
    web::CWebConnection connection;
    ASSERT_EQ(web::DownloadFile(ctx, connection, m_nginx->Url("/pic.jpg"), Path("pic.jpg")), 1);
    // The length is 8 because "JFIF-ish" has eight bytes, and the types block maps jpg to
    // image/jpeg.
    EXPECT_TRUE(Logged("File 127.0.0.1/pic.jpg: Length = 8;  Content-Type = image/jpeg."));
}
