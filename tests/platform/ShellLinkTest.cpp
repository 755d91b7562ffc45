// Shell links made through COM as the installer makes them, saved as .lnk
// files that another tool (lnkinfo, of liblnk-utils) reads back.

#include "PrefixFixture.h"

#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/ShellLink.h"
#include "platform/ShellLinkFile.h"
#include "platform/SpecialFolders.h"
#include "platform/WindowsPath.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

using namespace platform;
namespace fs = std::filesystem;

using ShellLinkTest = platform::test::PrefixFixture;

// lnkinfo's report of a file, or "" when lnkinfo cannot be run.
std::string LnkInfo(const std::string& path)
{
    // A missing lnkinfo fails the test here, but the function goes on; popen still runs the shell,
    // and its complaint, merged by 2>&1, becomes the report.
    EXPECT_NE(FindProgramOnPath("lnkinfo"), "") << "lnkinfo (package liblnk-utils) is missing: run scripts/bootstrap";
    std::string command = "lnkinfo '" + path + "' 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return "";
    std::string out;
    std::array<char, 512> buffer;
    // Reads until fread returns 0, at the end of the output or on an error.
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        out.append(buffer.data(), n);
    ::pclose(pipe);
    return out;
}

// Makes a shortcut the way the installer does; answers the HRESULT of Save.
HRESULT MakeShortcut(const std::string& target, const std::string& description, const std::string& linkPath)
{
    // Each call adds one CoInitialize on the calling thread; ComRulesAndRefusedPaths ends with one
    // CoUninitialize for each of its three calls.
    EXPECT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    IShellLinkA* link = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                  reinterpret_cast<void**>(&link));
    if (FAILED(hr))
        return hr;
    link->SetPath(target.c_str());
    link->SetDescription(description.c_str());
    IPersistFile* file = nullptr;
    hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(hr))
    {
        WCHAR wide[MAX_PATH];
        // The link path is widened from the ANSI code page for IPersistFile::Save; a path that
        // does not fit in MAX_PATH wide characters makes the conversion give 0, answered as
        // E_INVALIDARG without saving.
        int n = MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, wide, MAX_PATH);
        hr = n > 0 ? file->Save(wide, TRUE) : E_INVALIDARG;
        file->Release();
    }
    link->Release();
    return hr;
}

TEST_F(ShellLinkTest, LnkinfoReadsTheTargetAndDescription)
{
    ASSERT_TRUE(CreateDirectoryA("C:\\Program Files\\Outer", nullptr));
    ASSERT_TRUE(CreateDirectoryA("C:\\Program Files\\Outer\\Product", nullptr));
    HANDLE exe = CreateFileA("C:\\Program Files\\Outer\\Product\\QuietVistas.exe", GENERIC_WRITE, 0, nullptr,
                             CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(exe, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // The target holds 10 bytes, the size the link's header must record below.
    ASSERT_TRUE(WriteFile(exe, "MZ program", 10, &written, nullptr));
    ASSERT_TRUE(CloseHandle(exe));
    char programs[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, programs, CSIDL_COMMON_PROGRAMS, FALSE));
    std::string folder = std::string(programs) + "\\Outer";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((folder + "\\Product").c_str(), nullptr));
    std::string linkPath = folder + "\\Product\\QuietVistas.lnk";
    const std::string target = "C:\\Program Files\\Outer\\Product\\QuietVistas.exe";
    ASSERT_EQ(MakeShortcut(target, "QuietVistas.exe", linkPath), S_OK);

    // The host file where a link saved in the common Programs folder must land inside the prefix.
    std::string host =
        DriveC() + "/Documents and Settings/All Users/Start Menu/Programs/Outer/Product/QuietVistas.lnk";
    ASSERT_TRUE(fs::is_regular_file(host));
    std::string report = LnkInfo(host);
    SCOPED_TRACE(report);
    EXPECT_NE(report.find("Local path"), std::string::npos);
    EXPECT_NE(report.find(target), std::string::npos);
    EXPECT_NE(report.find("Description"), std::string::npos);
    EXPECT_NE(report.find(": QuietVistas.exe"), std::string::npos);
    EXPECT_NE(report.find("File size"), std::string::npos);

    // Our own reader agrees, and the header records the target's size.
    std::vector<std::uint8_t> bytes;
    DWORD error = 0;
    ASSERT_TRUE(ReadWindowsFile(linkPath.c_str(), 1 << 20, bytes, error));
    ShellLinkData data;
    ASSERT_TRUE(ParseShellLink(bytes, data));
    EXPECT_EQ(data.m_sTarget, target);
    EXPECT_EQ(data.m_sDescription, "QuietVistas.exe");
    EXPECT_EQ(data.m_dwFileSize, 10u);
    // A shell link file begins with its header size, 0x4C, in little-endian order.
    EXPECT_EQ(bytes[0], 0x4C);
}

TEST_F(ShellLinkTest, EveryFieldRoundTrips)
{
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    IShellLinkA* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    // \xE9 and \x80 are bytes above 127 in the ANSI code page; path and description must come back
    // byte for byte after the save and load.
    EXPECT_EQ(link->SetPath("C:\\WINDOWS\\system32\\caf\xE9.scr"), S_OK);
    EXPECT_EQ(link->SetDescription("Caf\xE9 \x80 saver"), S_OK);
    EXPECT_EQ(link->SetWorkingDirectory("C:\\WINDOWS"), S_OK);
    EXPECT_EQ(link->SetArguments("/s \"x y\""), S_OK);
    EXPECT_EQ(link->SetIconLocation("C:\\WINDOWS\\icon.ico", 3), S_OK);
    // A description of INFOTIPSIZE characters is refused, and the earlier one stays, as
    // GetDescription shows after the load.
    EXPECT_EQ(link->SetDescription(std::string(INFOTIPSIZE, 'd').c_str()), E_INVALIDARG);
    IPersistFile* file = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    // Saved with fRemember TRUE, so GetCurFile answers this name; the caller frees it with
    // CoTaskMemFree.
    ASSERT_EQ(file->Save(u"C:\\saver.lnk", TRUE), S_OK);
    LPOLESTR current = nullptr;
    ASSERT_EQ(file->GetCurFile(&current), S_OK);
    EXPECT_EQ(std::u16string(current), u"C:\\saver.lnk");
    CoTaskMemFree(current);
    file->Release();
    link->Release();

    std::string report = LnkInfo(DriveC() + "/saver.lnk");
    // Only the ASCII part of the path is searched for in lnkinfo's report.
    EXPECT_NE(report.find("C:\\WINDOWS\\system32\\caf"), std::string::npos) << report;
    EXPECT_NE(report.find("Working directory"), std::string::npos) << report;
    EXPECT_NE(report.find("/s \"x y\""), std::string::npos) << report;

    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    // A fresh object loads the link by a differently cased name, which must still find
    // C:\saver.lnk.
    ASSERT_EQ(file->Load(u"c:\\SAVER.LNK", 0), S_OK);
    char text[MAX_PATH];
    int icon = 0;
    // Every getter overwrites the same buffer, so each value is checked before the next call.
    link->GetPath(text, MAX_PATH, nullptr, 0);
    EXPECT_STREQ(text, "C:\\WINDOWS\\system32\\caf\xE9.scr");
    link->GetDescription(text, MAX_PATH);
    EXPECT_STREQ(text, "Caf\xE9 \x80 saver");
    link->GetWorkingDirectory(text, MAX_PATH);
    EXPECT_STREQ(text, "C:\\WINDOWS");
    link->GetArguments(text, MAX_PATH);
    EXPECT_STREQ(text, "/s \"x y\"");
    link->GetIconLocation(text, MAX_PATH, &icon);
    EXPECT_STREQ(text, "C:\\WINDOWS\\icon.ico");
    EXPECT_EQ(icon, 3);
    file->Release();
    link->Release();
    CoUninitialize();
    CoUninitialize();
}

TEST_F(ShellLinkTest, ComRulesAndRefusedPaths)
{
    // Without CoInitialize on this thread, as on the host.
    std::thread([] {
        void* object = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, &object),
                  CO_E_NOTINITIALIZED);
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
        // An interface ID given as a class ID names no class, while the shell link object does
        // answer IPersist; that reference is released at once.
        EXPECT_EQ(CoCreateInstance(IID_IPersistFile, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, &object),
                  REGDB_E_CLASSNOTREG);
        EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IPersist, &object),
                  S_OK);
        static_cast<IUnknown*>(object)->Release();
        CoUninitialize();
        CoUninitialize();
    }).join();
    // Saved only inside the prefix, never on Z: or over a planted link.
    EXPECT_FALSE(SUCCEEDED(MakeShortcut("C:\\a.exe", "a", "Z:\\tmp\\a.lnk")));
    EXPECT_FALSE(SUCCEEDED(MakeShortcut("C:\\a.exe", "a", "C:\\..\\a.lnk")));
    EXPECT_FALSE(SUCCEEDED(MakeShortcut("C:\\a.exe", "a", "C:\\No Folder\\a.lnk")));
    CoUninitialize();
    CoUninitialize();
    CoUninitialize();
}

} // namespace
