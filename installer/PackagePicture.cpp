#include "installer/PackagePicture.h"

#include "package/BlockCipher.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

namespace installer {

namespace {

// The decoder's buffer: one block of the entry at a time.
constexpr size_t kSourceBuffer = package::kEntryBlockSize;

// The data source: the entry's bytes, deciphered block by block as the
// decoder asks for them.
struct PictureSource
{
    jpeg_source_mgr pub; // first: the decoder sees only this
    package::CReadVOZ* reader;
    uint32_t position;  // of the entry
    uint64_t offset;    // of the next block in the entry
    uint64_t remaining; // bytes of the entry not handed over yet
    bool startOfFile;
    JOCTET buffer[kSourceBuffer];
};

// The error manager: a fatal error jumps back to Decode, which releases
// everything; no C++ exception ever passes through the decoder's frames.
struct PictureError
{
    jpeg_error_mgr pub; // first
    std::jmp_buf jump;
};

// Everything one picture needs, made before the decoder starts and released
// on every path.
struct PictureJob
{
    jpeg_decompress_struct cinfo;
    PictureError error;
    PictureSource source;
    bool is16Bit;
    // Results of Decode: converted rows, bottom row first, and their layout.
    uint8_t* pixels;
    int width;
    int height;
};

void ErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<PictureError*>(cinfo->err)->jump, 1);
}

// Warnings (a picture cut short, corrupt data) are the decoder's to recover
// from; nothing is printed.
void EmitMessage(j_common_ptr, int) {}
void OutputMessage(j_common_ptr) {}

void InitSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<PictureSource*>(cinfo->src)->startOfFile = true;
}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    PictureSource* src = reinterpret_cast<PictureSource*>(cinfo->src);
    size_t got = 0;
    if (src->remaining > 0)
    {
        size_t want = src->remaining < kSourceBuffer ? static_cast<size_t>(src->remaining) : kSourceBuffer;
        if (src->reader->Read(src->buffer, want) == package::kVozOk)
        {
            got = want;
            package::DecipherEntry(src->buffer, got, src->position, src->offset);
            src->offset += kSourceBuffer;
            src->remaining -= got;
        }
        else
        {
            src->remaining = 0;
        }
    }
    if (got == 0)
    {
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // The entry ends before the picture does: the decoder gets an end
        // marker and makes the best of what came.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        got = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = got;
    src->startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    PictureSource* src = reinterpret_cast<PictureSource*>(cinfo->src);
    if (count <= 0)
        return;
    while (count > static_cast<long>(src->pub.bytes_in_buffer))
    {
        count -= static_cast<long>(src->pub.bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

size_t ConvertedStride(int width, bool is16Bit)
{
    // 16 bits: two bytes a pixel, and two more after an odd row so that rows
    // stay a multiple of 4 bytes.
    return is16Bit ? static_cast<size_t>(width) * 2 + (width % 2 ? 2 : 0) : static_cast<size_t>(width) * 4;
}

size_t DecodedStride(int width)
{
    return (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
}

// Decodes the picture and converts it into job->pixels. 1 on success; 0 with
// everything released (the decoder, the pixels) otherwise. Only plain data
// lives in this frame, so the decoder's jump back here skips no destructor.
int Decode(PictureJob* job)
{
    jpeg_decompress_struct* cinfo = &job->cinfo;
    cinfo->err = jpeg_std_error(&job->error.pub);
    job->error.pub.error_exit = ErrorExit;
    job->error.pub.emit_message = EmitMessage;
    job->error.pub.output_message = OutputMessage;
    if (setjmp(job->error.jump))
    {
        jpeg_destroy_decompress(cinfo);
        std::free(job->pixels);
        job->pixels = nullptr;
        return 0;
    }
    jpeg_create_decompress(cinfo);
    job->source.pub.init_source = InitSource;
    job->source.pub.fill_input_buffer = FillInputBuffer;
    job->source.pub.skip_input_data = SkipInputData;
    job->source.pub.resync_to_restart = jpeg_resync_to_restart;
    job->source.pub.term_source = TermSource;
    job->source.pub.bytes_in_buffer = 0;
    job->source.pub.next_input_byte = nullptr;
    cinfo->src = &job->source.pub;

    jpeg_read_header(cinfo, TRUE);
    cinfo->out_color_space = JCS_RGB;
    if (cinfo->image_width == 0 || cinfo->image_height == 0 || cinfo->image_width > kMaxPictureSide ||
        cinfo->image_height > kMaxPictureSide)
    {
        jpeg_destroy_decompress(cinfo);
        return 0;
    }
    jpeg_start_decompress(cinfo);
    if (cinfo->output_components != 3 || cinfo->output_width > kMaxPictureSide ||
        cinfo->output_height > kMaxPictureSide)
    {
        jpeg_destroy_decompress(cinfo);
        return 0;
    }
    int w = static_cast<int>(cinfo->output_width);
    int h = static_cast<int>(cinfo->output_height);
    size_t convertedStride = ConvertedStride(w, job->is16Bit);
    size_t decodedStride = DecodedStride(w);
    // The converted rows from the start, the decoded rows after them.
    size_t convertedBytes = convertedStride * static_cast<size_t>(h);
    job->pixels = static_cast<uint8_t*>(std::malloc(convertedBytes + decodedStride * static_cast<size_t>(h)));
    if (!job->pixels)
    {
        jpeg_destroy_decompress(cinfo);
        return 0;
    }
    uint8_t* decoded = job->pixels + convertedBytes;
    // Scanline k goes to the k-th row from the end: the rows come out bottom
    // row first, as the device copy takes them.
    while (cinfo->output_scanline < cinfo->output_height)
    {
        JSAMPROW row =
            decoded + decodedStride * static_cast<size_t>(h - 1 - static_cast<int>(cinfo->output_scanline));
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);

    for (int r = 0; r < h; ++r)
    {
        const uint8_t* in = decoded + decodedStride * static_cast<size_t>(r);
        uint8_t* out = job->pixels + convertedStride * static_cast<size_t>(r);
        for (int x = 0; x < w; ++x, in += 3)
        {
            unsigned red = in[0], green = in[1], blue = in[2];
            if (job->is16Bit)
            {
                unsigned v = ((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3);
                out[0] = static_cast<uint8_t>(v);
                out[1] = static_cast<uint8_t>(v >> 8);
                out += 2;
            }
            else
            {
                out[0] = static_cast<uint8_t>(blue);
                out[1] = static_cast<uint8_t>(green);
                out[2] = static_cast<uint8_t>(red);
                out[3] = 0;
                out += 4;
            }
        }
        if (job->is16Bit && w % 2)
        {
            out[0] = 0;
            out[1] = 0;
        }
    }
    job->width = w;
    job->height = h;
    return 1;
}

// The device copy's bitmap header: 44 bytes, as the package pictures have
// always given it.
struct PictureHeader
{
    platform::BITMAPINFOHEADER header;
    platform::DWORD unused;
};
static_assert(sizeof(PictureHeader) == 44);

} // namespace

int PackagePicture::DrawPicture(platform::HWND window, int x, int y, int32_t position)
{
    if (m_reader.SeekToEntry(position) != package::kVozOk)
        return 0;
    int32_t size = m_reader.SizeOfPosition(position);
    if (size < 0)
    {
        m_reader.Close();
        return 0;
    }
    PictureJob* job = static_cast<PictureJob*>(std::calloc(1, sizeof(PictureJob)));
    if (!job)
    {
        m_reader.Close();
        return 0;
    }
    job->is16Bit = m_display.is16Bit;
    job->source.reader = &m_reader;
    job->source.position = static_cast<uint32_t>(position);
    job->source.remaining = static_cast<uint64_t>(size);
    int drawn = Decode(job);
    m_reader.Close();
    if (drawn)
    {
        int w = job->width;
        int h = job->height;
        PictureHeader info{};
        info.header.biSize = sizeof(PictureHeader);
        info.header.biWidth = w;
        info.header.biHeight = h; // rows bottom-up
        info.header.biPlanes = 1;
        info.header.biBitCount = m_display.is16Bit ? 16 : 32;
        info.header.biCompression = platform::BI_RGB;
        info.header.biSizeImage = static_cast<platform::DWORD>(w * h * (m_display.is16Bit ? 2 : 4));
        info.header.biClrUsed = 0;
        if (x < 0)
            x = (m_display.width - w) / 2;
        if (y < 0)
            y = (m_display.height - h) / 2;
        platform::HDC dc = m_drawTarget ? m_drawTarget : platform::GetDC(window);
        if (dc)
        {
            platform::SetDIBitsToDevice(
                dc, x, y, static_cast<platform::DWORD>(w), static_cast<platform::DWORD>(h), 0, 0, 0,
                static_cast<platform::UINT>(h), job->pixels,
                reinterpret_cast<const platform::BITMAPINFO*>(&info), platform::DIB_RGB_COLORS);
            if (!m_drawTarget)
                platform::ReleaseDC(window, dc);
        }
        else
        {
            drawn = 0;
        }
    }
    std::free(job->pixels);
    std::free(job);
    return drawn;
}

} // namespace installer
