// The product as the build makes it: the screensaver program QuietVistas.scr
// (tessera with its script embedded) runs headless for two seconds and ends
// by itself, its picture is a night landscape and not an empty window, the
// installer's banner is a 700 x 96 JPEG, and the setup program that carries all of it
// installs the product.
#include "tests/scripts/RunProgram.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// Both roots come from build definitions; screenshots and the install prefix go under the binary
// tree, so the content directory is only read.
const fs::path kContent = QV_CONTENT_DIR;
const fs::path kOut = fs::path(QV_BINARY_DIR) / "tests/content";

struct Rgb
{
    int r, g, b;
};

// Finds the row as data plus y times the stride, which may exceed width times four, then reads the
// x-th 32-bit word in cairo's native-endian layout, red in bits 16 to 23 and alpha dropped;
// 0xFF102040 gives 16, 32, 64. Nothing checks bounds, so callers keep x below the width and y
// below the height.
Rgb At(cairo_surface_t* s, int x, int y)
{
    const auto* row = cairo_image_surface_get_data(s) + size_t(y) * size_t(cairo_image_surface_get_stride(s));
    const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

// Distinct colours in the rows [top, bottom).
size_t Colours(cairo_surface_t* s, int top, int bottom)
{
    // Each pixel is packed back to 0xRRGGBB before it goes into the set, so pixels that differ
    // only in alpha count once.
    std::set<std::uint32_t> seen;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < cairo_image_surface_get_width(s); ++x)
        {
            const Rgb c = At(s, x, y);
            seen.insert(std::uint32_t(c.r << 16 | c.g << 8 | c.b));
        }
    return seen.size();
}

TEST(QuietVistas, RunsHeadlessForTwoSecondsAndDrawsANightLandscape)
{
    fs::create_directories(kOut);
    const fs::path png = kOut / "quietvistas.png";
    // Without this a screenshot left from an earlier run could let the test pass when the program
    // wrote none.
    fs::remove(png);
    const testrun::ProgramRun run =
        testrun::RunProgram((kContent / "QuietVistas.scr").string(), {"--window", "--seconds", "2"},
                            {"TESSERA_OPTIONS=--headless --frameless --screenshot " + png.string()}, "", 60);
    ASSERT_FALSE(run.timedOut) << "the screensaver did not end by itself";
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // On a missing or broken file cairo returns an error surface, not null, so the status check is
    // what catches it.
    cairo_surface_t* shot = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(shot), CAIRO_STATUS_SUCCESS) << "no screenshot " << png;
    // Flushing is required before reading the surface's data directly.
    cairo_surface_flush(shot);
    const int w = cairo_image_surface_get_width(shot), h = cairo_image_surface_get_height(shot);
    EXPECT_EQ(w, 700);
    EXPECT_EQ(h, 525);

    // The sky is a gradient with stars, a moon and clouds: many colours, a
    // dark blue top; the land below is dark and holds lit windows.
    EXPECT_GE(Colours(shot, 0, h * 45 / 100), 100u) << "the sky";
    // The sky band is rows 0 up to 45 percent and the land band is 80 percent to the bottom; with
    // h = 525 these are rows 0 to 235 and 420 to 524.
    EXPECT_GE(Colours(shot, h * 80 / 100, h), 5u) << "the land";
    const Rgb top = At(shot, w / 2, 2);
    EXPECT_GT(top.b, top.r) << "a night-blue sky at the top";
    EXPECT_LT(top.r + top.g + top.b, 3 * 90) << "a dark sky";
    int moon = 0, windows = 0, dark = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const Rgb c = At(shot, x, y);
            // Each condition adds 0 or 1: near-white for the moon, warm bright pixels below row h
            // / 2 for windows, and near-black below 85 percent (row 446 at h = 525) for hills.
            moon += c.r > 220 && c.g > 220 && c.b > 190;
            windows += y > h / 2 && c.r > 200 && c.g > 120 && c.b < 150;
            dark += y > h * 85 / 100 && c.r + c.g + c.b < 60;
        }
    EXPECT_GT(moon, 400) << "the moon";
    EXPECT_GT(windows, 10) << "lit windows of the houses";
    // w * (h / 10) is 700 * 52 = 36400 pixels, about two thirds of the 700 * 78 pixels below row
    // 446.
    EXPECT_GT(dark, w * (h / 10)) << "dark hills at the bottom";
    cairo_surface_destroy(shot);
}

// The JPEG's frame header (SOF0 .. SOF2) holds its height and width.
TEST(QuietVistas, TheBannerIsA700By96Jpeg)
{
    std::ifstream in(kContent / "banner.jpg", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(bytes.size(), 1000u);
    ASSERT_EQ(std::uint8_t(bytes[0]), 0xFF);
    ASSERT_EQ(std::uint8_t(bytes[1]), 0xD8) << "a JPEG starts with SOI";
    // Starts after SOI; each segment is 0xFF, a marker byte and a big-endian length that counts
    // itself, so the next marker is 2 + length on. In SOF0 to SOF2, precision is at at + 4, height
    // at 5 and 6, width at 7 and 8, and the loop bound keeps those reads in range. Without a frame
    // header both stay 0 and the checks fail.
    size_t at = 2;
    int width = 0, height = 0;
    while (at + 9 < bytes.size())
    {
        ASSERT_EQ(std::uint8_t(bytes[at]), 0xFF) << "a marker at " << at;
        const std::uint8_t marker = std::uint8_t(bytes[at + 1]);
        const size_t length = size_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint8_t(bytes[at + 3]);
        if (marker >= 0xC0 && marker <= 0xC2)
        {
            height = std::uint8_t(bytes[at + 5]) << 8 | std::uint8_t(bytes[at + 6]);
            width = std::uint8_t(bytes[at + 7]) << 8 | std::uint8_t(bytes[at + 8]);
            break;
        }
        at += 2 + length;
    }
    EXPECT_EQ(width, 700);
    EXPECT_EQ(height, 96);
}

TEST(QuietVistas, TheTextsAreThere)
{
    std::ifstream rtf(kContent / "readme.rtf", std::ios::binary);
    const std::string readme{std::istreambuf_iterator<char>(rtf), std::istreambuf_iterator<char>()};
    EXPECT_EQ(readme.rfind("{\\rtf1", 0), 0u) << "an RTF document";
    // One trailing newline after the closing brace is allowed.
    EXPECT_EQ(readme.back() == '\n' ? readme[readme.size() - 2] : readme.back(), '}');
    std::ifstream txt(kContent / "welcome.txt", std::ios::binary);
    const std::string welcome{std::istreambuf_iterator<char>(txt), std::istreambuf_iterator<char>()};
    EXPECT_NE(welcome.find("QuietVistas"), std::string::npos);
    EXPECT_NE(welcome.find("\r\n\r\n"), std::string::npos) << "paragraphs in CR LF lines";
}

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string, so comparisons fail instead of throwing.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(QuietVistas, TheSetupProgramInstallsTheProductThatThenRuns)
{
    const fs::path prefix = kOut / "setup-prefix";
    fs::remove_all(prefix);
    const auto setup =
        testrun::RunProgram((kContent / "QuietVistasSetup").string(),
                            {"--silent", "--prefix", prefix.string()}, {"QV_WINVER="}, "", 120);
    ASSERT_EQ(setup.exitCode, 0) << setup.err;

    // The prefix holds a drive_c tree and user.reg; the screensaver must match the built one byte
    // for byte both here and in system32.
    const fs::path product = prefix / "drive_c/Program Files/QuietVistas Software/QuietVistas";
    EXPECT_EQ(Bytes(product / "QuietVistas.scr"), Bytes(kContent / "QuietVistas.scr"));
    EXPECT_EQ(Bytes(product / "readme.rtf"), Bytes(kContent / "readme.rtf"));
    EXPECT_EQ(Bytes(prefix / "drive_c/WINDOWS/system32/QuietVistas.scr"),
              Bytes(kContent / "QuietVistas.scr"));
    const std::string registry = Bytes(prefix / "user.reg");
    EXPECT_NE(registry.find("\"Scene\"=\"Night over the hills\""), std::string::npos) << registry;
    // Only the presence of InstallationID is checked, not its value.
    EXPECT_NE(registry.find("\"InstallationID\"="), std::string::npos) << registry;

    // The installed screensaver runs where it was put.
    const auto saver =
        testrun::RunProgram((product / "QuietVistas.scr").string(), {"--window", "--seconds", "1"},
                            {"QV_PRESENTER=headless", "TESSERA_OPTIONS=--headless"}, "", 60);
    EXPECT_EQ(saver.exitCode, 0) << saver.err;
}

} // namespace
