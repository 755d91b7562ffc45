/*
 * Maps host buffers into the script's 32-bit address space and checks accesses against it. The top
 * byte of an address picks one of 256 area slots, and the low 24 bits are the offset into that
 * area's buffer. The run fills the code, global and stack slots through MapCode, MapGlobals and
 * MapStack. Each access goes through Resolve, and a failed check reaches Fault, which builds the
 * message and throws a VmFault.
 */
#include "script/vm/ScriptMemory.h"

#include <cstdio>
#include <vector>

namespace vm {

void ThrowFault(std::string message)
{
    throw VmFault{std::move(message)};
}

ScriptMemory::ScriptMemory() = default;

// The code area is stored with writable false, so Resolve refuses every write into it.
void ScriptMemory::MapCode(const uint8_t* host, uint32_t size)
{
    // The code is only ever read through this mapping.
    m_areas[kCodeBase >> 24] = Area{const_cast<uint8_t*>(host), size, false};
}

void ScriptMemory::MapGlobals(uint8_t* host, uint32_t size)
{
    m_areas[kGlobalBase >> 24] = Area{host, size, true};
}

void ScriptMemory::MapStack(int slot, uint8_t* host, uint32_t size)
{
    m_areas[StackBase(slot) >> 24] = Area{host, size, true};
}

void ScriptMemory::UnmapStack(int slot)
{
    m_areas[StackBase(slot) >> 24] = Area{};
}

void ScriptMemory::copy(uint32_t dst, uint32_t src, uint32_t n)
{
    if (n == 0)
    {
        return;
    }
    // The source is checked before the destination, so when both ranges are bad the message names
    // the source.
    const uint8_t* s = Resolve(src, n, false);
    if (!s)
    {
        Fault("copying from", src, n);
    }
    uint8_t* d = Resolve(dst, n, true);
    if (!d)
    {
        Fault("copying to", dst, n);
    }
    // Both ranges have been checked by now; memmove keeps overlapping ranges correct.
    std::memmove(d, s, n);
}

bool ScriptMemory::InProgramAreas(uint32_t addr, uint32_t len) const
{
    uint32_t top = addr >> 24;
    return (top == (kCodeBase >> 24) || top == (kGlobalBase >> 24)) && Resolve(addr, len, false) != nullptr;
}

bool ScriptMemory::InStack(int slot, uint32_t addr, uint32_t len) const
{
    return (addr >> 24) == (StackBase(slot) >> 24) && Resolve(addr, len, false) != nullptr;
}

void ScriptMemory::Fault(const char* what, uint32_t addr, uint32_t len) const
{
    char buf[160];
    uint32_t top = addr >> 24;
    // Compares against the area one above the address, because a stack that runs off its base
    // lands at the top of the area below it.
    const Area& below = m_areas[(top + 1) & 0xFF];
    // Areas 0x11 to 0x28 are the stacks of thread slots 1 to 24 (0x10 + slot).
    bool stackArea = (top + 1 == (kMainStackBase >> 24)) || (top + 1 >= 0x11 && top + 1 <= 0x28);
    // Example: the address 0x02fffffc lies 4 bytes under the main stack base 0x03000000. Its
    // offset 0xfffffc is within the last 64 KiB of its area, so it counts as a stack overflow when
    // the main stack is mapped.
    if (stackArea && below.size != 0 && (addr & (kAreaSpan - 1)) >= kAreaSpan - 0x10000)
    {
        // Just below a stack: the stack ran out.
        std::snprintf(buf, sizeof buf, "Stack overflow: %s %u bytes at 0x%08x", what, len, addr);
    }
    else if (top == (kCodeBase >> 24) && m_areas[top].size != 0 && Resolve(addr, len, false))
    {
        std::snprintf(buf, sizeof buf, "Memory fault: %s %u bytes at 0x%08x in the read-only code area", what,
                      len, addr);
    }
    else
    {
        std::snprintf(buf, sizeof buf, "Memory fault: %s %u bytes at 0x%08x outside the program's memory",
                      what, len, addr);
    }
    ThrowFault(buf);
}

} // namespace vm
