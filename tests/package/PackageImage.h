#pragma once
// Test and fuzzing helpers that open a package's enciphered header and
// tables for editing and close them again, so that fixtures can carry any
// field value (hostile counts, offsets outside the tables) behind a valid
// checksum.

#include <cstdint>
#include <string>
#include <vector>

namespace package_test {

// Sets bytes 0..3 to the checksum of the rest.
void FixChecksum(std::vector<uint8_t>& bytes);

// Deciphers the header and the three tables in place (as far as they lie
// inside the bytes), using the counts the header holds.
void DecipherTables(std::vector<uint8_t>& bytes);

// The inverse: enciphers header and tables by the counts in the plain
// header, then fixes the checksum.
void EncipherTables(std::vector<uint8_t>& bytes);

std::vector<uint8_t> ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteWholeFile(const std::string& path, const std::string& text);

} // namespace package_test
