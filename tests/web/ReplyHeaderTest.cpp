// Reading reply headers.

#include "web/ReplyHeader.h"

#include <gtest/gtest.h>

// Each header goes to ParseReplyHeader, and its fields are compared only when the row expects a
// valid parse, so refused rows carry placeholder numbers. The rows show several rules. Names match
// in any case and any order, with or without a space after the colon. A missing length gives
// kLengthAbsent and a missing type gives "Unknown". A name that merely contains Content-Length is
// not taken. A status that is not a number reads as 0 but the header stays valid.
TEST(ReplyHeaderTest, ReadsStatusLengthAndType)
{
    struct Case
    {
        const char* header;
        bool valid;
        int status;
        int64_t length;
        const char* type;
    };
    Case cases[] = {
        {"HTTP/1.0 200 OK\r\nContent-Length: 42\r\nContent-Type: image/jpeg\r\n\r\n", true, 200, 42,
         "image/jpeg"},
        // Servers put the type before the length, and spell names as they like.
        {"HTTP/1.1 200 OK\r\ncontent-type: text/plain\r\nCONTENT-LENGTH:7\r\n\r\n", true, 200, 7,
         "text/plain"},
        {"HTTP/1.0 404 Not Found\r\n\r\n", true, 404, web::kLengthAbsent, "Unknown"},
        {"HTTP/1.0 200 OK\r\nX-Content-Length: 5\r\n\r\n", true, 200, web::kLengthAbsent, "Unknown"},
        {"HTTP/1.0 200 OK\r\nContent-Length: 9223372036854775807 \r\n\r\n", true, 200, INT64_MAX, "Unknown"},
        {"HTTP/1.0 abc\r\n\r\n", true, 0, web::kLengthAbsent, "Unknown"},
        {"garbage\r\n\r\n", false, 0, web::kLengthAbsent, "Unknown"},
        {"HTTP\r\n\r\n", false, 0, web::kLengthAbsent, "Unknown"},
    };
    for (const Case& c : cases)
    {
        // Puts the header text into any failure message, so a failing row can be told apart from
        // the others.
        SCOPED_TRACE(c.header);
        web::ReplyHeader h;
        EXPECT_EQ(web::ParseReplyHeader(c.header, h), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(h.m_iStatus, c.status);
        EXPECT_EQ(h.m_iLength, c.length);
        EXPECT_EQ(h.m_sType, c.type);
    }
}

// 100 characters is the longest type kept. At 101 the type falls back to "Unknown" while the
// header itself still parses.
TEST(ReplyHeaderTest, TypeLongerThan100IsUnknown)
{
    web::ReplyHeader h;
    std::string exact = "HTTP/1.0 200 OK\r\nContent-Type: " + std::string(100, 't') + "\r\n\r\n";
    ASSERT_TRUE(web::ParseReplyHeader(exact, h));
    EXPECT_EQ(h.m_sType, std::string(100, 't'));
    std::string over = "HTTP/1.0 200 OK\r\nContent-Type: " + std::string(101, 't') + "\r\n\r\n";
    // The same h is reused, so this parse must overwrite the type left by the first one.
    ASSERT_TRUE(web::ParseReplyHeader(over, h));
    EXPECT_EQ(h.m_sType, "Unknown");
}

TEST(ReplyHeaderTest, HeaderEndIsFoundFromAnOffset)
{
    std::string text = "HTTP/1.0 200 OK\r\n\r\nbody";
    EXPECT_EQ(web::FindHeaderEnd(text, 0), 19u);
    EXPECT_EQ(web::FindHeaderEnd(text, 15), 19u);
    EXPECT_EQ(web::FindHeaderEnd(text, 16), std::string::npos);
}

// A Content-Length that is not a number below 2^63 is refused, never cut to one.
TEST(ReplyHeaderTest, LengthsThatAreNoNumberAreRefused)
{
    // Covers numbers at or beyond 2^63, signs, hex, trailing letters, an inner space and an empty
    // value.
    for (const char* value : {"9223372036854775808", "99999999999999999999999", "18446744073709551617",
                              "many", "", "-1", "+5", "12abc", "1 2", "0x10"})
    {
        SCOPED_TRACE(value);
        web::ReplyHeader h;
        std::string header = std::string("HTTP/1.0 200 OK\r\nContent-Length: ") + value + "\r\n\r\n";
        // The header as a whole still parses; only m_bBadLength marks the length as refused.
        ASSERT_TRUE(web::ParseReplyHeader(header, h));
        EXPECT_TRUE(h.m_bBadLength);
        EXPECT_EQ(h.m_iLength, web::kLengthAbsent);
    }
}
