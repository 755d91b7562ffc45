#pragma once
// Helpers for the compiler tests: compile a script text and read back the code
// it produced, one normalized listing line per instruction ("movr 0, 05h").

#include "script/compiler/Compiler.h"
#include "script/compiler/Error.h"
#include "script/compiler/ProgramImage.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace cctest {

struct Result
{
    std::unique_ptr<script::Program> program;
    int error = 0;
    std::string errorText;
    std::string freeText;

    bool Ok() const { return program != nullptr; }
};

inline Result Compile(const std::string& source)
{
    script::Compiler c;
    c.SetEcho(false);
    Result r;
    r.program = c.CompileText(source);
    r.error = c.LastError();
    r.errorText = c.LastErrorText();
    r.freeText = script::FreeTextMessage();
    return r;
}

// The instructions between two code offsets, as "name op, op" lines.
inline std::vector<std::string> Listing(const script::Program& p, uint32_t from, uint32_t to)
{
    std::vector<std::string> out;
    std::istringstream in(script::ListCode(p.Image(), from, to));
    std::string line;
    while (std::getline(in, line))
    {
        // "%06x  name    ops" -> "name ops"
        std::string body = line.size() > 8 ? line.substr(8) : line;
        std::string norm;
        bool space = false;
        for (char c : body)
        {
            if (c == ' ')
            {
                space = true;
                continue;
            }
            if (space && !norm.empty() && norm.back() != ',')
            {
                norm += ' ';
            }
            else if (space && !norm.empty())
            {
                norm += ' ';
            }
            space = false;
            norm += c;
        }
        out.push_back(norm);
    }
    return out;
}

// The main block's code (entry offset to the end).
inline std::vector<std::string> MainListing(const script::Program& p)
{
    return Listing(p, p.Image().EntryOffset(), p.Image().CodeLength());
}

inline std::string Joined(const std::vector<std::string>& lines)
{
    std::string s;
    for (const auto& l : lines)
    {
        s += l;
        s += '\n';
    }
    return s;
}

} // namespace cctest
