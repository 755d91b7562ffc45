#pragma once
// Download of one URL to a file, in two halves so that the URL is read on the
// script's own thread and the waiting on the network may happen on a worker:
//
//   PrepareDownload: the operation name, the prefix, the URL split into host,
//                    port and path (the tokenizer reads the scheme);
//   Download:        connect (with retries), send the request, receive the reply
//                    and write the file.
//
// Both record their faults in the Web state and in the context.

#include "web/DownloadContext.h"
#include "web/WebConnection.h"

#include <string>

namespace web {

// Attempts to create a socket for and resolve the host before giving up.
constexpr int kConnectAttempts = 25;

// 1 when the URL is usable; 0 after the fault has been recorded.
int PrepareDownload(DownloadContext& ctx, const std::string& url, const std::string& file);

// 1 on success and on an ignored 403 or 404 (no file written); 0 on every
// failure, a file outside the size limits included. Does nothing and answers 0
// when the context was not prepared.
int Download(DownloadContext& ctx, CWebConnection& connection);

// Both halves, one after the other.
int DownloadFile(DownloadContext& ctx, CWebConnection& connection, const std::string& url,
                 const std::string& file);

// The request sent for path on host (the port is named when it is not 80).
std::string BuildRequest(const std::string& path, const std::string& host, int port);

} // namespace web
