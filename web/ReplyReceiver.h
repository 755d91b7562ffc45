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

// 1 on success and on an ignored 403 or 404 (no file written); 0 on failure,
// after the error has been recorded in the Web state and the context. A file
// outside the size limits (declared, or found while receiving), a transfer past
// its time limit and one below the minimum rate are failures with codes of
// their own (WebCodes.h): a script can always tell them from success.
int ReceiveReply(ReplySource& source, DownloadContext& ctx, BodySink& sink);

} // namespace web
