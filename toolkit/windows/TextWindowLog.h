#pragma once

// The log file of a text window: everything printed into the window, as the markup was
// written, one "\r\n"-ended line per print, between a header and a footer. Each line is
// written to the file when it is printed, so a crash keeps what came before it.

#include "platform/AppendFile.h"

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace toolkit {

class TextWindowLog
{
public:
    // The local date and time that the header shows; tests give a fixed one.
    using Clock = std::function<std::tm()>;
    static std::tm LocalNow();

    // "Sun Dec  5 04:07:46 2026": day and month names, the day padded to two characters.
    static std::string FormatTime(const std::tm& time);
    // The header for a window with that title (null: a window without one).
    static std::string Header(const std::tm& time, const char* title);
    // The source text without its "{~" sequences, followed by "\r\n".
    static std::string Line(std::string_view source);
    // The same into `line` (emptied first), which keeps its storage.
    static void MakeLine(std::string_view source, std::string& line);
    static constexpr const char* kFooter = "\r\n:: End Tessera Log ::";

    // 1 at once when a log is open; 0 for an empty path or a file that cannot be created
    // (nothing changes then); else writes the header and answers 1.
    int Open(const char* path, const char* title, const Clock& clock = LocalNow);
    void Write(std::string_view source);
    // 0 when no log is open; else writes the footer, closes the file and answers 1.
    int Close();
    bool IsOpen() const { return m_file.IsOpen(); }

private:
    platform::AppendFile m_file;
    std::string m_sLine; // reused for each line
};

} // namespace toolkit
