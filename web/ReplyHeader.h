#pragma once
// The header of an HTTP reply: status code, declared length and content type.

#include <cstdint>
#include <string>
#include <string_view>

namespace web {

// A Content-Type value is taken only when its line ends within this many
// characters; a longer one is reported as "Unknown".
constexpr std::size_t kContentTypeMax = 100;
// The reply had no Content-Length field.
constexpr int64_t kLengthAbsent = -2;

struct ReplyHeader
{
    int m_iStatus = 0;
    int64_t m_iLength = kLengthAbsent;
    bool m_bBadLength = false; // a Content-Length that is not a number below 2^63
    std::string m_sType = "Unknown";
};

// Finds the end of the header ("\r\n\r\n"), searching text from position from;
// returns the offset just past it, or npos.
std::size_t FindHeaderEnd(std::string_view text, std::size_t from);

// Reads the header (the text up to and including the blank line). False when
// there is no "HTTP" with a blank after it: not an HTTP reply. Field names are
// matched without regard to case, at the start of a line, in any order.
bool ParseReplyHeader(std::string_view header, ReplyHeader& out);

} // namespace web
