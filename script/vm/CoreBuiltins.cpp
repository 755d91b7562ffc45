// Built-ins -1 .. -24: memory copy, text output, and the String joins that the
// compiler's operator overloads call. Arguments are pushed left to right, so
// the last one is at offset 0 (see BuiltinRegistry.h).
#include "script/vm/BuiltinRegistry.h"
#include "script/vm/TextFormat.h"

#include "script/compiler/Error.h"

#include <cstdio>

namespace vm {

namespace {

constexpr uint32_t W = 4;                 // a word argument
constexpr uint32_t S = kStringRecordSize; // a String passed by value

void writeText(BuiltinCall& c, std::string_view text)
{
    if (c.host.text)
    {
        c.host.text(text);
    }
    c.host.outputLines++;
}

// Joins two pieces into a String result; a zero-ended text whose pointer
// fails the check stops the run (BuiltinCall::textAt).
template <typename Left, typename Right>
void join(BuiltinCall& c, Left left, Right right)
{
    std::string a, b;
    if (!left(a) || !right(b))
    {
        return;
    }
    c.returnString(a + b);
}

} // namespace

void registerCoreBuiltins(BuiltinRegistry& r)
{
    r.add(-1, "MemCopy", 3 * W,
          [](BuiltinCall& c) { c.memory.copy(c.wordArg(8), c.wordArg(4), c.wordArg(0)); });
    r.add(-2, "Write", S, [](BuiltinCall& c) { writeText(c, c.stringArg(0)); });
    r.add(-3, "(message)", W, [](BuiltinCall& c) {
        std::string text;
        if (c.textAt(c.wordArg(0), text))
        {
            script::SendEngineMessage(text);
        }
    });
    r.add(-4, "WriteInt", W, [](BuiltinCall&) {});
    r.add(-5, "ConvertChartoString", 2 * W, [](BuiltinCall& c) {
        std::string text;
        uint32_t target = c.wordArg(4);
        if (c.textAt(c.wordArg(0), text) && c.storeStringAt(target, text))
        {
            c.r0 = target;
        }
    });
    r.add(-6, "ReturnCharasString", W, [](BuiltinCall& c) {
        std::string text;
        if (c.textAt(c.wordArg(0), text))
        {
            c.returnString(text);
        }
    });
    r.add(-7, "AddCharPtrandInt", 2 * W, [](BuiltinCall& c) {
        join(
            c, [&](std::string& s) { return c.textAt(c.wordArg(4), s); },
            [&](std::string& s) {
                s = formatInt(c.intArg(0));
                return true;
            });
    });
    r.add(-8, "AddStringandChar", S + W, [](BuiltinCall& c) {
        join(
            c,
            [&](std::string& s) {
                s = c.stringArg(4);
                return true;
            },
            [&](std::string& s) { return c.textAt(c.wordArg(0), s); });
    });
    r.add(-9, "AddStringandInt", S + W,
          [](BuiltinCall& c) { c.returnString(c.stringArg(4) + formatInt(c.intArg(0))); });
    r.add(-10, "AddCharandString", W + S, [](BuiltinCall& c) {
        join(
            c, [&](std::string& s) { return c.textAt(c.wordArg(S), s); },
            [&](std::string& s) {
                s = c.stringArg(0);
                return true;
            });
    });
    r.add(-11, "AddStringtoString", 2 * S,
          [](BuiltinCall& c) { c.returnString(c.stringArg(S) + c.stringArg(0)); });
    r.add(-12, "StopScript", 0, [](BuiltinCall& c) {
        script::SendEngineMessage("Script Halted.\n");
        c.slot.textBuilder = "Script Halted.";
        c.status = BuiltinStatus::EndThread;
    });
    r.add(-13, "Writeln", S, [](BuiltinCall& c) { writeText(c, c.stringArg(0) + "\n"); });
    r.add(-14, "Writeln", 0, [](BuiltinCall& c) {
        // With no window open the line break goes where Write's text goes.
        if (c.host.text)
        {
            c.host.text("\n");
        }
    });
    r.add(-15, "AddCharpandCharp", 2 * W, [](BuiltinCall& c) {
        join(
            c, [&](std::string& s) { return c.textAt(c.wordArg(4), s); },
            [&](std::string& s) { return c.textAt(c.wordArg(0), s); });
    });
    r.add(-16, "ReturnIntasString", W, [](BuiltinCall& c) { c.returnString(formatInt(c.intArg(0))); });
    r.add(-17, "ConvertStringtoInt", W + S, [](BuiltinCall& c) {
        int32_t value = 0;
        if (!readIntegerLiteral(c.stringArg(0), value))
        {
            value = 0;
        }
        if (c.storeWordAt(c.wordArg(S), uint32_t(value)))
        {
            c.returnInt(value);
        }
    });
    r.add(-18, "AddIntandCharp", 2 * W, [](BuiltinCall& c) {
        join(
            c,
            [&](std::string& s) {
                s = formatInt(c.intArg(4));
                return true;
            },
            [&](std::string& s) { return c.textAt(c.wordArg(0), s); });
    });
    r.add(-19, "AddIntandString", W + S,
          [](BuiltinCall& c) { c.returnString(formatInt(c.intArg(S)) + c.stringArg(0)); });
    r.add(-20, "ReturnlitCharasString", W, [](BuiltinCall& c) {
        char ch = char(c.wordArg(0) & 0xFF);
        // "%c" of NUL gives an empty text.
        c.returnString(ch ? std::string(1, ch) : std::string());
    });
    r.add(-21, "AddFloatandString", W + S,
          [](BuiltinCall& c) { c.returnString(formatFloat(c.floatArg(S)) + c.stringArg(0)); });
    r.add(-22, "AddFloatandCharp", 2 * W, [](BuiltinCall& c) {
        join(
            c,
            [&](std::string& s) {
                s = formatFloat(c.floatArg(4));
                return true;
            },
            [&](std::string& s) { return c.textAt(c.wordArg(0), s); });
    });
    r.add(-23, "AddStringandFloat", S + W,
          [](BuiltinCall& c) { c.returnString(c.stringArg(4) + formatFloat(c.floatArg(0))); });
    r.add(-24, "AddCharPtrandFloat", 2 * W, [](BuiltinCall& c) {
        join(
            c, [&](std::string& s) { return c.textAt(c.wordArg(4), s); },
            [&](std::string& s) {
                s = formatFloat(c.floatArg(0));
                return true;
            });
    });
}

} // namespace vm
