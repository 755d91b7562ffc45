#pragma once
// JPEG pictures for the picture tests, made and decoded with libjpeg directly.

#include <cstdint>
#include <vector>

namespace installer_test {

// A picture of width x height with a pattern of colours, at quality.
std::vector<uint8_t> EncodeJpeg(int width, int height, int quality);

struct Decoded
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // top row first, three bytes a pixel
};
Decoded DecodeJpeg(const std::vector<uint8_t>& jpeg);

} // namespace installer_test

namespace installer_test {

// A picture of one colour.
std::vector<uint8_t> EncodeSolidJpeg(int width, int height, int red, int green, int blue);

} // namespace installer_test
