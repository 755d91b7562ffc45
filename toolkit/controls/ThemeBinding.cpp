#include "toolkit/controls/ThemeBinding.h"

namespace toolkit {

namespace {

// This host has no visual-style library: every lookup fails.
class NoThemeLoader final : public ThemeLibraryLoader
{
public:
    void* Load(const char*) override { return nullptr; }
    void* Find(void*, const char*) override { return nullptr; }
    void Free(void*) override {}
};

ThemeLibraryLoader& HostLoader()
{
    static NoThemeLoader loader;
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
