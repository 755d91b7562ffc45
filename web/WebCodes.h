#pragma once
// Error codes the downloader records (Web.LastResult gives them to scripts).

namespace web {

enum WebCode : int
{
    kWebOk = 0,
    kWebFtp = 1,            // "FTP requests not supported at this time"
    kWebBadFormat = 2,      // not HTTP:// or FTP://, or an unusable URL
    kWebBlankUrl = 3,       // "URL was blank"
    kWebBadParameter = 4,   // unrecognised parameter or text
    kWebBadNumber = 5,      // "Bad Number"
    kWebBadDelimiter = 6,   // "Expected Delimiter" and the like
    kWebExpectedOnOff = 7,  // "Expected On/Off, yes/no."
    kWebExplicitMix = 9,    // EXPLICIT together with other types
    kWebInternal = 10,      // "Unknown Internal Error"
    kWebNoConnection = 11,  // could not connect
    kWebSendFailed = 12,    // the request could not be sent
    kWebNoMemory = 13,      // receive buffer
    kWebReceiveFailed = 14, // reads failed, or the reply ended early
    kWebBadReply = 15,      // status other than 200, or no HTTP reply at all
    kWebFileFailed = 17,    // the destination could not be written
    kWebKilled = 18,        // "Killed by User request."
    kWebSizeLimit = 19,     // the file is outside the Filesize range (also found while receiving)
    kWebTimedOut = 20,      // the transfer ran past its time limit (Timeout)
    kWebTooSlow = 21,       // the transfer stayed below the minimum rate (MinRate, RateTime)
};

} // namespace web
