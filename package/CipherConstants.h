#pragma once
// Every fixed value of the package ciphers, in one place. The packer
// (tools/vozpack) and the reader share this header: changing any value here
// makes every existing package unreadable.

#include <cstdint>

namespace package {

// --- String cipher (scrambled strings) --------------------------------------

// Byte XOR mask.
inline constexpr uint8_t kStringTableA[11] = {0x5C, 0xE1, 0x37, 0x8A, 0x13, 0xF6,
                                              0x49, 0xB2, 0x6D, 0x0F, 0xC4};
// Second rotation counts (low 4 bits used).
inline constexpr uint8_t kStringTableB[11] = {0x27, 0x9B, 0x04, 0x6E, 0xD3, 0x18,
                                              0x85, 0x4A, 0xF1, 0x3C, 0x69};
// First rotation counts (low 4 bits used; the first five take part).
inline constexpr uint8_t kStringTableR[18] = {0xA3, 0x1D, 0x76, 0xC8, 0x52, 0xEB, 0x34, 0x9F, 0x60,
                                              0x0B, 0xD7, 0x45, 0xB9, 0x2E, 0x83, 0x7C, 0x11, 0xF4};
// Word XOR masks (the first five take part).
inline constexpr uint16_t kStringTableW[9] = {0x3B7D, 0xC519, 0x8E62, 0x14F0, 0x6AD3,
                                              0xF28C, 0x0957, 0xB4AE, 0x5D31};

// The 16-bit key of the setup program's own scrambled strings.
inline constexpr uint16_t kStringKey = 0x4B1E;

// --- Block cipher (package tables and data entries) --------------------------

inline constexpr uint8_t kBlockTableA[11] = {0x91, 0x2F, 0xD8, 0x64, 0x0A, 0xBE,
                                             0x73, 0xC5, 0x1C, 0xE9, 0x56};
inline constexpr uint8_t kBlockTableB[11] = {0x4D, 0xA0, 0x17, 0xF9, 0x62, 0x3E,
                                             0xCB, 0x05, 0x88, 0x71, 0xDA};
inline constexpr uint8_t kBlockTableR[18] = {0x6B, 0xF3, 0x28, 0x9D, 0x44, 0xB1, 0x0E, 0x7A, 0xE5,
                                             0x39, 0xC2, 0x57, 0x8F, 0x13, 0xAC, 0x60, 0xD6, 0x2B};
inline constexpr uint16_t kBlockTableW[9] = {0xA52E, 0x1B97, 0x7C40, 0xE3D5, 0x4F18,
                                             0x96BB, 0x2D63, 0xC80A, 0x5EF7};

// Seed of the noise table that the block cipher subtracts.
inline constexpr uint32_t kNoiseSeed = 0x2C6E91B5u;

// Seeds of the keys of the package's header and tables.
inline constexpr uint32_t kHeaderSeed = 0x7D3A0E59u;
inline constexpr uint32_t kDirectorySeedConstant = 0x1F8B4C27u;   // + directory count
inline constexpr uint32_t kKeyTableSeedConstant = 0x63E5D902u;    // + key count
inline constexpr uint32_t kStringTableSeedConstant = 0x0A7C31E8u; // subtracted from the size

// XORed into the seed of every data block's key.
inline constexpr uint32_t kBlockMask = 0x5A93C61Du;

// XORed into the byte sum to give the package's stored checksum.
inline constexpr uint32_t kChecksumMask = 0x50475258u;

} // namespace package
