#pragma once
// The block cipher of the package's tables and data entries: a word step
// (XOR with a countdown, byte swaps, rotations, word masks) and a byte step
// (XOR mask, minus the noise table), both driven by base tables adjusted by
// a 32-bit key. Table positions start at 0 for every call.

#include <cstddef>
#include <cstdint>

namespace package {

// Data entries are enciphered in blocks of this size counted from the
// entry's first byte, each with its own key.
inline constexpr size_t kEntryBlockSize = 4096;

void BlockDecipher(uint8_t* data, size_t length, uint32_t key);
void BlockEncipher(uint8_t* data, size_t length, uint32_t key);
// Deciphers length bytes from in into out (the same or not overlapping).
void BlockDecipherInto(uint8_t* out, const uint8_t* in, size_t length, uint32_t key);

// The key of block number block of the entry at position:
// DeriveKey((position + 4,096 * block) XOR kBlockMask).
uint32_t EntryBlockKey(uint32_t position, uint64_t block);

// Deciphers (enciphers) length bytes of the entry at position that begin
// offset bytes into the entry. offset must be a multiple of kEntryBlockSize,
// so that a whole entry can be handled in one call or streamed in pieces.
void DecipherEntry(uint8_t* data, size_t length, uint32_t position, uint64_t offset);
void EncipherEntry(uint8_t* data, size_t length, uint32_t position, uint64_t offset);
// DecipherEntry from in into out, without a copy first.
void DecipherEntryInto(uint8_t* out, const uint8_t* in, size_t length, uint32_t position, uint64_t offset);
// DecipherEntryInto that also adds every byte of in (as stored) to sum, as
// ByteSum does: the package's checksum summed on the way, in the same pass.
void DecipherEntryIntoSummed(uint8_t* out, const uint8_t* in, size_t length, uint32_t position,
                             uint64_t offset, uint32_t& sum);

} // namespace package
