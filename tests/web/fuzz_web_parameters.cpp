// The file-parameter language and the URL reader on arbitrary text.

#include "web/DownloadContext.h"
#include "web/FileParameters.h"
#include "web/UrlParser.h"
#include "web/WebState.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    // The tokenizer reads up to the first NUL, as script Strings end there.
    text = text.substr(0, text.find('\0'));
    web::CWebState::Instance().Reset();
    web::DownloadContext ctx;
    web::SetFileParameters(ctx, text);
    web::ParseUrl(text);
    web::ParseUrl("HTTP://" + text);
    return 0;
}
