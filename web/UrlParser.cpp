/*
 * Turns a URL string into a ParsedUrl that holds host, port and path, or one that carries only an
 * error code and message; nothing is thrown to the caller. The tokenizer, given the downloader's
 * tables, reads the scheme word and the "://" separator, and its exceptions become kWebInternal or
 * kWebBadFormat. The text after the separator is then checked by hand: it is split at the first
 * "/", the optional ":port" is taken off, and the host and path are bounded in length.
 */
#include "web/UrlParser.h"

#include "script/compiler/CToken.h"
#include "script/compiler/Error.h"
#include "web/DownloadContext.h"
#include "web/WebCodes.h"
#include "web/WebTables.h"

#include <cctype>

namespace web {

namespace {

// Highest TCP port.
constexpr long kMaxPort = 65535;

ParsedUrl Failure(int code, std::string message)
{
    ParsedUrl out;
    out.m_iCode = code;
    out.m_sMessage = std::move(message);
    return out;
}

ParsedUrl BadFormat(const std::string& url)
{
    return Failure(kWebBadFormat, "Unrecognized Format: '" + url +
                                      "'... Only HTTP:// and FTP// are recognized at this time.");
}

// A keyword, not a number that happens to give the same kind.
bool IsWord(const script::CToken& tok)
{
    return std::isalpha(static_cast<unsigned char>(tok.Text()[0])) != 0;
}

} // namespace

ParsedUrl ParseUrl(const std::string& url)
{
    script::cError err("DownloadFile THREAD");
    err.MakeSoft();
    const char* rest = nullptr;
    bool ftp = false;
    try
    {
        script::CToken tok(url.c_str());
        tok.SetTables(kWebOperators, kWebKeywords, kWebOperatorCount);
        script::Token* t = tok.GetToken();
        if (!t)
            return Failure(kWebInternal, "Unknown Internal Error");
        // Both the kind and a leading letter are required, so only the scheme keywords pass.
        if ((t->m_iKind != wHttp && t->m_iKind != wFtp) || !IsWord(tok))
            return BadFormat(url);
        ftp = t->m_iKind == wFtp;
        // Whatever follows the scheme word, if it is not "://" the URL is not one
        // we read, even when the tokenizer cannot read it at all ("HTTP//h" starts
        // a comment).
        try
        {
            t = tok.GetToken();
        }
        catch (const script::ErrType&)
        {
            t = nullptr;
        }
        if (!t || t->m_iKind != wSchemeSep)
            return BadFormat(url);
        rest = tok.Position();
    }
    catch (const script::ErrType&)
    {
        return Failure(kWebInternal, "Unknown Internal Error");
    }
    if (ftp)
        return Failure(kWebFtp, "FTP requests not supported at this time");

    std::string remainder(rest);
    // For "h:8080/a/b", hostPort is "h:8080" and the path is "/a/b"; with no slash the whole
    // remainder is hostPort and the path stays "/".
    std::size_t slash = remainder.find('/');
    std::string hostPort = remainder.substr(0, slash);
    if (remainder.empty() || hostPort.empty())
        return Failure(kWebBlankUrl, "URL was blank");

    ParsedUrl out;
    out.m_sPath = slash == std::string::npos ? "/" : remainder.substr(slash);
    // Blanks and control characters cannot stand in a request line.
    for (char c : remainder)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
            return BadFormat(url);

    // The last colon splits off the port; without one the host is all of hostPort and the port
    // stays 80. "h:", "h:0" and "h:70000" are bad formats, and the five-digit cap keeps the port
    // far from overflowing long.
    std::size_t colon = hostPort.rfind(':');
    out.m_sHost = hostPort.substr(0, colon);
    if (colon != std::string::npos)
    {
        std::string digits = hostPort.substr(colon + 1);
        long port = 0;
        if (digits.empty() || digits.size() > 5)
            return BadFormat(url);
        for (char c : digits)
        {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return BadFormat(url);
            port = port * 10 + (c - '0');
        }
        if (port < 1 || port > kMaxPort)
            return BadFormat(url);
        out.m_iPort = static_cast<int>(port);
    }
    if (out.m_sHost.empty())
        return Failure(kWebBlankUrl, "URL was blank");
    if (out.m_sHost.size() > kContextTextMax || out.m_sPath.size() > kContextTextMax)
        return BadFormat(url);
    return out;
}

} // namespace web
