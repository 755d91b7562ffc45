// web_fetch URL FILE: one download with the downloader, as a script's
// Web.DownloadFile would do it. Exits 0 when the file was written.

#include "web/Downloader.h"
#include "web/WebState.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "--version")))
    {
        std::puts("web_fetch 0.1 - usage: web_fetch URL FILE");
        return 0;
    }
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: web_fetch URL FILE\n");
        return 2;
    }
    web::DownloadContext ctx;
    web::CWebConnection connection;
    int result = web::DownloadFile(ctx, connection, argv[1], argv[2]);
    if (result != 1 || ctx.m_iLastError != 0)
    {
        std::fprintf(stderr, "web_fetch: %s\n", web::CWebState::Instance().LastErrorText().c_str());
        return 1;
    }
    return 0;
}
