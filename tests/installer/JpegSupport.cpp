/*
 * Makes JPEG bytes in memory with libjpeg, either a colour pattern mixed with pseudo-random noise
 * or one solid colour, and decodes JPEG bytes back into packed RGB rows. The noise seed is fixed
 * for each call, so equal arguments give equal pictures.
 */
#include "tests/installer/JpegSupport.h"

#include <cstdio>
#include <cstdlib>

extern "C" {
#include <jpeglib.h>
}

namespace installer_test {

namespace {

// A solid value at or above zero is a packed 0xRRGGBB colour, and -1 selects the pattern; red 10,
// green 20, blue 30 packs to 0x0A141E, and each channel keeps the low byte of its shift.
std::vector<uint8_t> Encode(int width, int height, int quality, int solid)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // libjpeg allocates out while compressing and sets outSize at finish; the bytes are copied
    // into the vector and the buffer released with free.
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Defaults are set after the colour space because jpeg_set_defaults reads it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(width) * 3);
    uint32_t noise = 12345;
    while (cinfo.next_scanline < cinfo.image_height)
    {
        int y = int(cinfo.next_scanline);
        for (int x = 0; x < width; ++x)
        {
            noise = noise * 1103515245u + 12345u;
            // Pattern channels wrap modulo 256 through the uint8_t cast.
            row[size_t(x) * 3] = uint8_t(solid >= 0 ? solid >> 16 : x * 7 + y * 3);
            row[size_t(x) * 3 + 1] = uint8_t(solid >= 0 ? solid >> 8 : y * 11 + int(noise >> 28));
            row[size_t(x) * 3 + 2] = uint8_t(solid >= 0 ? solid : (x ^ y) * 5 + int(noise >> 20));
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> bytes(out, out + outSize);
    std::free(out);
    return bytes;
}

} // namespace

std::vector<uint8_t> EncodeJpeg(int width, int height, int quality)
{
    return Encode(width, height, quality, -1);
}

std::vector<uint8_t> EncodeSolidJpeg(int width, int height, int red, int green, int blue)
{
    return Encode(width, height, 95, (red << 16) | (green << 8) | blue);
}

Decoded DecodeJpeg(const std::vector<uint8_t>& jpeg)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    // RGB output is requested before decompression starts, so each scanline is three bytes a
    // pixel, written straight at its row offset.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    Decoded d;
    d.width = int(cinfo.output_width);
    d.height = int(cinfo.output_height);
    d.rgb.resize(size_t(d.width) * d.height * 3);
    while (cinfo.output_scanline < cinfo.output_height)
    {
        JSAMPROW p = d.rgb.data() + size_t(cinfo.output_scanline) * d.width * 3;
        jpeg_read_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return d;
}

} // namespace installer_test
