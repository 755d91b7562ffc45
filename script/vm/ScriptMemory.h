#pragma once
// The script's own 32-bit address space.
//
// A script never sees a host address. Each area the program may touch sits at
// a fixed base whose top byte names it:
//
//   0x01000000  code area          (read only: the run never changes its code)
//   0x02000000  global data area   (globals and string constants)
//   0x03000000  main program's stack
//   0x1N000000  stack of script thread N (N = 1 .. 24)
//
// Everything else, address 0 included, is unmapped. Every load, store and copy
// is checked against the area it falls in; a bad access throws a VmFault that
// stops the run with a message naming the address, never touching host memory.
// Areas are 16 MiB apart, so running off the bottom of a stack can never land
// in a neighbouring area.

#include "script/vm/VmFault.h"

#include <cstdint>
#include <cstring>

namespace vm {

class ScriptMemory
{
public:
    static constexpr uint32_t kCodeBase = 0x01000000;
    static constexpr uint32_t kGlobalBase = 0x02000000;
    static constexpr uint32_t kMainStackBase = 0x03000000;
    static constexpr uint32_t kAreaSpan = 0x01000000;

    static constexpr uint32_t StackBase(int slot)
    {
        return slot == 0 ? kMainStackBase : 0x10000000u + uint32_t(slot) * kAreaSpan;
    }

    ScriptMemory();

    void MapCode(const uint8_t* host, uint32_t size);
    void MapGlobals(uint8_t* host, uint32_t size);
    // Slot 0 is the main program's stack.
    void MapStack(int slot, uint8_t* host, uint32_t size);
    void UnmapStack(int slot);

    // Host pointer for [addr, addr + len), or null when that range is not
    // wholly inside one mapped area (or not writable when write is set).
    uint8_t* Resolve(uint32_t addr, uint32_t len, bool write) const
    {
        const Area& a = m_areas[addr >> 24];
        uint32_t off = addr & (kAreaSpan - 1);
        if (uint64_t(off) + len > a.size || (write && !a.writable))
        {
            return nullptr;
        }
        return a.host + off;
    }

    // Bytes from addr to the end of the area it lies in (0 when unmapped).
    uint32_t Available(uint32_t addr) const
    {
        const Area& a = m_areas[addr >> 24];
        uint32_t off = addr & (kAreaSpan - 1);
        return off < a.size ? a.size - off : 0;
    }

    uint32_t Load32(uint32_t addr) const
    {
        const uint8_t* p = Resolve(addr, 4, false);
        if (!p)
        {
            Fault("reading", addr, 4);
        }
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }

    void Store32(uint32_t addr, uint32_t v)
    {
        uint8_t* p = Resolve(addr, 4, true);
        if (!p)
        {
            Fault("writing", addr, 4);
        }
        std::memcpy(p, &v, 4);
    }

    // Copies n bytes; both ranges are checked first. Overlapping ranges copy as
    // if through a temporary buffer.
    void copy(uint32_t dst, uint32_t src, uint32_t n);

    // True when [addr, addr + len) lies in the code or global data area.
    bool InProgramAreas(uint32_t addr, uint32_t len) const;
    // True when [addr, addr + len) lies in the given slot's stack.
    bool InStack(int slot, uint32_t addr, uint32_t len) const;

    // Stops the run with a message such as
    // "Memory fault: writing 4 bytes at 0x02fffffc outside the program's memory".
    [[noreturn]] void Fault(const char* what, uint32_t addr, uint32_t len) const;

private:
    struct Area
    {
        uint8_t* host = nullptr;
        uint32_t size = 0;
        bool writable = false;
    };
    Area m_areas[256];
};

} // namespace vm
