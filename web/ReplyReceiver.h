#pragma once
// Receives one HTTP reply: reads with retries, finds and checks the header,
// applies the size limits and streams the body into a sink. The body is never
// held whole in memory; at most one read buffer of it is.

#include "web/BodySink.h"
#include "web/ReplySource.h"
#include "web/DownloadContext.h"

#include <cstddef>

namespace web {

// One read asks for this many bytes.
constexpr std::size_t kReadSize = 32768;
// The read buffer; a few bytes over one read, as it always was.
constexpr std::size_t kReceiveBufferSize = 32772;
// A reply header longer than this is refused (the header must fit the buffer).
constexpr std::size_t kHeaderMax = kReadSize;
// Failed reads in a row before the download gives up.
constexpr int kReceiveAttempts = 10;

// 1 on success, on an ignored 403 or 404 and when the file is outside the size
// limits (no file is written in those cases); 0 on failure, after the error has
// been recorded in the Web state and the context.
int ReceiveReply(ReplySource& source, DownloadContext& ctx, BodySink& sink);

} // namespace web
