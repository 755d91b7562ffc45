#pragma once
// SHA-256 (FIPS 180-4), streamed: Add bytes in any pieces, then Finish. The
// install log and the uninstall record carry each installed file's digest, so
// that an uninstall can tell a file the user changed from the one it wrote.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace installer {

class Sha256
{
public:
    Sha256();
    void Add(const void* data, size_t length);
    // The digest of everything added; the object starts over afterwards.
    std::array<uint8_t, 32> Finish();
    // The digest as 64 lower-case hex digits.
    std::string FinishHex();

    // The processor's SHA instructions are used when it has them; false
    // keeps to the portable rounds (for tests that compare the two).
    static void UseShaInstructions(bool use);
    static bool HasShaInstructions();

private:
    void Blocks(const uint8_t* data, size_t count);

    uint32_t m_state[8];
    uint8_t m_buffer[64];
    size_t m_buffered = 0;
    uint64_t m_length = 0;
};

// The hex digest of bytes.
std::string Sha256Hex(const void* data, size_t length);

} // namespace installer
