#pragma once
// The file-parameter language: a text such as
//     "Filesize: 1k-100k; Overwrite = off, Types: JPG, -GIF"
// or, for the bounds of a transfer (0 switches one off),
//     "Timeout: 600; MinRate: 100, RateTime: 60"
// (seconds a transfer may take; bytes a second it must keep up, averaged over
// RateTime seconds).
// read with the tokenizer and the downloader's own tables. Each parameter that is
// read without fault is applied to the Web state at once and logged; the first
// fault stops the reading and is recorded as the last error.

#include "web/DownloadContext.h"

#include <string>

namespace web {

// Longest parameter text accepted (the text is held as one script String).
constexpr std::size_t kParameterTextMax = 1000;

// 1 when at least one parameter was applied, else 0.
int SetFileParameters(DownloadContext& ctx, const std::string& text);

} // namespace web
