// Cairo and fontconfig loaded on first use (see detail/GraphicsLibraries.h).

#include "platform/detail/GraphicsLibraries.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// A stub with the signature F of the function whose pointer is *Slot: loads the
// libraries, which points *Slot at the real function, and calls it.
template <void** Slot, typename F>
struct Stub;
template <void** Slot, typename R, typename... A>
struct Stub<Slot, R(A...)>
{
    static R Call(A... arguments)
    {
        platform::detail::LoadGraphicsLibraries();
        return reinterpret_cast<R (*)(A...)>(__atomic_load_n(Slot, __ATOMIC_ACQUIRE))(arguments...);
    }
};

} // namespace

// The pointers, one per function, each starting at its stub. Hidden: the jumps below reach
// them relative to the instruction, and no library can see them.
extern "C" {
#define QV_GRAPHICS_POINTER(library, name)                                                                   \
    __attribute__((visibility("hidden"))) extern void* qv_graphics_##name;
QV_GRAPHICS_FUNCTIONS(QV_GRAPHICS_POINTER)
#undef QV_GRAPHICS_POINTER
#define QV_GRAPHICS_POINTER(library, name)                                                                   \
    void* qv_graphics_##name = reinterpret_cast<void*>(&Stub<&qv_graphics_##name, decltype(::name)>::Call);
QV_GRAPHICS_FUNCTIONS(QV_GRAPHICS_POINTER)
#undef QV_GRAPHICS_POINTER
}

// Each function under its own name: one jump through its pointer, so the arguments pass
// untouched.
#define QV_GRAPHICS_TRAMPOLINE(library, name)                                                                \
    asm(".text\n"                                                                                            \
        ".globl " #name "\n"                                                                                 \
        ".type " #name ", @function\n"                                                                       \
        ".p2align 4\n" #name ":\n"                                                                           \
        "    jmp *qv_graphics_" #name "(%rip)\n"                                                             \
        ".size " #name ", . - " #name "\n");
QV_GRAPHICS_FUNCTIONS(QV_GRAPHICS_TRAMPOLINE)
#undef QV_GRAPHICS_TRAMPOLINE

namespace platform::detail {

void LoadGraphicsLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        void* handles[2] = {};
        for (int i = 0; i < 2; ++i)
        {
            // RTLD_LOCAL: the libraries' own calls stay inside them.
            handles[i] = dlopen(kGraphicsLibraryFiles[i], RTLD_NOW | RTLD_LOCAL);
            if (!handles[i])
            {
                const char* why = dlerror();
                std::fprintf(stderr, "cannot load %s: %s\n", kGraphicsLibraryFiles[i],
                             why ? why : "unknown error");
                std::abort();
            }
        }
#define QV_GRAPHICS_FIND(library, name)                                                                      \
    if (void* found = dlsym(handles[library], #name))                                                        \
    {                                                                                                        \
        __atomic_store_n(&qv_graphics_##name, found, __ATOMIC_RELEASE);                                      \
    }                                                                                                        \
    else                                                                                                     \
    {                                                                                                        \
        std::fprintf(stderr, "%s has no %s\n", kGraphicsLibraryFiles[library], #name);                       \
        std::abort();                                                                                        \
    }
        QV_GRAPHICS_FUNCTIONS(QV_GRAPHICS_FIND)
#undef QV_GRAPHICS_FIND
    });
}

} // namespace platform::detail
