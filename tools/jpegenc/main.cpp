// jpegenc: encodes a PNG picture as a baseline JPEG with libjpeg. The build
// uses it for the installer's banner, which the screensaver's own scenery
// draws (content/banner.tes) and tessera saves as PNG.
//
//   jpegenc IN.png OUT.jpg [--quality N]
#include "platform/AtomicFile.h"
#include "platform/InputFile.h"

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace {

// PNG files larger than this are no banner: 64 MiB.
constexpr std::uint64_t kMaxPngSize = 64ull * 1024 * 1024;
// Used when --quality is not given; any value from 1 to 100 is accepted.
constexpr int kDefaultQuality = 92;

// A read cursor over the PNG bytes already held in memory, fed to cairo piece by piece.
struct PngReader
{
    const std::vector<std::uint8_t>* bytes;
    size_t at = 0;
};

// Cairo asks for exactly `length` bytes, and a short supply fails the whole decode. `at` never
// passes the size, so the subtraction cannot wrap. Example: 100 bytes with at=96 and length=8
// leaves 4 < 8, which is a read error.
cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length)
{
    auto* reader = static_cast<PngReader*>(closure);
    if (reader->bytes->size() - reader->at < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes->data() + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// Failures exit with status 2, the same as a usage error.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "jpegenc: %s\n", message.c_str());
    return 2;
}

// libjpeg reports fatal errors through error_exit, which must not return.
struct JpegError
{
    jpeg_error_mgr manager;
};

// Prints libjpeg's formatted message and ends the process, since control must not return into
// libjpeg.
[[noreturn]] void JpegErrorExit(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    std::fprintf(stderr, "jpegenc: libjpeg: %s\n", text);
    std::exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    int quality = kDefaultQuality;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i)
    {
        // A trailing "--quality" with no value is taken as a file, which makes three files and
        // prints the usage. A non-number parses as 0 and fails the range check.
        if (args[i] == "--quality" && i + 1 < args.size())
            quality = std::atoi(args[++i].c_str());
        else
            files.push_back(args[i]);
    }
    if (files.size() != 2 || quality < 1 || quality > 100)
    {
        std::fprintf(stderr, "usage: jpegenc IN.png OUT.jpg [--quality 1..100]\n");
        return 2;
    }

    std::vector<std::uint8_t> png;
    std::string error;
    if (!platform::ReadInputFile(files[0], kMaxPngSize, png, error))
        return Fail(error);
    PngReader reader{&png};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
    // A failed decode still returns a surface object, in an error state, and it must be destroyed
    // too.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return Fail(files[0] + ": not a PNG picture");
    }
    // Flushing is required before reading the pixel data directly.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32)
    {
        cairo_surface_destroy(surface);
        return Fail(files[0] + ": an unexpected pixel format");
    }

    jpeg_compress_struct info{};
    JpegError jerr{};
    info.err = jpeg_std_error(&jerr.manager);
    // Set after jpeg_std_error, which fills in the default handlers and would overwrite an earlier
    // assignment.
    jerr.manager.error_exit = JpegErrorExit;
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // libjpeg allocates and grows the output buffer itself. outSize is final after
    // jpeg_finish_compress, and the buffer is freed with std::free.
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(width) * 3);
    while (info.next_scanline < info.image_height)
    {
        // Cairo keeps 0xAARRGGBB words in native order; pictures saved from
        // windows are opaque, so alpha is dropped.
        const auto* words =
            reinterpret_cast<const std::uint32_t*>(pixels + size_t(info.next_scanline) * stride);
        for (int x = 0; x < width; ++x)
        {
            // Example: the word 0xFF336699 gives R=0x33, G=0x66 and B=0x99; the uint8 casts drop
            // the higher bytes.
            row[size_t(x) * 3] = std::uint8_t(words[x] >> 16);
            row[size_t(x) * 3 + 1] = std::uint8_t(words[x] >> 8);
            row[size_t(x) * 3 + 2] = std::uint8_t(words[x]);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    cairo_surface_destroy(surface);

    platform::AtomicFile file(files[1]);
    // Each step runs only if the one before it succeeded. The JPEG buffer is freed either way, and
    // a failure prints file.Error().
    const bool written = file.Open() && file.Write(out, outSize) && file.Commit();
    std::free(out);
    if (!written)
        return Fail(file.Error());
    return 0;
}
