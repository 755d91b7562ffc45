/*
 * Binds the three visual-style functions through a ThemeLibraryLoader. When no loader is given, a
 * built-in one serves the platform's theme engine under the name "uxTheme.dll". BindTheme frees
 * the library again if any function is missing, so a binding is either complete or empty.
 * UnbindTheme frees the library through the loader and resets the binding.
 */
#include "toolkit/controls/ThemeBinding.h"

#include <strings.h>

#include "platform/Theme.h"

namespace toolkit {

namespace {

// The platform's own visual-style engine stands in for "uxTheme.dll". With
// QV_THEME=classic it is absent and every lookup fails.
class PlatformThemeLoader final : public ThemeLibraryLoader
{
public:
    void* Load(const char* library) override
    {
        // The name is compared without regard to case. Any other library, or a host without the
        // theme engine, gives null.
        if (!library || strcasecmp(library, "uxTheme.dll") != 0 || !platform::ThemeLibraryPresent())
            return nullptr;
        // The address of the token is the handle: it is non-null and belongs to this loader alone,
        // so Find can tell its own library from any other pointer.
        return &m_token;
    }
    void* Find(void* library, const char* function) override
    {
        return library == &m_token ? platform::FindThemeFunction(function) : nullptr;
    }
    void Free(void*) override {}

private:
    int m_token = 0;
};

ThemeLibraryLoader& HostLoader()
{
    static PlatformThemeLoader loader;
    return loader;
}

} // namespace

ThemeBinding BindTheme(ThemeLibraryLoader* loader)
{
    ThemeLibraryLoader& from = loader ? *loader : HostLoader();
    ThemeBinding binding;
    void* library = from.Load("uxTheme.dll");
    if (!library)
        return binding;
    void* open = from.Find(library, "OpenThemeData");
    void* background = from.Find(library, "DrawThemeBackground");
    void* text = from.Find(library, "DrawThemeText");
    if (!open || !background || !text)
    {
        from.Free(library);
        return binding;
    }
    binding.m_hLibrary = library;
    binding.m_pOpenThemeData = reinterpret_cast<ThemeBinding::OpenThemeDataFn>(open);
    binding.m_pDrawThemeBackground = reinterpret_cast<ThemeBinding::DrawThemeBackgroundFn>(background);
    binding.m_pDrawThemeText = reinterpret_cast<ThemeBinding::DrawThemeTextFn>(text);
    return binding;
}

void UnbindTheme(ThemeBinding& binding, ThemeLibraryLoader* loader)
{
    if (binding.m_hLibrary)
        (loader ? *loader : HostLoader()).Free(binding.m_hLibrary);
    binding = ThemeBinding{};
}

} // namespace toolkit
