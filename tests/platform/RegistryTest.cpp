// The registry in PREFIX/user.reg: REGEDIT4 text that round-trips every value,
// host error codes, and changes from several processes at once that lose
// nothing.

#include "PrefixFixture.h"

#include "platform/Registry.h"
#include "platform/WinError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace platform;

using RegistryTest = platform::test::PrefixFixture;

// The size counts the terminating NUL, so "abc" is stored as 4 bytes.
LONG SetText(HKEY key, const char* name, const std::string& text)
{
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
}

LONG SetNumber(HKEY key, const char* name, DWORD number)
{
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
}

std::string QueryText(HKEY key, const char* name)
{
    char buffer[500];
    DWORD size = sizeof buffer, type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ || size == 0)
        return "<none>";
    return std::string(buffer, size - 1);
}

// Creates Software\Outer\Product under HKEY_CURRENT_USER and closes the two outer handles; the
// caller must close the returned one.
HKEY CreateProductKey()
{
    HKEY software = nullptr, outer = nullptr, product = nullptr;
    DWORD disposition = 0;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ | KEY_WRITE, &software),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCreateKeyExA(software, "Outer", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                              nullptr, &outer, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCreateKeyExA(outer, "Product", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                              nullptr, &product, &disposition),
              ERROR_SUCCESS);
    RegCloseKey(outer);
    RegCloseKey(software);
    return product;
}

TEST_F(RegistryTest, ValuesRoundTripThroughTheFile)
{
    HKEY product = CreateProductKey();
    ASSERT_NE(product, nullptr);
    // Each value tests one kind of escaping: backslashes, quotes, bytes above 0x7F, CR/LF, the
    // default value (null name) and dwords.
    const std::string folder = "C:\\Program Files\\Outer\\Product";
    const std::string quoted = "say \"hi\" \\ to \\\\server\\";
    const std::string high = "Caf\xE9 \x80 \xFF\x81";
    const std::string lines = "one\r\ntwo";
    ASSERT_EQ(SetText(product, "Folder", folder), ERROR_SUCCESS);
    ASSERT_EQ(SetText(product, "Quoted \"name\"", quoted), ERROR_SUCCESS);
    ASSERT_EQ(SetText(product, "High\xE9", high), ERROR_SUCCESS);
    ASSERT_EQ(SetText(product, "Lines", lines), ERROR_SUCCESS);
    ASSERT_EQ(SetText(product, nullptr, "default"), ERROR_SUCCESS);
    ASSERT_EQ(SetNumber(product, "Count", 10), ERROR_SUCCESS);
    ASSERT_EQ(SetNumber(product, "Big", 0xFFFFFFFEu), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(product), ERROR_SUCCESS);

    std::string file = Slurp(m_prefix + "/user.reg");
    // The file starts with the REGEDIT4 header and uses CRLF line ends.
    EXPECT_EQ(file.compare(0, 10, "REGEDIT4\r\n"), 0);
    // Expected lines: backslashes and quotes get a backslash each, and high bytes are written raw.
    // The CR/LF string becomes hex(1) bytes ending in 00, the default value is written as @, and
    // dwords use eight lowercase hex digits (10 gives 0000000a).
    for (const std::string& line : {
             std::string("[HKEY_CURRENT_USER\\Software\\Outer\\Product]\r\n"),
             std::string("\"Folder\"=\"C:\\\\Program Files\\\\Outer\\\\Product\"\r\n"),
             std::string("\"Quoted \\\"name\\\"\"=\"say \\\"hi\\\" \\\\ to \\\\\\\\server\\\\\"\r\n"),
             std::string("\"High\xE9\"=\"Caf\xE9 \x80 \xFF\x81\"\r\n"),
             std::string("\"Lines\"=hex(1):6f,6e,65,0d,0a,74,77,6f,00\r\n"),
             std::string("@=\"default\"\r\n"),
             std::string("\"Count\"=dword:0000000a\r\n"),
             std::string("\"Big\"=dword:fffffffe\r\n"),
         })
        EXPECT_NE(file.find(line), std::string::npos) << line;

    // Reopened (names without regard to case), every value reads back.
    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\outer\\PRODUCT", 0, KEY_READ, &again),
              ERROR_SUCCESS);
    EXPECT_EQ(QueryText(again, "folder"), folder);
    EXPECT_EQ(QueryText(again, "Quoted \"name\""), quoted);
    // The case-blind match also folds the high byte in the name, not just ASCII letters.
    EXPECT_EQ(QueryText(again, "HIGH\xC9"), high);
    EXPECT_EQ(QueryText(again, "Lines"), lines);
    // An empty name reads the default value that was set with a null name.
    EXPECT_EQ(QueryText(again, ""), "default");
    DWORD number = 0, size = sizeof number, type = 0;
    ASSERT_EQ(RegQueryValueExA(again, "Count", nullptr, &type, reinterpret_cast<BYTE*>(&number), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(number, 10u);
    // size is reset because the previous query overwrote it with the length it returned.
    size = sizeof number;
    ASSERT_EQ(RegQueryValueExA(again, "Big", nullptr, &type, reinterpret_cast<BYTE*>(&number), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(number, 0xFFFFFFFEu);
    RegCloseKey(again);
}

TEST_F(RegistryTest, ErrorCodes)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Absent", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // A failed open leaves the output handle null.
    EXPECT_EQ(key, nullptr);
    // The keys of every profile exist from the start.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ | KEY_WRITE, &key),
              ERROR_SUCCESS);
    EXPECT_EQ(SetText(key, "SCRNSAVE.EXE", "C:\\WINDOWS\\system32\\qv.scr"), ERROR_SUCCESS);
    EXPECT_EQ(QueryText(key, "scrnsave.exe"), "C:\\WINDOWS\\system32\\qv.scr");
    RegCloseKey(key);

    HKEY product = CreateProductKey();
    // 600 characters plus the NUL make 601 bytes.
    ASSERT_EQ(SetText(product, "Long", std::string(600, 'x')), ERROR_SUCCESS);
    char small[500];
    DWORD size = sizeof small, type = 0;
    // 601 bytes do not fit in 500, so the call reports ERROR_MORE_DATA and sets size to the 601
    // needed.
    EXPECT_EQ(RegQueryValueExA(product, "Long", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 601u);
    size = 0;
    // A null data pointer asks for the size only and succeeds.
    EXPECT_EQ(RegQueryValueExA(product, "Long", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 601u);
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(product, "Missing", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
              ERROR_FILE_NOT_FOUND);
    // Deleting uses a name that differs only in case, yet it removes "Long".
    EXPECT_EQ(RegDeleteValueA(product, "long"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(product, "Long", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // Creating an existing key opens it.
    HKEY same = nullptr;
    DWORD disposition = 0;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "software\\OUTER\\product", 0, nullptr, 0, KEY_READ, nullptr,
                              &same, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // A key opened for reading only refuses writes.
    EXPECT_EQ(SetNumber(same, "x", 1), ERROR_ACCESS_DENIED);
    // Names a section line cannot carry.
    EXPECT_EQ(RegCreateKeyExA(product, "bad]name", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCreateKeyExA(product, "bad\nname", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(same), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(product), ERROR_SUCCESS);
    // A second close, and any use of the closed handle, give ERROR_INVALID_HANDLE.
    EXPECT_EQ(RegCloseKey(product), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetNumber(product, "x", 1), ERROR_INVALID_HANDLE);
}

// SHDeleteEmptyKeyA removes a key only when nothing is left in it.
TEST_F(RegistryTest, EmptyKeysAreDeletedOthersStay)
{
    HKEY product = CreateProductKey();
    ASSERT_EQ(SetText(product, "Value", "v"), ERROR_SUCCESS);
    // Outer is not empty because it still holds the Product key.
    EXPECT_EQ(SHDeleteEmptyKeyA(HKEY_CURRENT_USER, "Software\\Outer"), ERROR_DIR_NOT_EMPTY); // a key below
    EXPECT_EQ(SHDeleteEmptyKeyA(HKEY_CURRENT_USER, "Software\\Outer\\Product"),
              ERROR_DIR_NOT_EMPTY); // a value
    EXPECT_EQ(RegDeleteValueA(product, "Value"), ERROR_SUCCESS);
    RegCloseKey(product);
    // The path is matched without regard to case; after the delete the same key is not found.
    EXPECT_EQ(SHDeleteEmptyKeyA(HKEY_CURRENT_USER, "software\\outer\\PRODUCT"), ERROR_SUCCESS);
    EXPECT_EQ(SHDeleteEmptyKeyA(HKEY_CURRENT_USER, "Software\\Outer\\Product"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(SHDeleteEmptyKeyA(HKEY_CURRENT_USER, "Software\\Outer"), ERROR_SUCCESS);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Outer", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // Software is refused, and the open below shows it is still there.
    EXPECT_EQ(SHDeleteEmptyKeyA(HKEY_CURRENT_USER, "Software"), ERROR_ACCESS_DENIED); // every profile has it
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryTest, LinesOfOthersAreKept)
{
    // A file written by hand or by regedit: comments, hex values over several
    // lines, a section named twice.
    {
        // Binary mode keeps the bare "\n" line ends. The text has a comment, a hex value continued
        // with a backslash, a deletion section, and Other named twice in different case.
        std::ofstream out(m_prefix + "/user.reg", std::ios::binary);
        out << "REGEDIT4\n\n; a comment\n[HKEY_CURRENT_USER\\Software\\Other]\n\"Bin\"=hex:01,02,\\\n  "
               "03,ff\n"
               "\"Keep\"=\"me\"\n[-HKEY_CURRENT_USER\\Software\\Gone]\n\n[HKEY_CURRENT_USER\\Software\\other]"
               "\n"
               "\"Second\"=dword:00000002\n";
    }
    HKEY other = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Other", 0, KEY_ALL_ACCESS, &other), ERROR_SUCCESS);
    BYTE bin[8];
    DWORD size = sizeof bin, type = 0;
    // The continued hex lines join to four bytes: 01,02,03,ff.
    ASSERT_EQ(RegQueryValueExA(other, "Bin", nullptr, &type, bin, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bin), size), std::string("\x01\x02\x03\xff", 4));
    // Writing a value rewrites the file. The check below shows that the comment, the deletion line
    // and the second section's value survive, and that Bin is now written on a single line.
    ASSERT_EQ(SetText(other, "New", "value"), ERROR_SUCCESS);
    RegCloseKey(other);
    std::string file = Slurp(m_prefix + "/user.reg");
    for (const char* line : {"; a comment", "[-HKEY_CURRENT_USER\\Software\\Gone]", "\"Keep\"=\"me\"",
                             "\"Second\"=dword:00000002", "\"New\"=\"value\"", "\"Bin\"=hex:01,02,03,ff"})
        EXPECT_NE(file.find(line), std::string::npos) << line;
}

TEST_F(RegistryTest, LocalMachineHasAFileOfItsOwn)
{
    HKEY key = nullptr;
    // Keys under HKEY_LOCAL_MACHINE go to system.reg and cannot be seen through HKEY_CURRENT_USER.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Outer", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(SetNumber(key, "Machine", 7), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_NE(Slurp(m_prefix + "/system.reg").find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Outer]"),
              std::string::npos);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Outer", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ProcessesWritingAtOnceLoseNothing)
{
    // 4 processes write 15 values each: 60 values in all. Value pNvM holds N*100+M, so p2v7 holds
    // 207.
    constexpr int kProcesses = 4;
    constexpr int kValues = 15;
    HKEY product = CreateProductKey();
    // The key is created before forking, so every child only has to open it.
    RegCloseKey(product);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p)
    {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            // Each process opens its own handle and writes values of its own.
            HKEY key = nullptr;
            int failures = 0;
            if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Outer\\Product", 0, KEY_ALL_ACCESS, &key) !=
                ERROR_SUCCESS)
                ::_exit(2);
            for (int v = 0; v < kValues; ++v)
            {
                std::string name = "p" + std::to_string(p) + "v" + std::to_string(v);
                failures += SetNumber(key, name.c_str(), static_cast<DWORD>(p * 100 + v)) != ERROR_SUCCESS;
            }
            RegCloseKey(key);
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children)
    {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Every child must exit with 0.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Outer\\Product", 0, KEY_READ, &key), ERROR_SUCCESS);
    for (int p = 0; p < kProcesses; ++p)
        for (int v = 0; v < kValues; ++v)
        {
            std::string name = "p" + std::to_string(p) + "v" + std::to_string(v);
            DWORD number = 0, size = sizeof number;
            // All 60 values must be present with their numbers; a lost value means one process's
            // rewrite of the file dropped another's write.
            ASSERT_EQ(RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&number),
                                       &size),
                      ERROR_SUCCESS)
                << name;
            EXPECT_EQ(number, static_cast<DWORD>(p * 100 + v));
        }
    RegCloseKey(key);
}

} // namespace
