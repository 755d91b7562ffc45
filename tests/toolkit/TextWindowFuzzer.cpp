// Text printed into a text window comes from programs, scripts and packages: any bytes,
// as markup source and as translated text, must append and log without a fault, keep
// every line within its 1,199 bytes, and log each print as one "\r\n"-ended line that
// is never longer than its source. Input "R…" also types the bytes into ReadLine.
#include "toolkit/windows/TextWindow.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

toolkit::TextWindow& Window()
{
    static toolkit::TextWindow* window = [] {
        auto* made = new toolkit::TextWindow(nullptr, 8);
        char path[] = "/tmp/qv_textwindow_fuzz_XXXXXX";
        const int fd = mkstemp(path);
        if (fd >= 0)
            close(fd);
        made->OpenLog(path, "Fuzz");
        unlink(path); // written through the open descriptor until the process ends
        return made;
    }();
    return *window;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    toolkit::TextWindow& window = Window();
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    if (!input.empty() && input[0] == 'R')
    {
        std::size_t at = 1;
        const std::string& line = window.ReadLine(
            [&]() -> int { return at < input.size() ? static_cast<unsigned char>(input[at++]) : 27; });
        if (line.size() > toolkit::TextLine::kMaxBytes)
            __builtin_trap();
    }
    else
    {
        // Prints separated by 0xFE; each is both the source and the translated text.
        std::size_t start = 0;
        while (start <= input.size())
        {
            std::size_t end = input.find('\xFE', start);
            if (end == std::string_view::npos)
                end = input.size();
            const std::string_view piece = input.substr(start, end - start);
            window.Append(piece, piece);
            const std::string logged = toolkit::TextWindowLog::Line(piece);
            if (logged.size() > piece.size() + 2 || logged.compare(logged.size() - 2, 2, "\r\n") != 0)
                __builtin_trap();
            start = end + 1;
        }
    }
    for (int back = 0; back <= window.StoredLines(); ++back)
        if (window.LineText(back).size() > toolkit::TextLine::kMaxBytes)
            __builtin_trap();
    return 0;
}
