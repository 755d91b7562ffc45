#pragma once
// A C stdio file that closes itself when it goes out of scope.

#include <cstdio>
#include <memory>

namespace platform {

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

} // namespace platform
