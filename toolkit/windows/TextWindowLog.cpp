/*
 * Turns a text window's printed markup into a log file. Open writes a header with the time and
 * window title. Write adds one "\r\n"-ended line per print with the "{~" sequences removed. Close
 * adds the footer. The static helpers build each piece of text so they can be tested without a
 * file, and an open log is needed before Write or Close do anything.
 */
#include "toolkit/windows/TextWindowLog.h"

#include <array>

namespace toolkit {

namespace {

constexpr std::string_view kRule = "-----------------------------------------------------------------";
static_assert(kRule.size() == 65);

constexpr char kLeadIn = 0x01; // a "{~" sequence of 7 bytes in all
constexpr char kRun = 0x06;    // a "{~" sequence of byte pairs up to a 0x01

} // namespace

// localtime_r fills the caller's struct, so threads opening logs at once do not share the static
// buffer that localtime uses.
std::tm TextWindowLog::LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string TextWindowLog::FormatTime(const std::tm& time)
{
    static constexpr std::array<const char*, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // An out-of-range weekday or month falls back to index 0, Sun or Jan, instead of reading past
    // the arrays.
    const auto day = static_cast<std::size_t>(time.tm_wday < 0 || time.tm_wday > 6 ? 0 : time.tm_wday);
    const auto month = static_cast<std::size_t>(time.tm_mon < 0 || time.tm_mon > 11 ? 0 : time.tm_mon);
    char text[64];
    // "%3d" pads the day to three characters, so day 5 prints as two spaces and "5", one of which
    // separates it from the month; tm_year counts from 1900.
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[day], kMonths[month],
                  time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec, 1900 + time.tm_year);
    return text;
}

std::string TextWindowLog::Header(const std::tm& time, const char* title)
{
    const std::string when = FormatTime(time);
    std::string header;
    header.append(kRule).append("\n");
    header.append(":: Tessera Log -+- ").append(when).append("\n");
    // Without a title the second line repeats the formatted time in place of the window name.
    if (title)
        header.append(":: Log for TextWindow Class Window '").append(title).append("'.\n");
    else
        header.append(when).append(" -- Tessera Start Log for (Untitled) TextWindow.\n");
    header.append(kRule).append("\n\n");
    return header;
}

std::string TextWindowLog::Line(std::string_view source)
{
    std::string line;
    MakeLine(source, line);
    return line;
}

void TextWindowLog::MakeLine(std::string_view source, std::string& line)
{
    line.clear();
    // Two extra bytes leave room for the closing "\r\n".
    line.reserve(source.size() + 2);
    const std::size_t length = source.size();
    std::size_t at = 0;
    while (at < length)
    {
        // A "{~" in the last two bytes is written as it stands.
        if (source[at] == '{' && at + 2 < length && source[at + 1] == '~')
        {
            const char kind = source[at + 2];
            // Any other kind byte drops just the three bytes "{~" and kind.
            std::size_t skip = 3;
            if (kind == kLeadIn)
                skip = 7;
            else if (kind == kRun)
            {
                // Operand pairs are skipped until a 0x01 at an even distance from at + 3. For
                // example, with "{~" at 0 and 0x01 at offset 5, p stops at 5 and skip is 6, so the
                // 0x01 goes too.
                std::size_t p = at + 3;
                while (p < length && source[p] != kLeadIn)
                    p += 2;
                skip = p + 1 - at;
            }
            // The clamp stops a sequence that runs past the end of the text, so such text adds
            // nothing more.
            at = std::min(length, at + skip);
            continue;
        }
        line.push_back(source[at++]);
    }
    line.append("\r\n");
}

int TextWindowLog::Open(const char* path, const char* title, const Clock& clock)
{
    // A second Open keeps the current file and writes no second header.
    if (m_file.IsOpen())
        return 1;
    if (!path || !*path || !m_file.Create(path))
        return 0;
    // The clock is asked only once the file exists, so a failed Open neither reads the time nor
    // writes anything.
    const std::string header = Header(clock(), title);
    m_file.Write(header.data(), header.size());
    return 1;
}

void TextWindowLog::Write(std::string_view source)
{
    if (!m_file.IsOpen())
        return;
    // m_sLine is reused, so repeated prints do not allocate a new string each time once its
    // storage is large enough.
    MakeLine(source, m_sLine);
    m_file.Write(m_sLine.data(), m_sLine.size());
}

int TextWindowLog::Close()
{
    if (!m_file.IsOpen())
        return 0;
    // The footer goes in before the file is closed; after that IsOpen is false and a second Close
    // answers 0.
    const std::string_view footer = kFooter;
    m_file.Write(footer.data(), footer.size());
    m_file.Close();
    return 1;
}

} // namespace toolkit
