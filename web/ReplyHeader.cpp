/*
 * Parses the header of an HTTP reply. FindHeaderEnd locates the blank line that ends it.
 * ParseReplyHeader reads the status from the first line, and reads Content-Length and Content-Type
 * through FindField, which compares names only at line starts.
 */
#include "web/ReplyHeader.h"

#include <cctype>
#include <limits>

namespace web {

namespace {

// Offset of the value of field name (given with its colon), or npos.
std::size_t FindField(std::string_view header, std::string_view name)
{
    std::size_t pos = 0;
    // Only text after a CRLF is compared, so the status line can never match. The name includes
    // its colon, so "Content-Typex:" is not taken for "Content-Type:". The first matching line
    // wins: "\r\ncontent-length:  42" gives the offset of the 4.
    while ((pos = header.find("\r\n", pos)) != std::string_view::npos)
    {
        pos += 2;
        if (header.size() - pos < name.size())
            return std::string_view::npos;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(header[pos + i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        if (same)
        {
            std::size_t v = pos + name.size();
            while (v < header.size() && (header[v] == ' ' || header[v] == '\t'))
                ++v;
            return v;
        }
    }
    return std::string_view::npos;
}

} // namespace

std::size_t FindHeaderEnd(std::string_view text, std::size_t from)
{
    std::size_t pos = text.find("\r\n\r\n", from);
    // The offset past the four bytes is both the header's length and where the body starts.
    return pos == std::string_view::npos ? pos : pos + 4;
}

bool ParseReplyHeader(std::string_view header, ReplyHeader& out)
{
    out = ReplyHeader{};
    std::size_t http = header.find("HTTP");
    if (http == std::string_view::npos)
        return false;
    std::size_t blank = header.find(' ', http);
    if (blank == std::string_view::npos)
        return false;
    // Three digits make a status; more are read but cannot overflow the int.
    int status = 0;
    // At most nine digits are read after the first blank, so 999999999 is the largest status.
    // "HTTP/1.0 404 Not Found" gives 404, and no digits give 0.
    for (std::size_t i = blank + 1;
         i < header.size() && i < blank + 10 && std::isdigit(static_cast<unsigned char>(header[i])); ++i)
        status = status * 10 + (header[i] - '0');
    out.m_iStatus = status;

    std::size_t len = FindField(header, "Content-Length:");
    if (len != std::string_view::npos)
    {
        // Digits, then nothing but blanks to the end of the line. A value
        // beyond 2^63 - 1 cannot be a length and is refused, not cut.
        int64_t value = 0;
        bool overflow = false;
        std::size_t i = len;
        for (; i < header.size() && std::isdigit(static_cast<unsigned char>(header[i])); ++i)
        {
            int digit = header[i] - '0';
            // The test comes before multiplying, so the value never passes INT64_MAX. Once it
            // would, only the flag is set for the remaining digits.
            if (value > (std::numeric_limits<int64_t>::max() - digit) / 10)
                overflow = true;
            else
                value = value * 10 + digit;
        }
        bool digits = i > len;
        while (i < header.size() && (header[i] == ' ' || header[i] == '\t'))
            ++i;
        bool lineEnds = i == header.size() || header[i] == '\r' || header[i] == '\n';
        // "42 " is accepted, while an empty value, "42abc" and a value with too many digits are
        // all marked bad.
        if (!digits || overflow || !lineEnds)
            out.m_bBadLength = true;
        else
            out.m_iLength = value;
    }

    std::size_t type = FindField(header, "Content-Type:");
    if (type != std::string_view::npos)
    {
        std::size_t eol = header.find("\r\n", type);
        // The header passed in ends with the blank line, so a field line always has its CRLF. A
        // value longer than kContentTypeMax leaves "Unknown".
        if (eol != std::string_view::npos && eol - type <= kContentTypeMax)
            out.m_sType = std::string(header.substr(type, eol - type));
    }
    return true;
}

} // namespace web
