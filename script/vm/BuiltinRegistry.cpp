#include "script/vm/BuiltinRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vm {

float BuiltinCall::floatArg(uint32_t offset) const
{
    uint32_t bits = memory.load32(sp + offset);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

std::string BuiltinCall::stringArg(uint32_t offset) const
{
    const uint8_t* p = memory.resolve(sp + offset, kStringRecordSize, false);
    if (!p)
    {
        memory.fault("reading", sp + offset, kStringRecordSize);
    }
    const char* text = reinterpret_cast<const char*>(p + 1);
    return std::string(text, strnlen(text, kStringRecordSize - 1));
}

bool BuiltinCall::pointerOk(uint32_t address, uint32_t length) const
{
    return memory.inProgramAreas(address, length) || memory.inStack(threadNumber, address, length);
}

void BuiltinCall::PointerFault(const char* what, uint32_t address, uint32_t length) const
{
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "Memory fault: built-in %d %s %u bytes at 0x%08x, outside the program's code and data and "
                  "this thread's stack",
                  int(number), what, length, address);
    throwFault(buf);
}

bool BuiltinCall::textAt(uint32_t address, std::string& out) const
{
    // The text, its NUL included, must lie inside the area the pointer is in.
    uint32_t avail = memory.available(address);
    if (avail == 0 || !pointerOk(address, avail))
    {
        PointerFault("reading text of", address, avail == 0 ? 1 : avail);
    }
    const char* p = reinterpret_cast<const char*>(memory.resolve(address, avail, false));
    size_t n = strnlen(p, avail);
    if (n == avail)
    {
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "Memory fault: built-in %d reading text at 0x%08x: no NUL before the end of its area "
                      "(%u bytes on)",
                      int(number), address, avail);
        throwFault(buf);
    }
    out.assign(p, n);
    return true;
}

bool BuiltinCall::stringAt(uint32_t address, std::string& out) const
{
    if (!pointerOk(address, kStringRecordSize))
    {
        PointerFault("reading", address, kStringRecordSize);
    }
    const char* p = reinterpret_cast<const char*>(memory.resolve(address, kStringRecordSize, false)) + 1;
    out.assign(p, strnlen(p, kStringRecordSize - 1));
    return true;
}

namespace {

void fillRecord(uint8_t* rec, std::string_view text)
{
    size_t n = std::min<size_t>(text.size(), kStringMaxLength);
    rec[0] = uint8_t(n);
    std::memcpy(rec + 1, text.data(), n);
    rec[1 + n] = 0;
}

} // namespace

bool BuiltinCall::storeStringAt(uint32_t address, std::string_view text)
{
    if (!pointerOk(address, kStringRecordSize))
    {
        PointerFault("writing", address, kStringRecordSize);
    }
    uint8_t* rec = memory.resolve(address, kStringRecordSize, true);
    if (!rec)
    {
        // The code area passes the check but is never written.
        memory.fault("writing", address, kStringRecordSize);
    }
    fillRecord(rec, text);
    return true;
}

bool BuiltinCall::storeWordAt(uint32_t address, uint32_t value)
{
    if (!pointerOk(address, 4))
    {
        PointerFault("writing", address, 4);
    }
    uint8_t* p = memory.resolve(address, 4, true);
    if (!p)
    {
        memory.fault("writing", address, 4);
    }
    std::memcpy(p, &value, 4);
    return true;
}

void BuiltinCall::returnFloat(float value)
{
    std::memcpy(&r0, &value, 4);
}

void BuiltinCall::returnString(std::string_view text)
{
    uint32_t at = sp - kStringRecordSize;
    uint8_t* rec = memory.resolve(at, kStringRecordSize, true);
    if (!rec || !memory.inStack(threadNumber, at, kStringRecordSize))
    {
        memory.fault("writing", at, kStringRecordSize);
    }
    fillRecord(rec, text);
    r0 = at;
}

void BuiltinCall::postRequest(int command, int32_t value)
{
    slot.request.command = command;
    slot.request.value = value;
}

void BuiltinRegistry::add(int32_t number, const char* name, uint32_t argBytes, BuiltinHandler handler)
{
    m_entries[number] = Entry{name, argBytes, std::move(handler)};
}

const BuiltinRegistry::Entry* BuiltinRegistry::find(int32_t number) const
{
    auto it = m_entries.find(number);
    return it == m_entries.end() ? nullptr : &it->second;
}

bool BuiltinRegistry::isReservedNumber(int32_t number)
{
    return (number <= -800 && number >= -810) || (number <= -3000 && number >= -3136);
}

void BuiltinRegistry::setRequestExecutor(int command, RequestExecutor executor)
{
    m_executors[command] = std::move(executor);
}

const RequestExecutor* BuiltinRegistry::requestExecutor(int command) const
{
    auto it = m_executors.find(command);
    return it == m_executors.end() ? nullptr : &it->second;
}

void BuiltinRegistry::runStartHooks() const
{
    for (const auto& hook : m_runStart)
    {
        hook();
    }
}

void registerAllBuiltins(BuiltinRegistry& registry)
{
    registerCoreBuiltins(registry);
    registerSystemBuiltins(registry);
    registerMathBuiltins(registry);
    registerWebBuiltins(registry);
}

} // namespace vm
