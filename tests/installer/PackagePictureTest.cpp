// Package pictures: JPEG entries of a package made here, drawn into a memory
// device context and compared pixel for pixel with the same JPEG decoded
// directly.

#include "tests/installer/InstallerTestSupport.h"
#include "tests/installer/JpegSupport.h"

#include "installer/PackagePicture.h"
#include "platform/Gdi.h"

#include <gtest/gtest.h>

using namespace installer;
using namespace installer_test;
using namespace platform;

namespace {

// A memory DC on a 32-bit top-down DIB section, filled with one colour.
struct Canvas
{
    // The negative height makes the DIB top-down, so pixels[y * width + x] is row y from the top;
    // every pixel starts as 0x00123456, the marker the tests use to tell untouched pixels.
    Canvas(int width, int height) : width(width), height(height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels = static_cast<uint32_t*>(bits);
        // Selecting the bitmap makes drawing on dc land in pixels; the destructor puts the old
        // object back before deleting the bitmap.
        old = SelectObject(dc, bitmap);
        for (int i = 0; i < width * height; ++i)
            pixels[i] = 0x00123456;
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Red, green and blue at (x, y).
    std::array<unsigned, 3> At(int x, int y) const
    {
        // In a 32-bit BI_RGB pixel blue is the low byte and red sits in bits 16 to 23.
        uint32_t p = pixels[y * width + x];
        return {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
    }

    int width, height;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* pixels = nullptr;
};

// The value a channel has after going to five bits and back: the top three of the five bits are
// repeated below them, so 200 gives v = 25 and 200 | 6 = 206.
unsigned Widen5(unsigned c)
{
    unsigned v = c >> 3;
    return (v << 3) | (v >> 2);
}

class Pictures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An odd width, and a picture over three 4096-byte blocks; the package also gets a copy
        // cut after 300 bytes, one cut halfway, a text file and an empty entry.
        odd = EncodeJpeg(37, 9, 90);
        large = EncodeJpeg(301, 97, 95); // several 4,096-byte blocks
        ASSERT_GT(large.size(), 3 * 4096u);
        std::vector<uint8_t> cut(large.begin(), large.begin() + 300);
        std::vector<uint8_t> cutInScan(large.begin(), large.begin() + large.size() / 2);
        std::string text = "not a picture at all\r\n";
        std::string manifest = "file odd.jpg = odd.jpg\nfile large.jpg = large.jpg\n"
                               "file cut.jpg = cut.jpg\nfile scan.jpg = scan.jpg\nfile text.txt = "
                               "text.txt\nfile empty.jpg = empty.jpg\n";
        std::string path =
            package_test::BuildPackage(dir, manifest,
                                       {{"odd.jpg", odd},
                                        {"large.jpg", large},
                                        {"cut.jpg", cut},
                                        {"scan.jpg", cutInScan},
                                        {"text.txt", std::vector<uint8_t>(text.begin(), text.end())},
                                        {"empty.jpg", {}}});
        ASSERT_FALSE(path.empty());
        reader = package::CReadVOZ::OverFile(path);
        ASSERT_EQ(reader->ReadFile(), package::kVozOk);
    }

    // Draws the entry and checks every pixel against the direct decode.
    void ExpectDrawn(const char* entry, const std::vector<uint8_t>& jpeg, bool is16Bit, int x, int y)
    {
        SCOPED_TRACE(std::string(entry) + (is16Bit ? " at 16 bits" : " at 32 bits"));
        Decoded expected = DecodeJpeg(jpeg);
        // The canvas is 10 pixels wider and 6 taller than the picture, so the pixel just past its
        // bottom-right corner can be checked.
        Canvas canvas(expected.width + 10, expected.height + 6);
        DisplayDescription display;
        display.is16Bit = is16Bit;
        PackagePicture picture(*reader, display);
        picture.SetDrawTarget(canvas.dc);
        // 1 means drawn. Every pixel must match the direct decode, widened to five bits a channel
        // when the display is 16-bit.
        ASSERT_EQ(picture.DrawPicture(nullptr, x, y, reader->FindEntry(entry)), 1);
        for (int row = 0; row < expected.height; ++row)
        {
            for (int col = 0; col < expected.width; ++col)
            {
                const uint8_t* p = &expected.rgb[(size_t(row) * expected.width + col) * 3];
                std::array<unsigned, 3> want = {p[0], p[1], p[2]};
                if (is16Bit)
                    want = {Widen5(p[0]), Widen5(p[1]), Widen5(p[2])};
                ASSERT_EQ(canvas.At(x + col, y + row), want) << "at " << col << "," << row;
            }
        }
        // Around it, nothing changed.
        if (x > 0 || y > 0)
        {
            // Only with an offset is the top-left pixel outside the picture.
            EXPECT_EQ(canvas.pixels[0], 0x00123456u);
        }
        EXPECT_EQ(canvas.At(x + expected.width, y + expected.height),
                  (std::array<unsigned, 3>{0x12, 0x34, 0x56}));
        // Drawing leaves the reader closed, here after success and in the damaged-entry test after
        // failure.
        EXPECT_FALSE(reader->IsOpen());
    }

    package_test::TempDir dir;
    std::vector<uint8_t> odd, large;
    std::unique_ptr<package::CReadVOZ> reader;
};

TEST_F(Pictures, DrawnPixelForPixelAtBothDepths)
{
    ExpectDrawn("odd.jpg", odd, true, 3, 2); // odd width at 16 bits: no skew
    ExpectDrawn("odd.jpg", odd, false, 0, 0);
    ExpectDrawn("large.jpg", large, false, 5, 1);
    ExpectDrawn("large.jpg", large, true, 0, 0);
}

TEST_F(Pictures, NegativeCoordinatesCentreOnTheDisplay)
{
    std::vector<uint8_t> wide = EncodeJpeg(700, 4, 80);
    package_test::TempDir other;
    std::string path = package_test::BuildPackage(other, "file wide.jpg = wide.jpg\n", {{"wide.jpg", wide}});
    auto wideReader = package::CReadVOZ::OverFile(path);
    ASSERT_EQ(wideReader->ReadFile(), package::kVozOk);
    Canvas canvas(1024, 10);
    DisplayDescription display; // 1024 x 768
    PackagePicture picture(*wideReader, display);
    picture.SetDrawTarget(canvas.dc);
    // With x = -1 the 700-pixel picture is centred on the 1024-wide display: (1024 - 700) / 2 =
    // 162, so columns 162 to 861 change, 161 and 862 keep the marker, and y = 2 is used as given.
    ASSERT_EQ(picture.DrawPicture(nullptr, -1, 2, wideReader->FindEntry("wide.jpg")), 1);
    Decoded expected = DecodeJpeg(wide);
    EXPECT_EQ(canvas.pixels[2 * 1024 + 161], 0x00123456u);
    EXPECT_EQ(canvas.At(162, 2),
              (std::array<unsigned, 3>{expected.rgb[0], expected.rgb[1], expected.rgb[2]}));
    EXPECT_EQ(canvas.pixels[2 * 1024 + 862], 0x00123456u);
    EXPECT_NE(canvas.pixels[2 * 1024 + 861], 0x00123456u);
}

TEST_F(Pictures, DamagedMissingOrNonJpegEntriesDrawNothing)
{
    // A text entry, a picture cut after 300 bytes, an empty entry, a negative position and one far
    // past the package must each return 0 and leave every pixel as filled.
    for (int32_t position : {reader->FindEntry("text.txt"), reader->FindEntry("cut.jpg"),
                             reader->FindEntry("empty.jpg"), int32_t(-1), int32_t(123456789)})
    {
        SCOPED_TRACE(position);
        Canvas canvas(64, 16);
        PackagePicture picture(*reader, DisplayDescription{});
        picture.SetDrawTarget(canvas.dc);
        EXPECT_EQ(picture.DrawPicture(nullptr, 0, 0, position), 0);
        for (int i = 0; i < 64 * 16; ++i)
            ASSERT_EQ(canvas.pixels[i], 0x00123456u) << i;
        EXPECT_FALSE(reader->IsOpen());
    }
    // The reader still serves pictures afterwards.
    ExpectDrawn("odd.jpg", odd, false, 0, 0);
}

// A picture whose entry ends inside its scan data gets an end marker: the
// decoder draws what came and fills the rest.
TEST_F(Pictures, EntryEndingInsideTheScanDrawsWhatCame)
{
    // Only the top row is held to the full decode; rows past what the cut bytes carry are not
    // compared.
    Decoded full = DecodeJpeg(large);
    Canvas canvas(full.width, full.height);
    PackagePicture picture(*reader, DisplayDescription{});
    picture.SetDrawTarget(canvas.dc);
    ASSERT_EQ(picture.DrawPicture(nullptr, 0, 0, reader->FindEntry("scan.jpg")), 1);
    for (int col = 0; col < full.width; ++col)
    {
        const uint8_t* p = &full.rgb[size_t(col) * 3];
        ASSERT_EQ(canvas.At(col, 0), (std::array<unsigned, 3>{p[0], p[1], p[2]})) << col;
    }
}

TEST(PictureLimit, SidesUpToTheLimitOnly)
{
    package_test::TempDir dir;
    // A width of exactly kMaxPictureSide draws and one pixel more is refused; the canvas is
    // smaller than either picture, so only the return value is checked.
    std::string path = package_test::BuildPackage(dir, "file at.jpg = at.jpg\nfile over.jpg = over.jpg\n",
                                                  {{"at.jpg", EncodeJpeg(kMaxPictureSide, 1, 50)},
                                                   {"over.jpg", EncodeJpeg(kMaxPictureSide + 1, 1, 50)}});
    auto reader = package::CReadVOZ::OverFile(path);
    ASSERT_EQ(reader->ReadFile(), package::kVozOk);
    Canvas canvas(8, 2);
    PackagePicture picture(*reader, DisplayDescription{});
    picture.SetDrawTarget(canvas.dc);
    EXPECT_EQ(picture.DrawPicture(nullptr, 0, 0, reader->FindEntry("at.jpg")), 1);
    EXPECT_EQ(picture.DrawPicture(nullptr, 0, 0, reader->FindEntry("over.jpg")), 0);
}

} // namespace
