// Loading SDL2 on first use (see detail/SdlLibrary.h).

#include "platform/detail/SdlLibrary.h"

#include <dlfcn.h>

#include <cstdlib>

namespace platform::detail {

std::unique_ptr<const SdlLibrary> OpenSdlLibrary(const char* file, std::string* error)
{
    // RTLD_LOCAL: SDL's symbols are found through the table only, never by the program's
    // own references.
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
    {
        const char* why = dlerror();
        *error = std::string("cannot load ") + file + ": " + (why ? why : "unknown error");
        return nullptr;
    }
    auto library = std::make_unique<SdlLibrary>();
    const char* missing = nullptr;
#define QV_SDL_FIND(name)                                                                                    \
    if (!missing)                                                                                            \
    {                                                                                                        \
        library->name = reinterpret_cast<decltype(library->name)>(dlsym(handle, #name));                     \
        if (!library->name)                                                                                  \
            missing = #name;                                                                                 \
    }
    QV_SDL_FUNCTIONS(QV_SDL_FIND)
#undef QV_SDL_FIND
    if (missing)
    {
        *error = std::string(file) + " has no " + missing;
        dlclose(handle);
        return nullptr;
    }
    return library;
}

namespace {

struct Loaded
{
    std::unique_ptr<const SdlLibrary> library;
    std::string error;
};

const Loaded& Load()
{
    // Built once, thread-safe, and never destroyed: SDL may still be called while the
    // process's static objects are torn down.
    static const Loaded* loaded = [] {
        auto* result = new Loaded;
        const char* file = std::getenv("QV_SDL_LIBRARY");
        result->library = OpenSdlLibrary(file && *file ? file : kSdlLibraryFile, &result->error);
        return result;
    }();
    return *loaded;
}

} // namespace

const SdlLibrary* Sdl()
{
    return Load().library.get();
}

const std::string& SdlLoadError()
{
    return Load().error;
}

} // namespace platform::detail
