/*
 * Loads a script into memory: ReadSourceFile refuses missing, non-regular or oversized files by
 * their metadata before opening them, then reads the file. ReadSource sends the request to a
 * host-supplied reader when one is set, or else to the disk. FindNulByte turns the first NUL
 * byte's position into a line and column for the report.
 */
#include "script/compiler/SourceFile.h"

#include "platform/UniqueFile.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace script {

namespace {

std::string TooLarge(const std::string& path, uint64_t size, uint64_t limit)
{
    return path + " is too large (" + std::to_string(size) + " bytes, limit " + std::to_string(limit) + ")";
}

} // namespace

bool ReadSourceFile(const std::string& path, uint64_t limit, std::string& text, std::string& error)
{
    namespace fs = std::filesystem;
    text.clear();
    std::error_code ec;
    fs::file_status st = fs::status(path, ec);
    // Any error from the status query is reported the same way as a missing file.
    if (ec || st.type() == fs::file_type::not_found)
    {
        error = "Couldn't open " + path;
        return false;
    }
    if (st.type() == fs::file_type::directory)
    {
        error = path + " is a directory";
        return false;
    }
    // Devices and FIFOs are refused by type before opening, so their contents are never read.
    if (st.type() != fs::file_type::regular)
    {
        error = path + " is not a regular file";
        return false;
    }
    uint64_t size = fs::file_size(path, ec);
    if (ec)
    {
        error = "Couldn't open " + path;
        return false;
    }
    if (size > limit)
    {
        error = TooLarge(path, size, limit);
        return false;
    }
    platform::UniqueFile file(std::fopen(path.c_str(), "rb"));
    if (!file)
    {
        error = "Couldn't open " + path;
        return false;
    }
    // Read at most limit + 1 bytes: a file that grew since the check is seen
    // to be too large without reading it all.
    text.resize(size_t(size));
    // The reported size is read in one call; a shorter read (a file that shrank) is kept as it is.
    size_t got = std::fread(text.data(), 1, text.size(), file.get());
    text.resize(got);
    char buf[4096];
    for (;;)
    {
        // The loop reads whatever came after the reported size, in chunks of 4096 bytes, and stops
        // at end of file or at an error.
        size_t n = std::fread(buf, 1, sizeof buf, file.get());
        if (n == 0)
        {
            break;
        }
        if (text.size() + n > limit)
        {
            uint64_t seen = text.size() + n;
            // The partial text is released, not just cleared, so a refused file holds no memory.
            text.clear();
            text.shrink_to_fit();
            error = TooLarge(path, seen, limit);
            return false;
        }
        text.append(buf, n);
    }
    // A read error also ends the loop with n == 0, so it is told apart from end of file only here.
    if (std::ferror(file.get()))
    {
        text.clear();
        error = "Couldn't read " + path;
        return false;
    }
    return true;
}

bool ReadSource(const SourceReader* reader, const std::string& name, uint64_t limit, std::string& text,
                std::string& error)
{
    // The reader may be absent or hold an empty function; both cases fall back to the disk.
    if (reader != nullptr && *reader)
    {
        text.clear();
        return (*reader)(name, limit, text, error);
    }
    return ReadSourceFile(name, limit, text, error);
}

bool FindNulByte(const std::string& text, int& line, int& column)
{
    size_t at = text.find('\0');
    if (at == std::string::npos)
    {
        return false;
    }
    line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < at; ++i)
    {
        if (text[i] == '\n')
        {
            ++line;
            lineStart = i + 1;
        }
    }
    column = int(at - lineStart);
    return true;
}

} // namespace script
