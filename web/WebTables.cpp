#include "web/WebTables.h"

namespace web {

// Searched in order and the first entry that is a prefix of the run wins, so
// every operator comes before the shorter ones it begins with (">=" before ">",
// "://" before ":"); otherwise ">=" would read as ">" and a stray "=".
const script::TokenOp kWebOperators[] = {
    {"://", wSchemeSep}, {">=", wGreaterEqual}, {">", wGreater}, {"<=", wLessEqual}, {"<", wLess},
    {"=", wEquals},      {":", wColon},         {"-", wDash},    {"x", wTimes},      {",", wComma},
    {";", wSemicolon},   {"!", wNot},           {"~", wNot},
};
const int kWebOperatorCount = sizeof kWebOperators / sizeof kWebOperators[0];

const script::TokenKeyword kWebKeywords[] = {
    {"!HTTP", wHttp},
    {"!FTP", wFtp},
    {"!FILESIZE", wFileSize},
    {"!FILESIZES", wFileSize},
    {"!FILELENGTH", wFileSize},
    {"!FILELENGTHS", wFileSize},
    {"!REDIR", wRedirs},
    {"!REDIRS", wRedirs},
    {"!REDIRECTOR", wRedirs},
    {"!REDIRECTORS", wRedirs},
    {"!OVERWRITE", wOverwrite},
    {"!OVERWRITES", wOverwrite},
    {"!IMAGESIZES", wImageSize},
    {"!IMAGESIZE", wImageSize},
    {"!TYPES", wFileTypes},
    {"!FILETYPES", wFileTypes},
    {"!Y", wOn},
    {"!YES", wOn},
    {"!ON", wOn},
    {"!TRUE", wOn},
    {"!N", wOff},
    {"!NO", wOff},
    {"!OFF", wOff},
    {"!FALSE", wOff},
    {"!IMAGEWIDTH", wImageWidth},
    {"!IMAGEHEIGHT", wImageHeight},
    {"!FILEDATE", wFileDate},
    {"!FILEAGE", wFileDate},
    {"!AGE", wFileDate},
    {"!DATE", wFileDate},
    {"!JPEG", wJpeg},
    {"!JPG", wJpeg},
    {"!GIF", wGif},
    {"!ANY", wAny},
    {"!OTHER", wAny},
    {"!TIF", wTif},
    {"!TIFF", wTif},
    {"!NOT", wNot},
    {"!NULL", wNull},
    {"!EXPLICIT", wExplicit},
    {"!TIMEOUT", wTimeLimit},
    {"!TIMELIMIT", wTimeLimit},
    {"!MINRATE", wMinRate},
    {"!SPEEDLIMIT", wMinRate},
    {"!RATETIME", wRateTime},
    {"!SPEEDTIME", wRateTime},
    {nullptr, 0},
};

std::string WithNotStandIn(std::string text)
{
    for (char& c : text)
        if (c == '!')
            c = kNotStandIn;
    return text;
}

} // namespace web
