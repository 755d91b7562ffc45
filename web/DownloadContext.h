#pragma once
// The per-thread data of one download: what the script asked for and what the
// URL was split into. Each script thread has its own; the process-wide settings
// live in CWebState.

#include <cstddef>
#include <string>

namespace web {

// Each text of a download context holds at most this many characters, the size
// of the fixed buffers scripts have always been able to rely on; longer texts are
// refused with an error instead of being cut (a cut URL fetches the wrong file).
constexpr std::size_t kContextTextMax = 300;

// Port of a URL that names none.
constexpr int kDefaultHttpPort = 80;

struct DownloadContext
{
    std::string m_sUrl;  // the URL with the prefix applied
    std::string m_sFile; // destination file name
    std::string m_sHost; // host name or address, without the port
    int m_iPort = kDefaultHttpPort;
    std::string m_sPath;      // request path, always beginning with "/"
    std::string m_sMessage;   // last message composed for this thread
    int m_iThread = 0;        // script thread number, printed in status lines
    int m_iLastError = 0;     // last error code of this thread (0 = none)
    bool m_bPrepared = false; // the URL was parsed; the download may start
};

} // namespace web
