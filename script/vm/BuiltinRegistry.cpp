/*
 * Carries out the argument, pointer and result work of a built-in call, and keeps the table from
 * number to handler. Handlers read arguments by offset from sp. They read and write through script
 * pointers only after PointerOk places the bytes in the program's code or data areas or in the
 * calling thread's stack. Results go in r0, or as a String record just below the argument area.
 * Entries live in a hash map, and numbers -1 to -4096 are mirrored in a vector of pointers so that
 * find needs no hashing for them. Request executors and run-start hooks are kept beside the table.
 */
#include "script/vm/BuiltinRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vm {

float BuiltinCall::FloatArg(uint32_t offset) const
{
    uint32_t bits = memory.Load32(sp + offset);
    float f;
    // memcpy copies the word's bits into the float rather than converting the number.
    std::memcpy(&f, &bits, 4);
    return f;
}

std::string BuiltinCall::StringArg(uint32_t offset) const
{
    // Arguments passed by value are only resolved, not put through PointerOk.
    const uint8_t* p = memory.Resolve(sp + offset, kStringRecordSize, false);
    if (!p)
    {
        memory.Fault("reading", sp + offset, kStringRecordSize);
    }
    // The first byte is the record's length byte and is skipped. The text ends at the first NUL,
    // and at most 255 characters are read if there is none.
    const char* text = reinterpret_cast<const char*>(p + 1);
    return std::string(text, strnlen(text, kStringRecordSize - 1));
}

bool BuiltinCall::PointerOk(uint32_t address, uint32_t length) const
{
    // Another thread's stack fails the check, even for an address that resolves.
    return memory.InProgramAreas(address, length) || memory.InStack(threadNumber, address, length);
}

void BuiltinCall::PointerFault(const char* what, uint32_t address, uint32_t length) const
{
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "Memory fault: built-in %d %s %u bytes at 0x%08x, outside the program's code and data and "
                  "this thread's stack",
                  int(number), what, length, address);
    ThrowFault(buf);
}

bool BuiltinCall::TextAt(uint32_t address, std::string& out) const
{
    // The text, its NUL included, must lie inside the area the pointer is in.
    uint32_t avail = memory.Available(address);
    // Available gives the bytes from address to the end of its area. The whole rest of that area
    // is checked, not just the text.
    if (avail == 0 || !PointerOk(address, avail))
    {
        PointerFault("reading text of", address, avail == 0 ? 1 : avail);
    }
    const char* p = reinterpret_cast<const char*>(memory.Resolve(address, avail, false));
    size_t n = strnlen(p, avail);
    // With 5 bytes left, "abc" followed by a NUL gives n = 3. Five characters with no NUL give n =
    // 5, which ends the run.
    if (n == avail)
    {
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "Memory fault: built-in %d reading text at 0x%08x: no NUL before the end of its area "
                      "(%u bytes on)",
                      int(number), address, avail);
        ThrowFault(buf);
    }
    out.assign(p, n);
    return true;
}

bool BuiltinCall::StringAt(uint32_t address, std::string& out) const
{
    if (!PointerOk(address, kStringRecordSize))
    {
        PointerFault("reading", address, kStringRecordSize);
    }
    const char* p = reinterpret_cast<const char*>(memory.Resolve(address, kStringRecordSize, false)) + 1;
    out.assign(p, strnlen(p, kStringRecordSize - 1));
    return true;
}

namespace {

void FillRecord(uint8_t* rec, std::string_view text)
{
    // With 300 characters, the length byte becomes 254 and the NUL lands at byte 255, the record's
    // last byte.
    size_t n = std::min<size_t>(text.size(), kStringMaxLength);
    rec[0] = uint8_t(n);
    std::memcpy(rec + 1, text.data(), n);
    rec[1 + n] = 0;
}

} // namespace

bool BuiltinCall::StoreStringAt(uint32_t address, std::string_view text)
{
    if (!PointerOk(address, kStringRecordSize))
    {
        PointerFault("writing", address, kStringRecordSize);
    }
    uint8_t* rec = memory.Resolve(address, kStringRecordSize, true);
    if (!rec)
    {
        // The code area passes the check but is never written.
        memory.Fault("writing", address, kStringRecordSize);
    }
    FillRecord(rec, text);
    return true;
}

bool BuiltinCall::StoreWordAt(uint32_t address, uint32_t value)
{
    if (!PointerOk(address, 4))
    {
        PointerFault("writing", address, 4);
    }
    uint8_t* p = memory.Resolve(address, 4, true);
    if (!p)
    {
        memory.Fault("writing", address, 4);
    }
    std::memcpy(p, &value, 4);
    return true;
}

void BuiltinCall::ReturnFloat(float value)
{
    std::memcpy(&r0, &value, 4);
}

void BuiltinCall::ReturnString(std::string_view text)
{
    // The record goes just below sp. A place outside this thread's stack, or one that will not
    // resolve for writing, is a memory fault.
    uint32_t at = sp - kStringRecordSize;
    uint8_t* rec = memory.Resolve(at, kStringRecordSize, true);
    if (!rec || !memory.InStack(threadNumber, at, kStringRecordSize))
    {
        memory.Fault("writing", at, kStringRecordSize);
    }
    FillRecord(rec, text);
    r0 = at;
}

void BuiltinCall::PostRequest(int command, int32_t value)
{
    // A second request in the same call overwrites the first.
    slot.request.command = command;
    slot.request.value = value;
}

void BuiltinRegistry::Add(int32_t number, const char* name, uint32_t argBytes, BuiltinHandler handler)
{
    // operator[] reuses the node of a number already registered, so a replaced entry keeps its
    // address.
    Entry& entry = m_entries[number];
    entry = Entry{name, argBytes, std::move(handler)};
    if (number < 0 && number >= -kDirectNumbers)
        m_direct[size_t(-number)] = &entry; // map nodes never move
}

const BuiltinRegistry::Entry* BuiltinRegistry::find(int32_t number) const
{
    // Index 0 of m_direct is never used: -1 lands at index 1 and -4096 at the last index. An
    // unregistered number in this range gives nullptr without the map being consulted.
    if (number < 0 && number >= -kDirectNumbers)
        return m_direct[size_t(-number)];
    auto it = m_entries.find(number);
    return it == m_entries.end() ? nullptr : &it->second;
}

bool BuiltinRegistry::IsReservedNumber(int32_t number)
{
    // Both ranges include their ends: -800 and -810 are reserved, -811 is not.
    return (number <= -800 && number >= -810) || (number <= -3000 && number >= -3136);
}

void BuiltinRegistry::SetRequestExecutor(int command, RequestExecutor executor)
{
    m_executors[command] = std::move(executor);
}

const RequestExecutor* BuiltinRegistry::ExecutorFor(int command) const
{
    auto it = m_executors.find(command);
    return it == m_executors.end() ? nullptr : &it->second;
}

void BuiltinRegistry::RunStartHooks() const
{
    for (const auto& hook : m_runStart)
    {
        hook();
    }
}

void RegisterAllBuiltins(BuiltinRegistry& registry)
{
    // A group that registers a number already present replaces the earlier handler, so the order
    // of these calls decides which handler is kept.
    RegisterCoreBuiltins(registry);
    RegisterSystemBuiltins(registry);
    RegisterMathBuiltins(registry);
    RegisterWebBuiltins(registry);
}

} // namespace vm
