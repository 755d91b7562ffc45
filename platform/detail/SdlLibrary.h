#pragma once
// SDL2, loaded when a program first asks for the real display rather than when it starts:
// the library and the thirty-odd libraries it needs (sound, Wayland, D-Bus ...) cost a
// few milliseconds at every start, which scripts without windows, the tools, the tests
// and headless runs should not pay. Nothing links SDL2: its headers give the types and
// constants, and every function the platform layer calls is a pointer in one table,
// found with dlsym.

#include <SDL.h>

#include <memory>
#include <string>

// Every SDL function the platform layer calls, each once: X(name). (SDL_BlitSurface is
// a macro for SDL_UpperBlit.)
#define QV_SDL_FUNCTIONS(X)                                                                                  \
    X(SDL_SetHint)                                                                                           \
    X(SDL_SetHintWithPriority)                                                                               \
    X(SDL_Init)                                                                                              \
    X(SDL_WasInit)                                                                                           \
    X(SDL_Quit)                                                                                              \
    X(SDL_GetError)                                                                                          \
    X(SDL_GetCurrentVideoDriver)                                                                             \
    X(SDL_GetCurrentDisplayMode)                                                                             \
    X(SDL_PollEvent)                                                                                         \
    X(SDL_GetMouseState)                                                                                     \
    X(SDL_CreateWindow)                                                                                      \
    X(SDL_DestroyWindow)                                                                                     \
    X(SDL_GetWindowID)                                                                                       \
    X(SDL_SetWindowTitle)                                                                                    \
    X(SDL_SetWindowIcon)                                                                                     \
    X(SDL_SetWindowPosition)                                                                                 \
    X(SDL_SetWindowSize)                                                                                     \
    X(SDL_MinimizeWindow)                                                                                    \
    X(SDL_RestoreWindow)                                                                                     \
    X(SDL_GetWindowSurface)                                                                                  \
    X(SDL_UpdateWindowSurface)                                                                               \
    X(SDL_CreateRGBSurfaceWithFormatFrom)                                                                    \
    X(SDL_FreeSurface)                                                                                       \
    X(SDL_UpperBlit)                                                                                         \
    X(SDL_SetClipboardText)                                                                                  \
    X(SDL_GetClipboardText)                                                                                  \
    X(SDL_free)

namespace platform::detail {

// The library's functions, under their own names: sdl.SDL_Init(SDL_INIT_VIDEO).
struct SdlLibrary
{
#define QV_SDL_POINTER(name) decltype(&::name) name = nullptr;
    QV_SDL_FUNCTIONS(QV_SDL_POINTER)
#undef QV_SDL_POINTER
};

// The file opened unless $QV_SDL_LIBRARY names another (tests name one that is not there).
inline constexpr const char* kSdlLibraryFile = "libSDL2-2.0.so.0";

// Opens `file` and finds every function of the table in it. Null when the file cannot be
// loaded or lacks a function, with the reason in *error; a library that did load is kept
// open for the rest of the process (SDL leaves threads and handlers behind it).
std::unique_ptr<const SdlLibrary> OpenSdlLibrary(const char* file, std::string* error);

// The process's SDL: opened by the first call, from whichever thread, and never closed.
// Null when it cannot be loaded; SdlLoadError() then says why.
const SdlLibrary* Sdl();
const std::string& SdlLoadError();

} // namespace platform::detail
