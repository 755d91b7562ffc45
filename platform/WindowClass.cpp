// Window classes: registration, lookup and the class of a window.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/User.h"
#include "platform/detail/GdiObject.h"
#include "platform/detail/WindowObject.h"

namespace platform {

using namespace detail;

namespace {

// Largest number of extra window bytes a class may ask for.
constexpr int kMaxExtraBytes = 1024;

// Lowercases byte by byte through unsigned char, so bytes above 0x7F reach std::tolower as valid
// values; a null pointer yields an empty string. Classes are keyed by this form, so "Edit" and
// "EDIT" name one class.
std::string Lower(const char* s)
{
    std::string out(s ? s : "");
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::map<std::string, std::shared_ptr<WindowClass>>& Classes()
{
    static auto* classes = new std::map<std::string, std::shared_ptr<WindowClass>>; // never destroyed
    return *classes;
}

} // namespace

namespace detail {

// Looks a name up in the case-insensitive map; the callers shown hold UserLock() around it.
// Pointer values below 0x10000 are not read as strings and find nothing.
std::shared_ptr<WindowClass> FindClassLocked(LPCSTR name)
{
    if (!name || reinterpret_cast<uintptr_t>(name) < 0x10000)
        return nullptr;
    auto& classes = Classes();
    auto it = classes.find(Lower(name));
    return it == classes.end() ? nullptr : it->second;
}

void EnsureSystemClasses()
{
    static std::once_flag once;
    // Runs RegisterSystemClasses exactly once across threads, so the built-in classes are in place
    // before the first registration or lookup that calls this.
    std::call_once(once, [] { RegisterSystemClasses(); });
}

COLORREF ClassBackground(const WindowClass& c, bool* has)
{
    // Starts at 0xFFFFFF and is returned unchanged unless BrushColour writes it; *has carries
    // BrushColour's result, read under GdiLock().
    COLORREF colour = 0xFFFFFF;
    std::lock_guard lock(GdiLock());
    *has = BrushColour(c.info.hbrBackground, &colour);
    return colour;
}

} // namespace detail

// ---- Classes ----

namespace detail {
ATOM RegisterClassInternal(const WNDCLASSEXA* wc, bool system)
{
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
        return 0;
    std::lock_guard lock(UserLock());
    std::string key = Lower(wc->lpszClassName);
    auto& classes = Classes();
    auto existing = classes.find(key);
    // A second registration of a user class fails with 0, while an entry marked system is replaced
    // by the new one.
    if (existing != classes.end() && !existing->second->system)
        return 0;
    auto c = std::make_shared<WindowClass>();
    c->info = *wc;
    c->name = wc->lpszClassName;
    // Nulled so the stored WNDCLASSEXA keeps no pointer into the caller's memory; GetClassInfoExA
    // puts a name back on the copies it hands out.
    c->info.lpszClassName = nullptr; // the copy above owns the name
    // Out-of-range requests are clamped, not refused: -4 becomes 0 and 4096 becomes 1024.
    c->info.cbWndExtra = std::clamp(wc->cbWndExtra, 0, kMaxExtraBytes);
    c->system = system;
    classes[key] = c;
    // Each successful registration takes the next value while UserLock() is held: the first
    // returns 0xC000 and the next 0xC001. Values are not handed out again after UnregisterClassA.
    static ATOM nextAtom = 0xC000;
    return nextAtom++;
}
} // namespace detail

ATOM RegisterClassExA(const WNDCLASSEXA* wc)
{
    EnsureSystemClasses();
    return RegisterClassInternal(wc, false);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE)
{
    std::lock_guard lock(UserLock());
    auto c = FindClassLocked(className);
    // Built-in classes cannot be removed, and unknown names also give FALSE.
    if (!c || c->system)
        return FALSE;
    Classes().erase(Lower(className));
    return TRUE;
}

BOOL GetClassInfoExA(HINSTANCE, LPCSTR className, WNDCLASSEXA* out)
{
    EnsureSystemClasses();
    std::lock_guard lock(UserLock());
    auto c = FindClassLocked(className);
    if (!c || !out)
        return FALSE;
    *out = c->info;
    out->cbSize = sizeof(WNDCLASSEXA);
    // The caller's own spelling is returned, since the stored copy holds no name pointer.
    out->lpszClassName = className;
    return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size)
{
    LockedWindow w(hwnd);
    if (!w || !buffer || size <= 0)
        return 0;
    // Cuts to size - 1 bytes and always terminates: a class named "Edit" with size 3 gives "Ed"
    // and returns 2.
    size_t n = std::min(w->cls->name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

HINSTANCE GetModuleHandleA(LPCSTR)
{
    // Ignores the module name and returns the same fixed handle on every call.
    return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));
}

} // namespace platform
