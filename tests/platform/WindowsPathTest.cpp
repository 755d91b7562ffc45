// Windows paths, drives, files and special folders: drive C: in a prefix, Z:
// for reading the host's files, names found without regard to case, unsafe
// names refused, and nothing written outside the prefix.

#include "PrefixFixture.h"

#include "platform/Files.h"
#include "platform/SpecialFolders.h"
#include "platform/WinError.h"
#include "platform/WindowsPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace platform;
namespace fs = std::filesystem;

using WindowsPathTest = platform::test::PrefixFixture;

// Returns the host path that MapWindowsPath gives, or an empty string when it refuses, with the
// reason left in error, so a refusal shows up in a test as a mismatch against "".
std::string Map(const char* path, PathUse use, DWORD& error)
{
    std::string host;
    if (!MapWindowsPath(path, use, host, error))
        return "";
    return host;
}

// Writes data through the emulated CreateFileA, WriteFile and CloseHandle calls, so callers can
// read GetLastError after a false result to learn why it failed.
bool WriteWindowsFile(const char* path, const std::string& data)
{
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
    // CloseHandle is evaluated first so the handle is released whatever the write did; the result
    // is true only if the close, the write and the full byte count all succeed.
    return CloseHandle(file) && ok && written == data.size();
}

TEST_F(WindowsPathTest, DrivesMapToThePrefixAndTheHostRoot)
{
    DWORD error = 0;
    // "C:\\" maps to the prefix root itself, with no trailing slash added.
    EXPECT_EQ(Map("C:\\", PathUse::Write, error), DriveC());
    // A lower-case drive letter, both kinds of separator, the empty name from "//" and the "."
    // name all fold away, giving DriveC() + "/Program Files/App/a.exe".
    EXPECT_EQ(Map("c:/Program Files//App\\.\\a.exe", PathUse::Write, error),
              DriveC() + "/Program Files/App/a.exe");
    EXPECT_EQ(Map("Z:\\etc\\hostname", PathUse::Read, error), "/etc/hostname");
    // Z: is the host root, so "Z:\\" alone maps to "/".
    EXPECT_EQ(Map("Z:\\", PathUse::Read, error), "/");
    // The standard folders exist from the first use of the drive.
    for (const char* folder :
         {"Program Files", "WINDOWS/system32", "Documents and Settings/All Users/Start Menu/Programs"})
        EXPECT_TRUE(fs::is_directory(DriveC() + "/" + folder)) << folder;
}

TEST_F(WindowsPathTest, NamesAreFoundWithoutRegardToCase)
{
    // Folders made before the drive's first use in another case are used as they are.
    fs::create_directories(DriveC() + "/program files/quiet VISTAS");
    // These folders exist before PrepareDriveC runs, so it has to find and reuse them instead of
    // making its own spelling.
    fs::create_directories(DriveC() + "/Caf\xC3\xA9"); // "Café" in UTF-8
    ASSERT_TRUE(PrepareDriveC());
    // A second "Program Files" would sit beside "program files"; its absence shows the standard
    // folders reuse the existing one.
    EXPECT_FALSE(fs::exists(DriveC() + "/Program Files"));
    // Only the last name, which is missing, keeps the case it was given. Each earlier name takes
    // the case found on disk.
    DWORD error = 0;
    // Existing names are found as they are; the missing last name is made as given.
    EXPECT_EQ(Map("C:\\PROGRAM FILES\\Quiet Vistas\\New.txt", PathUse::Write, error),
              DriveC() + "/program files/quiet VISTAS/New.txt");
    // 1252 names: "CAFÉ" (0xC9) finds "Café"; new names become UTF-8.
    EXPECT_EQ(Map("C:\\CAF\xC9\\\xE9t\xE9", PathUse::Write, error),
              DriveC() + "/Caf\xC3\xA9/\xC3\xA9t\xC3\xA9");
    // Through the file calls too: written by one spelling, read by another.
    ASSERT_TRUE(WriteWindowsFile("C:\\program files\\QUIET VISTAS\\ReadMe.TXT", "hello"));
    std::vector<std::uint8_t> bytes;
    // The file written as "ReadMe.TXT" is read back through a spelling that differs in every name.
    ASSERT_TRUE(ReadWindowsFile("c:\\Program Files\\Quiet Vistas\\readme.txt", 100, bytes, error));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "hello");
    // The host file keeps the case used when it was created, not the case used when it was read.
    EXPECT_EQ(Slurp(DriveC() + "/program files/quiet VISTAS/ReadMe.TXT"), "hello");
    // Trailing dots and spaces go, as on the host.
    EXPECT_EQ(Map("C:\\a. .\\b.txt.", PathUse::Write, error), DriveC() + "/a/b.txt");
}

// Every case must fail in two places with the same code: MapWindowsPath, through its error output,
// and CreateFileA, through GetLastError.
TEST_F(WindowsPathTest, UnsafePathsAreRefused)
{
    struct Case
    {
        const char* path;
        DWORD error;
    };
    // Malformed names give ERROR_INVALID_NAME. These include "..", device names (even with an
    // extension or a space before it), control and reserved characters, UNC, "\\\\?\\", relative
    // and drive-relative paths, and a name made only of dots. A well-formed path on an unmapped
    // drive, or an empty one, gives ERROR_PATH_NOT_FOUND instead. Even "C:\\a\\..\\b", which would
    // stay inside the prefix, is refused. The "\x01" "b" split keeps the hex escape from taking
    // the 'b' as another digit.
    const Case cases[] = {
        {"C:\\Program Files\\..\\..\\..\\etc", ERROR_INVALID_NAME},
        {"C:\\..", ERROR_INVALID_NAME},
        {"C:\\a\\..\\b", ERROR_INVALID_NAME},
        {"C:\\con", ERROR_INVALID_NAME},
        {"C:\\dir\\NUL.txt", ERROR_INVALID_NAME},
        {"C:\\Com1 .log", ERROR_INVALID_NAME},
        {"C:\\lpt9", ERROR_INVALID_NAME},
        {"C:\\CONOUT$", ERROR_INVALID_NAME},
        {"C:\\a\x01"
         "b",
         ERROR_INVALID_NAME},
        {"C:\\new\nline", ERROR_INVALID_NAME},
        {"C:\\what?", ERROR_INVALID_NAME},
        {"C:\\a:stream", ERROR_INVALID_NAME},
        {"C:\\a|b", ERROR_INVALID_NAME},
        {"C:\\...", ERROR_INVALID_NAME},
        {"\\\\server\\share\\x", ERROR_INVALID_NAME},
        {"\\\\?\\C:\\x", ERROR_INVALID_NAME},
        {"relative\\file.txt", ERROR_INVALID_NAME},
        {"\\rooted", ERROR_INVALID_NAME},
        {"C:relative", ERROR_INVALID_NAME},
        {"D:\\file.txt", ERROR_PATH_NOT_FOUND},
        {"", ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        DWORD error = 0;
        // host starts empty and must stay empty, so a refusal leaves no partial mapping behind.
        std::string host;
        EXPECT_FALSE(MapWindowsPath(c.path, PathUse::Write, host, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(host, "");
        // CREATE_ALWAYS would create the file if the path got through, so this check also shows
        // that nothing was made.
        EXPECT_EQ(CreateFileA(c.path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    DWORD error = 0;
    std::string host;
    // One 300-character name makes a 303-character path. It is refused with a range error rather
    // than an invalid-name error, even for reading.
    EXPECT_FALSE(MapWindowsPath(("C:\\" + std::string(300, 'a')).c_str(), PathUse::Read, host, error));
    EXPECT_EQ(error, ERROR_FILENAME_EXCED_RANGE);
}

TEST_F(WindowsPathTest, NothingIsWrittenOutsideThePrefix)
{
    // mkdtemp makes a fresh folder outside the prefix. It must still be empty at the end, which
    // shows that no write escaped into it.
    char templ[] = "/tmp/qv-outside-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    std::string outside = templ;
    ASSERT_TRUE(PrepareDriveC());
    // Z: is for reading only.
    std::string zPath = "Z:" + outside + "/z.txt";
    // Turns the host path into a Z: path with backslashes, for example
    // "/tmp/qv-outside-XXXXXX/z.txt" becomes "Z:\\tmp\\qv-outside-XXXXXX\\z.txt" with the X's
    // filled in by mkdtemp.
    for (char& c : zPath)
        c = c == '/' ? '\\' : c;
    // The host folder belongs to the test and can be written, so ERROR_ACCESS_DENIED here comes
    // from Z: being read-only, not from host permissions.
    EXPECT_FALSE(WriteWindowsFile(zPath.c_str(), "x"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Appending "d" turns the name into a folder name. Creating a folder on Z: is refused in the
    // same way.
    EXPECT_FALSE(CreateDirectoryA((zPath + "d").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // A link planted in the prefix, to a folder outside it and to a file, is not written through.
    ASSERT_EQ(::symlink(outside.c_str(), (DriveC() + "/Program Files/Planted").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/target.txt").c_str(), (DriveC() + "/link.txt").c_str()), 0);
    // "planted" in lower case is found by the case-blind lookup and lands on the link, which must
    // be refused rather than followed.
    EXPECT_FALSE(WriteWindowsFile("C:\\Program Files\\planted\\a.txt", "x"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(CreateDirectoryA("C:\\Program Files\\Planted\\sub", nullptr));
    // link.txt points at a file that does not exist yet, so writing through it would create that
    // file outside the prefix.
    EXPECT_FALSE(WriteWindowsFile("C:\\LINK.TXT", "x"));
    EXPECT_TRUE(fs::is_empty(outside));
    fs::remove_all(outside);
}

TEST_F(WindowsPathTest, CreateDirectoryAnswersAlreadyExists)
{
    EXPECT_TRUE(CreateDirectoryA("C:\\Program Files\\Outer", nullptr));
    // On success the last error is set to ERROR_SUCCESS, not left over from an earlier call.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    SECURITY_ATTRIBUTES inherit = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // Another spelling of an existing folder counts as the same folder. Passing security
    // attributes does not change the answer.
    EXPECT_FALSE(CreateDirectoryA("C:\\PROGRAM FILES\\outer", &inherit));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Only the last name is created; a missing parent is reported, not made.
    EXPECT_FALSE(CreateDirectoryA("C:\\No\\Such\\Parent", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_TRUE(fs::is_directory(DriveC() + "/Program Files/Outer"));
    // The folder's attributes are exactly FILE_ATTRIBUTE_DIRECTORY, with no other bits set.
    EXPECT_EQ(GetFileAttributesA("C:\\program files\\outer"), FILE_ATTRIBUTE_DIRECTORY);
}

// Files and folders are removed by Windows path: a file never as a folder or
// the other way round, a folder only when empty, and never through a link.
TEST_F(WindowsPathTest, FilesAndEmptyFoldersAreRemoved)
{
    ASSERT_TRUE(CreateDirectoryA("C:\\Program Files\\Outer", nullptr));
    ASSERT_TRUE(WriteWindowsFile("C:\\Program Files\\Outer\\a.txt", "a"));
    EXPECT_FALSE(DeleteFileA("C:\\Program Files\\Outer"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(RemoveDirectoryA("C:\\Program Files\\Outer"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_FALSE(RemoveDirectoryA("C:\\Program Files\\Outer\\a.txt"));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    // This file sits in the prefix's parent folder, one level outside drive C:.
    std::string outside = DriveC() + "/../outside.txt";
    std::ofstream(outside) << "keep";
    ASSERT_EQ(::symlink(outside.c_str(), (DriveC() + "/Program Files/Outer/link.txt").c_str()), 0);
    // Deleting a link is refused outright, not done through it. The target keeps "keep", as the
    // next lines check.
    EXPECT_FALSE(DeleteFileA("C:\\program files\\OUTER\\link.txt"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Slurp(outside), "keep");
    ::unlink((DriveC() + "/Program Files/Outer/link.txt").c_str());
    EXPECT_TRUE(DeleteFileA("C:\\Program Files\\Outer\\A.TXT"));
    EXPECT_FALSE(DeleteFileA("C:\\Program Files\\Outer\\a.txt"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(RemoveDirectoryA("C:\\Program Files\\Outer"));
    EXPECT_FALSE(fs::exists(DriveC() + "/Program Files/Outer"));
    // The parent still exists, so a folder that is already gone gives ERROR_FILE_NOT_FOUND, not
    // ERROR_PATH_NOT_FOUND.
    EXPECT_FALSE(RemoveDirectoryA("C:\\Program Files\\Outer"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(WindowsPathTest, FilesAreWrittenWholeOnClose)
{
    const char* path = "C:\\Program Files\\App.exe";
    ASSERT_TRUE(WriteWindowsFile(path, "old"));
    // Replacing an existing file succeeds but sets ERROR_ALREADY_EXISTS.
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "new ", 4, &written, nullptr));
    ASSERT_TRUE(WriteFile(file, "data", 4, &written, nullptr));
    // The handle reports 8 bytes, the two 4-byte writes, while the host file still holds the old 3
    // bytes.
    EXPECT_EQ(GetFileSize(file, nullptr), 8u);
    // Until closed, readers see the old file.
    std::string host = DriveC() + "/Program Files/App.exe";
    EXPECT_EQ(Slurp(host), "old");
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(Slurp(host), "new data");
    // Programs are made executable; other files are not.
    EXPECT_EQ(::access(host.c_str(), X_OK), 0);
    ASSERT_TRUE(WriteWindowsFile("C:\\readme.rtf", "{\\rtf1}"));
    EXPECT_NE(::access((DriveC() + "/readme.rtf").c_str(), X_OK), 0);
    // No temporary file is left behind.
    for (const auto& entry : fs::directory_iterator(DriveC() + "/Program Files"))
        EXPECT_EQ(entry.path().filename().string().find(".qvtmp-"), std::string::npos);
    // CREATE_NEW refuses an existing file; a stale or foreign handle is unknown.
    EXPECT_EQ(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    // file was closed at the earlier CloseHandle, so using it again must fail with
    // ERROR_INVALID_HANDLE.
    EXPECT_FALSE(WriteFile(file, "x", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // A missing folder is ERROR_PATH_NOT_FOUND.
    EXPECT_FALSE(WriteWindowsFile("C:\\Missing\\a.txt", "x"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(WindowsPathTest, FilesAreReadByHandle)
{
    ASSERT_TRUE(WriteWindowsFile("C:\\data.bin", "0123456789"));
    HANDLE file =
        CreateFileA("c:\\DATA.BIN", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(file, nullptr), 10u);
    // SetFilePointer returns the new position, 4. A 16-byte read from there returns only the 6
    // bytes that remain, "456789".
    EXPECT_EQ(SetFilePointer(file, 4, nullptr, FILE_BEGIN), 4u);
    char buffer[16] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "456789");
    // At the end of the file, ReadFile still succeeds but reports 0 bytes.
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 0u);
    // A handle opened with GENERIC_READ refuses writes.
    EXPECT_FALSE(WriteFile(file, "x", 1, &read, nullptr));
    EXPECT_TRUE(CloseHandle(file));
    // Closing the same handle a second time fails.
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(CreateFileA("C:\\absent.bin", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A device on Z: is refused rather than read without end.
    EXPECT_EQ(CreateFileA("Z:\\dev\\zero", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
}

TEST_F(WindowsPathTest, ModuleFileNameIsAZPathThatReadsBack)
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    ASSERT_GT(length, 3u);
    // A length below the buffer size shows the path was not cut short.
    ASSERT_LT(length, sizeof path);
    EXPECT_EQ(std::string(path, 3), "Z:\\");
    // The returned length does not count the terminating NUL.
    EXPECT_EQ(std::strlen(path), length);
    DWORD error = 0;
    // Mapping the Z: path back must give the same host path as /proc/self/exe.
    EXPECT_EQ(Map(path, PathUse::Read, error), fs::read_symlink("/proc/self/exe").string());
    // The program beside which a package would lie can be opened by that path.
    HANDLE self = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(self, INVALID_HANDLE_VALUE);
    CloseHandle(self);
    // Too small a buffer: cut, terminated, ERROR_INSUFFICIENT_BUFFER.
    char small[5];
    // With a 5-byte buffer the call returns 5 and writes 4 characters plus a NUL, so small holds
    // "Z:\\" and the next character.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 5u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(small), std::string(path, 4));
}

TEST_F(WindowsPathTest, FreeSpaceOfTheDrives)
{
    ULARGE_INTEGER available{}, total{}, free{};
    ASSERT_TRUE(GetDiskFreeSpaceExA("C:\\", &available, &total, &free));
    EXPECT_GT(total.QuadPart, 0u);
    // The three counts must keep the order available ≤ free ≤ total.
    EXPECT_LE(available.QuadPart, free.QuadPart);
    EXPECT_LE(free.QuadPart, total.QuadPart);
    // Null pointers for total and free are accepted.
    EXPECT_TRUE(GetDiskFreeSpaceExA("Z:\\", &available, nullptr, nullptr));
    // A drive that does not exist, or a folder that cannot be read, reports failure.
    EXPECT_FALSE(GetDiskFreeSpaceExA("Q:\\", &available, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // A missing folder on a drive that exists is ERROR_PATH_NOT_FOUND, just like a missing drive.
    EXPECT_FALSE(GetDiskFreeSpaceExA("C:\\No Such Folder\\", &available, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(WindowsPathTest, SpecialFolders)
{
    const std::string user = WindowsUserName();
    struct Case
    {
        int csidl;
        std::string path;
    };
    const Case cases[] = {
        {CSIDL_COMMON_PROGRAMS, "C:\\Documents and Settings\\All Users\\Start Menu\\Programs"},
        {CSIDL_SYSTEM, "C:\\WINDOWS\\system32"},
        {CSIDL_PROGRAM_FILES, "C:\\Program Files"},
        {CSIDL_DESKTOPDIRECTORY, "C:\\Documents and Settings\\" + user + "\\Desktop"},
        {CSIDL_APPDATA, "C:\\Documents and Settings\\" + user + "\\Application Data"},
        {CSIDL_PERSONAL, "C:\\Documents and Settings\\" + user + "\\My Documents"},
        {CSIDL_PROGRAMS, "C:\\Documents and Settings\\" + user + "\\Start Menu\\Programs"},
    };
    for (const auto& c : cases)
    {
        // "junk" would survive if the call left the buffer untouched, so the comparison shows it
        // was written over.
        char path[MAX_PATH] = "junk";
        ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, c.csidl, FALSE)) << c.csidl;
        EXPECT_EQ(std::string(path), c.path);
        EXPECT_EQ(GetFileAttributesA(path), FILE_ATTRIBUTE_DIRECTORY) << path;
        EXPECT_EQ(SHGetFolderPathA(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
        EXPECT_EQ(std::string(path), c.path);
    }
    char path[MAX_PATH];
    // A CSIDL missing from the table fails in both calls: FALSE here and E_INVALIDARG in the next.
    EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, 0x7F, FALSE));
    EXPECT_EQ(SHGetFolderPathA(nullptr, 0x7F, nullptr, 0, path), E_INVALIDARG);
    // With create, a removed folder comes back.
    fs::remove_all(DriveC() + "/Documents and Settings/" + user + "/My Documents");
    // With create set to TRUE, asking for My Pictures rebuilds the removed My Documents as well as
    // the folder inside it.
    EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_MYPICTURES, TRUE));
    EXPECT_TRUE(fs::is_directory(DriveC() + "/Documents and Settings/" + user + "/My Documents/My Pictures"));
}

} // namespace
