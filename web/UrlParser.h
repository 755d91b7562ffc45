#pragma once
// Splits a URL into scheme, host, port and path. The scheme is read with the
// tokenizer and the downloader's tables ("http", "HTTP" and "ftp" followed by
// "://"); the rest up to the first "/" is the host, with an optional ":port",
// and "/" with everything after it is the path.

#include <string>

namespace web {

struct ParsedUrl
{
    int m_iCode = 0;        // 0, or the error code to record
    std::string m_sMessage; // the error text
    std::string m_sHost;
    int m_iPort = 80;
    std::string m_sPath = "/";
};

ParsedUrl ParseUrl(const std::string& url);

} // namespace web
