// Compiles script files, as `tessera check` would, and exits 0 when every one
// compiles. Used by the compile-speed benchmark; --list prints the code listing.

#include "script/compiler/Compiler.h"
#include "script/compiler/Error.h"

#include <cstdio>
#include <cstring>
#include <string>

// Arguments are handled in order, so "--list" turns on the listing only for the files named after
// it. "--help" or "--version" ends the run with 0 at once, even if earlier files were already
// compiled.
int main(int argc, char** argv)
{
    bool list = false;
    int files = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--help") == 0)
        {
            std::printf("usage: compile_file [--list] FILE...\n");
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0)
        {
            std::printf("compile_file 0.1\n");
            return 0;
        }
        if (std::strcmp(argv[i], "--list") == 0)
        {
            list = true;
            // From here on, every message line the compiler sends to the sink is printed to
            // standard output with a newline.
            script::SetMessageSink(
                [](std::string_view line) { std::printf("%.*s\n", int(line.size()), line.data()); });
            continue;
        }
        // Each file gets its own compiler, with echo off and the listing set from the flag as it
        // stands at this point.
        script::Compiler compiler;
        compiler.SetEcho(false);
        compiler.SetListing(list);
        auto program = compiler.CompileFile(argv[i]);
        // The first file that fails ends the run with 1, and the files after it are not compiled.
        if (!program)
        {
            std::fprintf(stderr, "%s: %s\n", argv[i], compiler.LastErrorText().c_str());
            return 1;
        }
        ++files;
    }
    // Exit 2 when no file was named, for example "compile_file --list" on its own.
    if (files == 0)
    {
        std::fprintf(stderr, "usage: compile_file [--list] FILE...\n");
        return 2;
    }
    return 0;
}
