// Loading SDL2 at run time: every function of the table is found in the real library,
// and a file that is missing or is not SDL gives no table and says why.

#include <gtest/gtest.h>

#include <string>

#include "platform/detail/SdlLibrary.h"

using namespace platform::detail;

namespace {

int MissingFunctions(const SdlLibrary& sdl)
{
    int missing = 0;
#define QV_COUNT_MISSING(name) missing += sdl.name == nullptr;
    QV_SDL_FUNCTIONS(QV_COUNT_MISSING)
#undef QV_COUNT_MISSING
    return missing;
}

} // namespace

TEST(SdlLibrary, FindsEveryFunctionInTheInstalledLibrary)
{
    std::string error;
    auto sdl = OpenSdlLibrary(kSdlLibraryFile, &error);
    ASSERT_TRUE(sdl) << error;
    EXPECT_EQ(MissingFunctions(*sdl), 0);
    EXPECT_EQ(error, "");
    // The functions are SDL's: one that needs no start-up answers as SDL does.
    EXPECT_EQ(sdl->SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(SdlLibrary, RefusesAMissingFileOrALibraryWithoutSdl)
{
    struct Case
    {
        const char* file;
        const char* said; // part of the reason given
    };
    const Case cases[] = {
        {"/nonexistent/libSDL2-2.0.so.0", "cannot load /nonexistent/libSDL2-2.0.so.0: "},
        {"libSDL2-not-there.so.0", "cannot load libSDL2-not-there.so.0: "},
        {"libm.so.6", "libm.so.6 has no SDL_SetHint"}, // loads, but has none of SDL's functions
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_EQ(OpenSdlLibrary(c.file, &error), nullptr) << c.file;
        EXPECT_NE(error.find(c.said), std::string::npos) << c.file << ": " << error;
    }
}
