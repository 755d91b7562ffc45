// The setup program's banner through its picture path: the JPEG entry
// "banner.jpg" of a package (or of a setup program that carries one) read
// through the block decipher, decoded, converted to the display's rows and
// drawn with SetDIBitsToDevice into a 700 x 525 memory device context, as the
// welcome screen draws it; at 32 and at 16 bits per pixel. For comparison, the
// same JPEG bytes decoded from memory with libjpeg alone, in this process.
//
//   bench_banner PACKAGE_OR_SETUP [REPEATS]
//
// Prints the median and the best time of one draw (and one plain decode) in
// microseconds over REPEATS (default 2,000) after a warm-up.

#include "installer/PackagePicture.h"
#include "package/BlockCipher.h"
#include "package/CipherConstants.h"
#include "package/EmbeddedPackage.h"
#include "package/KeyDerivation.h"
#include "package/ReadVoz.h"
#include "platform/Gdi.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include <jpeglib.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 700, kHeight = 525;
constexpr const char* kBannerEntry = "banner.jpg";

struct Figures
{
    double medianUs = 0;
    double bestUs = 0;
};

template <typename Job>
Figures Time(int repeats, Job job)
{
    for (int i = 0; i < repeats / 10 + 1; ++i) // warm-up
        job();
    std::vector<double> us;
    us.reserve(size_t(repeats));
    for (int i = 0; i < repeats; ++i)
    {
        Clock::time_point start = Clock::now();
        job();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us.front()};
}

// A memory device context on a 32-bit top-down DIB section, as large as the
// main window's client area.
struct Canvas
{
    Canvas()
    {
        platform::BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(platform::BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = -kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = platform::BI_RGB;
        dc = platform::CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        bitmap = platform::CreateDIBSection(dc, &info, platform::DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels = static_cast<const uint32_t*>(bits);
        old = platform::SelectObject(dc, bitmap);
    }
    ~Canvas()
    {
        platform::SelectObject(dc, old);
        platform::DeleteObject(bitmap);
        platform::DeleteDC(dc);
    }
    platform::HDC dc = nullptr;
    platform::HBITMAP bitmap = nullptr;
    platform::HGDIOBJ old = nullptr;
    const uint32_t* pixels = nullptr;
};

// Decodes a JPEG from memory into RGB rows with libjpeg; the rows' first byte
// summed, so that the work cannot be left out.
unsigned DecodeOnly(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& rgb)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    size_t stride = size_t(cinfo.output_width) * 3;
    rgb.resize(stride * cinfo.output_height);
    unsigned sum = 0;
    while (cinfo.output_scanline < cinfo.output_height)
    {
        JSAMPROW row = rgb.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
        sum += row[0];
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return sum;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: bench_banner PACKAGE_OR_SETUP [REPEATS]\n");
        return 2;
    }
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;

    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (image.empty())
    {
        std::fprintf(stderr, "bench_banner: cannot read %s\n", argv[1]);
        return 1;
    }
    package::PackageSpan span = package::FindEmbeddedPackage(image.data(), image.size());
    if (!span.start)
        span = {image.data(), image.size()};

    package::MakeNoiseTable(package::kNoiseSeed);
    std::unique_ptr<package::CReadVOZ> reader = package::CReadVOZ::OverMemory(span.start, span.length);
    int32_t size = 0;
    int32_t banner = -1;
    if (reader->ReadFile() != package::kVozOk || (banner = reader->FindEntry(kBannerEntry, &size)) < 0)
    {
        std::fprintf(stderr, "bench_banner: %s holds no readable package with %s\n", argv[1], kBannerEntry);
        return 1;
    }
    // The JPEG bytes themselves, for the plain decode.
    std::vector<uint8_t> jpeg(reader->EntryView(banner, size), reader->EntryView(banner, size) + size);
    package::DecipherEntry(jpeg.data(), jpeg.size(), uint32_t(banner), 0);

    Canvas canvas;
    int drawn = 0;
    auto drawAt = [&](bool is16Bit) {
        installer::DisplayDescription display;
        display.is16Bit = is16Bit;
        return Time(repeats, [&] {
            installer::PackagePicture picture(*reader, display);
            picture.SetDrawTarget(canvas.dc);
            drawn += picture.DrawPicture(nullptr, 0, 0, banner);
        });
    };
    Figures at32 = drawAt(false);
    Figures at16 = drawAt(true);
    std::vector<uint8_t> rgb;
    unsigned sum = 0;
    Figures plain = Time(repeats, [&] { sum += DecodeOnly(jpeg, rgb); });

    int expected = 2 * (repeats + repeats / 10 + 1);
    bool anyPixel =
        std::any_of(canvas.pixels, canvas.pixels + kWidth * kHeight, [](uint32_t p) { return p != 0; });
    if (drawn != expected || !anyPixel)
    {
        std::fprintf(stderr, "bench_banner: the banner was not drawn (%d of %d)\n", drawn, expected);
        return 1;
    }
    std::printf("banner %s: %d bytes, %d draws each\n", kBannerEntry, size, repeats);
    std::printf("draw at 32 bits: median %.1f us, best %.1f us\n", at32.medianUs, at32.bestUs);
    std::printf("draw at 16 bits: median %.1f us, best %.1f us\n", at16.medianUs, at16.bestUs);
    std::printf("libjpeg decode from memory: median %.1f us, best %.1f us (checksum %u)\n", plain.medianUs,
                plain.bestUs, sum & 0xFF);
    return 0;
}
