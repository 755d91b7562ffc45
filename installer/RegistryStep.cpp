// The registry step of the install (the package's values under the product's
// key, written only when absent, then the installer's own values) and the
// finish screen's system setting.

#include "installer/InstallListing.h"
#include "installer/InstallSession.h"
#include "installer/Texts.h"
#include "platform/Registry.h"
#include "platform/WinError.h"

#include <cstring>

namespace installer {

namespace {

using platform::HKEY;

// Opens name under parent with full access, or makes it (made tells which).
bool OpenOrCreate(HKEY parent, const char* name, HKEY& key, bool& made)
{
    // Tries to open with full access first and creates only when that fails. made is true whenever
    // the create call succeeds, so on that path the result equals made.
    made = false;
    if (platform::RegOpenKeyExA(parent, name, 0, platform::KEY_ALL_ACCESS, &key) == platform::ERROR_SUCCESS)
        return true;
    platform::DWORD disposition = 0;
    made = platform::RegCreateKeyExA(parent, name, 0, nullptr, platform::REG_OPTION_NON_VOLATILE,
                                     platform::KEY_READ | platform::KEY_WRITE, nullptr, &key,
                                     &disposition) == platform::ERROR_SUCCESS;
    return made;
}

// A value exists when it can be read; one larger than the query's buffer
// exists too.
bool ValueExists(HKEY key, const char* name)
{
    // Any read failure other than ERROR_MORE_DATA, a missing value included, counts as absent.
    platform::BYTE buffer[500];
    platform::DWORD size = sizeof buffer;
    platform::DWORD type = 0;
    platform::LONG result = platform::RegQueryValueExA(key, name, nullptr, &type, buffer, &size);
    return result == platform::ERROR_SUCCESS || result == platform::ERROR_MORE_DATA;
}

bool SetText(HKEY key, const char* name, const std::string& text)
{
    // The size includes the terminating NUL, so "abc" is written as 4 bytes.
    return platform::RegSetValueExA(key, name, 0, platform::REG_SZ,
                                    reinterpret_cast<const platform::BYTE*>(text.c_str()),
                                    platform::DWORD(text.size() + 1)) == platform::ERROR_SUCCESS;
}

} // namespace

InstallOutcome InstallSession::RegistryStep()
{
    HKEY root = nullptr;
    // The root key must already exist under HKEY_CURRENT_USER; it is only opened, never made.
    if (platform::RegOpenKeyExA(platform::HKEY_CURRENT_USER, Text(kRootKey), 0,
                                platform::KEY_READ | platform::KEY_WRITE, &root) != platform::ERROR_SUCCESS)
        return Abort(InstallOutcome::RegistryError, Text(kRegistryError));
    HKEY outer = nullptr;
    HKEY product = nullptr;
    // Closes in reverse order of opening. outer and product may still be null here, while root is
    // always open.
    auto closeAll = [&] {
        if (product)
            platform::RegCloseKey(product);
        if (outer)
            platform::RegCloseKey(outer);
        platform::RegCloseKey(root);
    };
    bool outerMade = false;
    bool productMade = false;
    bool opened = OpenOrCreate(root, m_plan.outerFolder.c_str(), outer, outerMade);
    std::string outerPath = FormatText(Text(kJoin2), Text(kRootKey), m_plan.outerFolder.c_str());
    // A made key is journaled before the next open is checked, so it is listed even when the
    // product key then fails.
    if (outerMade)
        Tell([&](InstallJournal& j) { j.RegistryKeyMade(outerPath); });
    // When the outer key failed, the product key is not tried.
    opened = opened && OpenOrCreate(outer, m_plan.productFolder.c_str(), product, productMade);
    std::string productPath = FormatText(Text(kJoin2), outerPath.c_str(), m_plan.productFolder.c_str());
    if (productMade)
        Tell([&](InstallJournal& j) { j.RegistryKeyMade(productPath); });
    if (!opened)
    {
        closeAll();
        return Abort(InstallOutcome::RegistryError, Text(kRegistryError));
    }

    std::string keyPath =
        FormatText(Text(kJoin3), Text(kRootKey), m_plan.outerFolder.c_str(), m_plan.productFolder.c_str());
    auto report = [&](const std::string& name, RegistryWrite what) {
        Tell([&](InstallJournal& j) { j.RegistryValue(keyPath, name, what); });
    };

    // The package's values: name, then its type and its data after it.
    std::string listKey = Text(kRegistryListKey);
    std::string typeKey = Text(kTypeKey);
    std::string dataKey = Text(kDataKey);
    std::string numberType = Text(kNumberType);
    std::string textType = Text(kTextType);
    bool failed = false;
    // Each value is read as a name and then find-next type and find-next data, after which
    // find-next moves on to the next name. The loop stops after the first failed write.
    for (const char* value = m_reader->FindFirst(listKey.c_str()); value && !failed;
         value = m_reader->FindNext(listKey.c_str()))
    {
        std::string name = value;
        const char* typeText = m_reader->FindNext(typeKey.c_str());
        std::string type = typeText ? typeText : "";
        const char* dataText = typeText ? m_reader->FindNext(dataKey.c_str()) : nullptr;
        std::string data = dataText ? dataText : "";
        // A name without a type or data is skipped, and the next find-next looks for a name again.
        if (!typeText || !dataText)
            continue;
        // The package's values never overwrite existing ones. Only values of the two known types
        // are reported as kept.
        if (ValueExists(product, name.c_str()))
        {
            if (type == numberType || type == textType)
                report(name, RegistryWrite::Kept);
            continue;
        }
        // An unknown type leaves result at success, so it is neither written nor reported and does
        // not fail the step.
        platform::LONG result = platform::ERROR_SUCCESS;
        if (type == numberType)
        {
            // Stored as a 4-byte REG_DWORD.
            platform::DWORD number = ParseRegistryNumber(data.c_str());
            result =
                platform::RegSetValueExA(product, name.c_str(), 0, platform::REG_DWORD,
                                         reinterpret_cast<const platform::BYTE*>(&number), sizeof number);
        }
        else if (type == textType)
        {
            result =
                SetText(product, name.c_str(), data) ? platform::ERROR_SUCCESS : platform::ERROR_CANTWRITE;
        }
        failed = result != platform::ERROR_SUCCESS;
        if (!failed && (type == numberType || type == textType))
            report(name, RegistryWrite::Created);
    }
    if (failed)
    {
        closeAll();
        return Abort(InstallOutcome::RegistryError, Text(kRegistryError));
    }

    // The installer's own values.
    auto setOwn = [&](const std::string& name, const std::string& text) {
        bool existed = ValueExists(product, name.c_str());
        if (!SetText(product, name.c_str(), text))
            return false;
        report(name, existed ? RegistryWrite::Replaced : RegistryWrite::Created);
        return true;
    };
    // Each own value is written only after the previous one succeeded. The start-menu and
    // product-folder values are always overwritten, while an existing identifier is kept.
    bool written = setOwn(Text(kStartMenuValue), StartMenuFolder());
    if (written)
        written = setOwn(Text(kProductFolderValue), ProductFolder());
    std::string identifierName = Text(kIdentifierValue);
    if (written && !ValueExists(product, identifierName.c_str()))
        written = setOwn(identifierName, std::string(m_options.identifier.data()));
    else if (written)
        report(identifierName, RegistryWrite::Kept);
    // Keys are closed on both outcomes before returning.
    closeAll();
    if (!written)
        return Abort(InstallOutcome::RegistryError, Text(kRegistryError));
    return InstallOutcome::Installed;
}

// Both the setting key and its subkey must already exist; neither is created. The result is false
// when either cannot be opened or the value cannot be set.
bool WriteSystemSetting(const std::string& systemFolder)
{
    std::string text = FormatText(Text(kSettingFormat), systemFolder.c_str());
    HKEY key = nullptr;
    if (platform::RegOpenKeyExA(platform::HKEY_CURRENT_USER, Text(kSettingKey), 0,
                                platform::KEY_READ | platform::KEY_WRITE, &key) != platform::ERROR_SUCCESS)
        return false;
    HKEY sub = nullptr;
    if (platform::RegOpenKeyExA(key, Text(kSettingSubKey), 0, platform::KEY_READ | platform::KEY_WRITE,
                                &sub) != platform::ERROR_SUCCESS)
    {
        platform::RegCloseKey(key);
        return false;
    }
    bool written = SetText(sub, Text(kSettingValue), text);
    platform::RegCloseKey(sub);
    platform::RegCloseKey(key);
    return written;
}

} // namespace installer
