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

void WriteText(BuiltinCall& c, std::string_view text)
{
    // With no text sink the text is dropped, but the line still counts toward the redraw.
    if (c.host.text)
    {
        c.host.text(text);
    }
    c.host.outputLines++;
}

// Joins two pieces into a String result; a zero-ended text whose pointer
// fails the check stops the run (BuiltinCall::TextAt).
template <typename Left, typename Right>
void Join(BuiltinCall& c, Left left, Right right)
{
    std::string a, b;
    // The left piece is read before the right. If either reader answers false, no result is made
    // and R0 keeps the caller's value.
    if (!left(a) || !right(b))
    {
        return;
    }
    // ReturnString cuts the joined text to 254 characters.
    c.ReturnString(a + b);
}

} // namespace

void RegisterCoreBuiltins(BuiltinRegistry& r)
{
    // The first argument is at offset 8 and the third at 0; copy receives the three words in
    // argument order.
    r.Add(-1, "MemCopy", 3 * W,
          [](BuiltinCall& c) { c.memory.copy(c.WordArg(8), c.WordArg(4), c.WordArg(0)); });
    r.Add(-2, "Write", S, [](BuiltinCall& c) { WriteText(c, c.StringArg(0)); });
    r.Add(-3, "(message)", W, [](BuiltinCall& c) {
        std::string text;
        if (c.TextAt(c.WordArg(0), text))
        {
            script::SendEngineMessage(text);
        }
    });
    r.Add(-4, "WriteInt", W, [](BuiltinCall&) {});
    // The @String target is the first argument, at 4, and the char pointer is at 0. R0 becomes the
    // target address only after the store.
    r.Add(-5, "ConvertChartoString", 2 * W, [](BuiltinCall& c) {
        std::string text;
        uint32_t target = c.WordArg(4);
        if (c.TextAt(c.WordArg(0), text) && c.StoreStringAt(target, text))
        {
            c.r0 = target;
        }
    });
    r.Add(-6, "ReturnCharasString", W, [](BuiltinCall& c) {
        std::string text;
        if (c.TextAt(c.WordArg(0), text))
        {
            c.ReturnString(text);
        }
    });
    r.Add(-7, "AddCharPtrandInt", 2 * W, [](BuiltinCall& c) {
        Join(
            c, [&](std::string& s) { return c.TextAt(c.WordArg(4), s); },
            [&](std::string& s) {
                s = FormatInt(c.IntArg(0));
                return true;
            });
    });
    r.Add(-8, "AddStringandChar", S + W, [](BuiltinCall& c) {
        Join(
            c,
            [&](std::string& s) {
                // The String record comes first, at offset 4 and 256 bytes long, and the char
                // pointer last, at 0, so the argument area is S + W bytes.
                s = c.StringArg(4);
                return true;
            },
            [&](std::string& s) { return c.TextAt(c.WordArg(0), s); });
    });
    r.Add(-9, "AddStringandInt", S + W,
          [](BuiltinCall& c) { c.ReturnString(c.StringArg(4) + FormatInt(c.IntArg(0))); });
    r.Add(-10, "AddCharandString", W + S, [](BuiltinCall& c) {
        // With the String last, its record fills offsets 0 to 255, which puts the char pointer at
        // S.
        Join(
            c, [&](std::string& s) { return c.TextAt(c.WordArg(S), s); },
            [&](std::string& s) {
                s = c.StringArg(0);
                return true;
            });
    });
    r.Add(-11, "AddStringtoString", 2 * S,
          [](BuiltinCall& c) { c.ReturnString(c.StringArg(S) + c.StringArg(0)); });
    r.Add(-12, "StopScript", 0, [](BuiltinCall& c) {
        script::SendEngineMessage("Script Halted.\n");
        // The message is left in the slot's textBuilder. EndThread abandons the run at once.
        c.slot.textBuilder = "Script Halted.";
        c.status = BuiltinStatus::EndThread;
    });
    r.Add(-13, "Writeln", S, [](BuiltinCall& c) { WriteText(c, c.StringArg(0) + "\n"); });
    r.Add(-14, "Writeln", 0, [](BuiltinCall& c) {
        // With no window open the line break goes where Write's text goes.
        if (c.host.text)
        {
            c.host.text("\n");
        }
    });
    r.Add(-15, "AddCharpandCharp", 2 * W, [](BuiltinCall& c) {
        Join(
            c, [&](std::string& s) { return c.TextAt(c.WordArg(4), s); },
            [&](std::string& s) { return c.TextAt(c.WordArg(0), s); });
    });
    r.Add(-16, "ReturnIntasString", W, [](BuiltinCall& c) { c.ReturnString(FormatInt(c.IntArg(0))); });
    r.Add(-17, "ConvertStringtoInt", W + S, [](BuiltinCall& c) {
        int32_t value = 0;
        // A text that is not an integer literal gives 0, which is both stored and returned.
        if (!ReadIntegerLiteral(c.StringArg(0), value))
        {
            value = 0;
        }
        // The @Integer target is the first argument, at offset S, past the String record at 0.
        if (c.StoreWordAt(c.WordArg(S), uint32_t(value)))
        {
            c.ReturnInt(value);
        }
    });
    r.Add(-18, "AddIntandCharp", 2 * W, [](BuiltinCall& c) {
        Join(
            c,
            [&](std::string& s) {
                s = FormatInt(c.IntArg(4));
                return true;
            },
            [&](std::string& s) { return c.TextAt(c.WordArg(0), s); });
    });
    r.Add(-19, "AddIntandString", W + S,
          [](BuiltinCall& c) { c.ReturnString(FormatInt(c.IntArg(S)) + c.StringArg(0)); });
    r.Add(-20, "ReturnlitCharasString", W, [](BuiltinCall& c) {
        // Only the low byte counts: the word 0x00000141 gives 0x41, one character.
        char ch = char(c.WordArg(0) & 0xFF);
        // "%c" of NUL gives an empty text.
        c.ReturnString(ch ? std::string(1, ch) : std::string());
    });
    r.Add(-21, "AddFloatandString", W + S,
          [](BuiltinCall& c) { c.ReturnString(FormatFloat(c.FloatArg(S)) + c.StringArg(0)); });
    r.Add(-22, "AddFloatandCharp", 2 * W, [](BuiltinCall& c) {
        Join(
            c,
            [&](std::string& s) {
                s = FormatFloat(c.FloatArg(4));
                return true;
            },
            [&](std::string& s) { return c.TextAt(c.WordArg(0), s); });
    });
    r.Add(-23, "AddStringandFloat", S + W,
          [](BuiltinCall& c) { c.ReturnString(c.StringArg(4) + FormatFloat(c.FloatArg(0))); });
    r.Add(-24, "AddCharPtrandFloat", 2 * W, [](BuiltinCall& c) {
        Join(
            c, [&](std::string& s) { return c.TextAt(c.WordArg(4), s); },
            [&](std::string& s) {
                s = FormatFloat(c.FloatArg(0));
                return true;
            });
    });
}

} // namespace vm
