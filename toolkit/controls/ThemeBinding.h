#pragma once

#include "platform/Types.h"

namespace toolkit {

// The optional visual-style functions. Either the library and all three functions are
// bound, or nothing is and every control draws in the classic look.
struct ThemeBinding
{
    using OpenThemeDataFn = platform::HANDLE (*)(platform::HWND, const wchar_t*);
    using DrawThemeBackgroundFn = long (*)(platform::HANDLE, platform::HDC, int, int, const platform::RECT*,
                                           const platform::RECT*);
    using DrawThemeTextFn = long (*)(platform::HANDLE, platform::HDC, int, int, const wchar_t*, int,
                                     platform::DWORD, platform::DWORD, const platform::RECT*);

    void* m_hLibrary = nullptr;
    OpenThemeDataFn m_pOpenThemeData = nullptr;
    DrawThemeBackgroundFn m_pDrawThemeBackground = nullptr;
    DrawThemeTextFn m_pDrawThemeText = nullptr;

    bool IsBound() const { return m_hLibrary != nullptr; }
};

// Where the theme library comes from. The default loader offers the platform's own theme
// engine (platform/Theme.h), absent when QV_THEME=classic; tests give their own.
class ThemeLibraryLoader
{
public:
    virtual ~ThemeLibraryLoader() = default;
    virtual void* Load(const char* library) = 0;
    virtual void* Find(void* library, const char* function) = 0;
    virtual void Free(void* library) = 0;
};

// Binds the theme functions of "uxTheme.dll" through the loader (or the host's, when
// null). A missing library or function leaves the whole binding empty.
ThemeBinding BindTheme(ThemeLibraryLoader* loader);

// Gives the library back; the binding is empty afterwards.
void UnbindTheme(ThemeBinding& binding, ThemeLibraryLoader* loader);

} // namespace toolkit
