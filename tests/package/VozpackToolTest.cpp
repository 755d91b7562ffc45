// The vozpack program, run as a user runs it, and its manifest parser.

#include "package/EmbeddedPackage.h"
#include "tests/package/PackageImage.h"
#include "tests/package/TestSupport.h"
#include "tools/vozpack/Manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>

namespace {

using namespace package_test;

// The outcome of one tool run: its exit status (-1 when it could not start or did not exit
// normally) and its merged output.
struct ToolRun
{
    int status;
    std::string output; // stdout and stderr
};

// Wraps s in single quotes for the shell. Each quote inside becomes '\'' (close, escaped quote,
// reopen), so it's turns into 'it'\''s'.
std::string quote(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
    {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Runs the built tool through the shell with each argument quoted and stderr folded into stdout.
// It reads all output until the pipe closes, then decodes the wait status that pclose returns.
ToolRun vozpack(const std::vector<std::string>& args)
{
    std::string command = quote(VOZPACK_PATH);
    for (const std::string& a : args)
    {
        command.push_back(' ');
        command.append(quote(a));
    }
    command.append(" 2>&1");
    ToolRun run{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class VozpackTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_files = ReadmeExampleFiles();
        m_package = BuildPackage(m_dir, ReadmeExampleManifest(), m_files);
        ASSERT_FALSE(m_package.empty());
    }

    TempDir m_dir;
    std::map<std::string, std::vector<uint8_t>> m_files;
    std::string m_package;
};

// The manifest sits beside the package under the package's name plus .manifest, as BuildPackage
// writes it. Two tool builds and the library's own packing must agree byte for byte.
TEST_F(VozpackTool, BuildsTheReadmeExampleDeterministically)
{
    std::string manifest = m_package + ".manifest";
    ToolRun a = vozpack({"build", manifest, "-o", m_dir.file("a.voz")});
    ToolRun b = vozpack({"build", manifest, "-o", m_dir.file("b.voz")});
    ASSERT_EQ(a.status, 0) << a.output;
    ASSERT_EQ(b.status, 0) << b.output;
    std::vector<uint8_t> bytesA = ReadWholeFile(m_dir.file("a.voz"));
    EXPECT_FALSE(bytesA.empty());
    EXPECT_EQ(bytesA, ReadWholeFile(m_dir.file("b.voz")));
    EXPECT_EQ(bytesA, ReadWholeFile(m_package)); // the same as the library's packing
}

TEST_F(VozpackTool, ListsGetsVerifiesAndExtracts)
{
    ToolRun verify = vozpack({"verify", m_package});
    EXPECT_EQ(verify.status, 0) << verify.output;

    // list prints the header counts, then each key and entry with a leading ~ on scrambled names
    // and values. The entry line carries 10000, the made-up program's length.
    ToolRun list = vozpack({"list", m_package});
    ASSERT_EQ(list.status, 0) << list.output;
    EXPECT_NE(list.output.find("key count         8"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("~\"Program:Entry\" = ~\"qv.scr\""), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("\"Welcome\" = \"Welcome to\\tQuietVistas!\\n\""), std::string::npos);
    EXPECT_NE(list.output.find("~\"qv.scr\" 10000 0"), std::string::npos) << list.output;

    // get prints every value of the key in table order, one per line, and exits 1 with a message
    // when there is none.
    ToolRun get = vozpack({"get", m_package, "Program", "Entry"});
    EXPECT_EQ(get.status, 0);
    EXPECT_EQ(get.output, "qv.scr\n#readme.txt\n");
    EXPECT_EQ(vozpack({"get", m_package, "Program:Target"}).output, "QuietVistas.scr\nRead me.txt\n");
    ToolRun missing = vozpack({"get", m_package, "Nothing"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("no value"), std::string::npos);

    // Entries whose names start with '#' come from readme.txt, and each extract must reproduce its
    // original file.
    for (const char* name : {"qv.scr", "#readme.txt", "banner.jpg"})
    {
        std::string out = m_dir.file("out.bin");
        ToolRun extract = vozpack({"extract", m_package, name, "-o", out});
        ASSERT_EQ(extract.status, 0) << extract.output;
        std::string source = std::string("files/") + (name[0] == '#' ? "readme.txt" : name);
        EXPECT_EQ(ReadWholeFile(out), m_files[source]) << name;
    }
    // extract --all writes each entry under its own name into the folder, keeping the '#' in the
    // file name.
    ToolRun all = vozpack({"extract", m_package, "--all", "-o", m_dir.file("all")});
    ASSERT_EQ(all.status, 0) << all.output;
    EXPECT_EQ(ReadWholeFile(m_dir.file("all/qv.scr")), m_files["files/qv.scr"]);
    EXPECT_EQ(ReadWholeFile(m_dir.file("all/#readme.txt")), m_files["files/readme.txt"]);

    ToolRun absent = vozpack({"extract", m_package, "nope", "-o", m_dir.file("x")});
    EXPECT_EQ(absent.status, 1);
    EXPECT_NE(absent.output.find("no entry"), std::string::npos);
}

// Flipping one bit at byte 100 damages the package. Both commands report the reader's own result
// code: 6 for a checksum mismatch, and 2 when the file cannot be opened.
TEST_F(VozpackTool, ReportsTheReadersResult)
{
    std::vector<uint8_t> bytes = ReadWholeFile(m_package);
    bytes[100] ^= 0x40;
    std::string damaged = m_dir.file("damaged.voz");
    WriteWholeFile(damaged, bytes);
    for (const char* command : {"verify", "list"})
    {
        ToolRun run = vozpack({command, damaged});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find("checksum mismatch (reader result 6)"), std::string::npos) << run.output;
    }
    ToolRun absent = vozpack({"verify", m_dir.file("absent.voz")});
    EXPECT_EQ(absent.status, 1);
    EXPECT_NE(absent.output.find("cannot open (reader result 2)"), std::string::npos) << absent.output;
}

// Extraction checks the package before it writes: a byte changed inside an
// entry's data fails both forms of extract with the reader's result, and no
// file appears under an entry's name (one already there keeps its bytes).
TEST_F(VozpackTool, ExtractOfADamagedPackageWritesNothing)
{
    std::vector<uint8_t> bytes = ReadWholeFile(m_package);
    ASSERT_GT(bytes.size(), 1000u);
    bytes[bytes.size() - 10] ^= 0x01; // the last entry's data
    std::string damaged = m_dir.file("damaged.voz");
    WriteWholeFile(damaged, bytes);

    // A file already at the output path holds these bytes, and a refused extract must leave them.
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    std::string one = m_dir.file("one.bin");
    WriteWholeFile(one, old);
    ToolRun single = vozpack({"extract", damaged, "banner.jpg", "-o", one});
    EXPECT_EQ(single.status, 1);
    EXPECT_NE(single.output.find("checksum mismatch (reader result 6)"), std::string::npos) << single.output;
    EXPECT_EQ(ReadWholeFile(one), old);

    // The folder exists beforehand with one old file, so the check below sees that nothing was
    // added or overwritten.
    ASSERT_EQ(::mkdir(m_dir.file("all").c_str(), 0700), 0);
    WriteWholeFile(m_dir.file("all/qv.scr"), old);
    ToolRun all = vozpack({"extract", damaged, "--all", "-o", m_dir.file("all")});
    EXPECT_EQ(all.status, 1);
    EXPECT_NE(all.output.find("checksum mismatch (reader result 6)"), std::string::npos) << all.output;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(m_dir.file("all")))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"qv.scr"});
    EXPECT_EQ(ReadWholeFile(m_dir.file("all/qv.scr")), old);
}

// extract --all sums the checksum as it reads the entries and renames its
// files into place only once the sum holds; packages whose entries share
// bytes, or that hold more entries than it keeps open, are summed whole
// first. Whichever way, a damaged package gives the checksum error before
// any other (a name clash), writes no file and leaves no folder it made.
TEST(VozpackCli, ExtractAllChecksEveryLayoutOfPackage)
{
    // Makes 300 small files f0 to f299, sized 50 to 349 bytes and each filled with its own index.
    // It also makes one 70000-byte file whose every seventh byte is i / 7 cut to a byte, so its
    // data varies along its length.
    TempDir dir;
    std::map<std::string, std::vector<uint8_t>> files;
    std::string many;
    for (int i = 0; i < 300; ++i)
    {
        std::string name = "f" + std::to_string(i);
        files[name] = std::vector<uint8_t>(size_t(50 + i), uint8_t(i));
        many += "file " + name + " = " + name + "\n";
    }
    files["big"] = std::vector<uint8_t>(70000, 0x5A);
    for (size_t i = 0; i < files["big"].size(); i += 7)
        files["big"][i] = uint8_t(i / 7);
    struct Case
    {
        const char* what;
        std::string manifest;
        bool shareBytes;     // the second entry is made to point at the first one's bytes
        const char* refusal; // "" when an intact package extracts
    };
    // The third manifest lists all 300 files. In the clash case, the names x/y and x_y map to one
    // file name.
    const Case cases[] = {
        {"entries apart", "file a = big\nfile \"#b\" = f7\nfile c = f1\n", false, ""},
        {"entries sharing bytes", "file a = big\nfile b = f7\n", true, ""},
        {"more entries than kept open", many, false, ""},
        {"a name clash", "file x/y = big\nfile x_y = f1\n", false, "two entries"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string pkg = BuildPackage(dir, c.manifest, files, "p" + std::to_string(n) + ".voz");
        ASSERT_FALSE(pkg.empty());
        std::vector<uint8_t> bytes = ReadWholeFile(pkg);
        // Deciphers the tables, copies the first directory record's last 8 bytes over the second's
        // (records are 12 bytes from offset 44), and re-enciphers with a fresh checksum, so both
        // entries name the same data.
        if (c.shareBytes)
        {
            DecipherTables(bytes);
            std::memcpy(&bytes[44 + 12 + 4], &bytes[44 + 4], 8); // size and position of the first
            EncipherTables(bytes);
            WriteWholeFile(pkg, bytes);
        }
        std::string out = dir.file("out" + std::to_string(n));
        ToolRun run = vozpack({"extract", pkg, "--all", "-o", out});
        if (*c.refusal)
        {
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.output.find(c.refusal), std::string::npos) << run.output;
        }
        else
        {
            ASSERT_EQ(run.status, 0) << run.output;
            // Checks a sample: all three entries when apart, both sharing entries reading the big
            // file, and the first and last of the 300.
            std::map<std::string, std::string> expected = {{"a", "big"}, {"#b", "f7"}, {"c", "f1"}};
            if (c.shareBytes)
                expected = {{"a", "big"}, {"b", "big"}};
            else if (n == 2)
                expected = {{"f0", "f0"}, {"f299", "f299"}};
            for (const auto& [name, source] : expected)
                EXPECT_EQ(ReadWholeFile(out + "/" + name), files[source]) << name;
        }
        // Damaged inside the first entry's bytes (the shared ones), in the
        // last byte, and inside the tables.
        std::vector<uint8_t> plain = bytes;
        // The data base is read from offset 16 of the deciphered header to find where the first
        // entry's bytes begin.
        DecipherTables(plain);
        uint32_t dataBase;
        std::memcpy(&dataBase, &plain[16], 4);
        // Damage lands 5 bytes into the first entry's data, on the last byte, and at byte 50,
        // inside the first directory record.
        for (size_t at : {size_t(dataBase) + 5, bytes.size() - 1, size_t(50)})
        {
            std::vector<uint8_t> damaged = bytes;
            damaged[at] ^= 0x20;
            std::string bad = dir.file("bad" + std::to_string(n) + ".voz");
            WriteWholeFile(bad, damaged);
            std::string badOut = dir.file("badout" + std::to_string(n) + "-" + std::to_string(at));
            ToolRun refused = vozpack({"extract", bad, "--all", "-o", badOut});
            EXPECT_EQ(refused.status, 1) << at;
            EXPECT_NE(refused.output.find("checksum mismatch (reader result 6)"), std::string::npos)
                << at << ": " << refused.output;
            // A refused run must not even create its output folder.
            EXPECT_FALSE(std::filesystem::exists(badOut)) << at;
        }
        ++n;
    }
}

TEST(VozpackCli, ScramblesAndUnscrambles)
{
    ToolRun s = vozpack({"scramble", "Setup of QuietVistas"});
    ASSERT_EQ(s.status, 0);
    ASSERT_FALSE(s.output.empty());
    // The printed text ends with a newline, which is cut off before the text is passed back.
    std::string scrambled = s.output.substr(0, s.output.size() - 1);
    EXPECT_EQ(vozpack({"unscramble", scrambled}).output, "Setup of QuietVistas\n");
    // Given explicitly, key 0x4B1E unscrambles the default output to the same text.
    EXPECT_EQ(vozpack({"unscramble", scrambled, "--key", "0x4B1E"}).output, "Setup of QuietVistas\n");

    // A different key gives different text. 4660 is 0x1234 in decimal, so a key is accepted in
    // either base.
    ToolRun k = vozpack({"scramble", "keyed", "--key", "0x1234"});
    std::string keyed = k.output.substr(0, k.output.size() - 1);
    EXPECT_NE(keyed, vozpack({"scramble", "keyed"}).output.substr(0, keyed.size()));
    EXPECT_EQ(vozpack({"unscramble", keyed, "--key", "4660"}).output, "keyed\n");
}

// Usage errors exit with status 2 and a message containing "vozpack: ", apart from status 1 for
// failures with files.
TEST(VozpackCli, ArgumentsAndFiles)
{
    EXPECT_EQ(vozpack({"--help"}).status, 0);
    ToolRun version = vozpack({"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind at position 0 tests that the output begins with "vozpack ".
    EXPECT_EQ(version.output.rfind("vozpack ", 0), 0u);
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"frobnicate"},
        {"build"},
        {"build", "m.txt"},
        {"get", "p.voz"},
        {"extract", "p.voz", "name"},
        {"scramble", "x", "--key", "0x10000"},
        {"scramble", "x", "--key", "abc"},
        {"unscramble"},
    };
    for (const auto& args : bad)
    {
        ToolRun run = vozpack(args);
        EXPECT_EQ(run.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(run.output.find("vozpack: "), std::string::npos);
    }
    TempDir dir;
    ToolRun noManifest = vozpack({"build", dir.file("none.txt"), "-o", dir.file("o.voz")});
    EXPECT_EQ(noManifest.status, 1);
    EXPECT_NE(noManifest.output.find("cannot read"), std::string::npos);

    // The manifest's second line names a missing file. The error carries that line's number, and
    // no output file is left.
    WriteWholeFile(dir.file("m.txt"), std::string("key A = b\nfile x = missing.bin\n"));
    ToolRun noFile = vozpack({"build", dir.file("m.txt"), "-o", dir.file("o.voz")});
    EXPECT_EQ(noFile.status, 1);
    EXPECT_NE(noFile.output.find("line 2: cannot read"), std::string::npos) << noFile.output;
    EXPECT_TRUE(ReadWholeFile(dir.file("o.voz")).empty()); // nothing half-written
}

// Covers an indented comment, a blank line and a CRLF ending. It also covers a quoted name with a
// space, ~ on the sub-key marking the joined name scrambled, escapes for tab, quote, \x41 and
// backslash, an empty scrambled value, and a quoted path with spaces.
TEST(Manifest, ParsesFieldsAndMarks)
{
    vozpack::Manifest m;
    std::string error;
    ASSERT_TRUE(vozpack::ParseManifest("  # comment\n"
                                       "\n"
                                       "key \"two words\" ~sub = \"tab\\there \\\"q\\\" \\x41\\\\\"\r\n"
                                       "key A:B = ~\"\"\n"
                                       "file \"#plain\" = \"dir with space/f.txt\"\n",
                                       m, error))
        << error;
    ASSERT_EQ(m.keys.size(), 2u);
    EXPECT_EQ(m.keys[0].name.text, "two words:sub");
    EXPECT_TRUE(m.keys[0].name.scrambled);
    EXPECT_EQ(m.keys[0].value.text, "tab\there \"q\" A\\");
    EXPECT_FALSE(m.keys[0].value.scrambled);
    EXPECT_EQ(m.keys[1].name.text, "A:B");
    EXPECT_TRUE(m.keys[1].value.scrambled);
    ASSERT_EQ(m.entries.size(), 1u);
    EXPECT_EQ(m.entries[0].name.text, "#plain");
    EXPECT_EQ(m.entries[0].path, "dir with space/f.txt");
}

// Each error must begin with its expected text, which starts with the manifest line the fault is
// on.
TEST(Manifest, RejectsBadLinesWithTheirNumber)
{
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"key A b\n", "line 1: expected: key NAME"},
        {"\nkey A = \"open\n", "line 2: unterminated"},
        {"key = v\n", "line 1: expected"},
        {"file a = b\nfile a = c\n", "line 2: entry \"a\" is listed twice"},
        {"copy a b\n", "line 1: unknown directive"},
        {"key A = \"\\q\"\n", "line 1: unknown escape"},
        {"key A = \"\\x4\"\n", "line 1: \\x needs"},
        {"key A = \"\\x00\"\n", "line 1: value must not contain a NUL"},
        {"file x = ~p\n", "line 1: a file's path"},
        {"key A = ab\"c\n", "line 1: a quote inside"},
    };
    for (const auto& c : cases)
    {
        vozpack::Manifest m;
        std::string error;
        EXPECT_FALSE(vozpack::ParseManifest(c.text, m, error)) << c.text;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
    vozpack::Manifest m;
    std::string error;
    // A 512-character key name is refused. A scrambled value of 500 characters is refused while
    // 499 passes.
    EXPECT_FALSE(vozpack::ParseManifest("key " + std::string(512, 'k') + " = v\n", m, error));
    EXPECT_FALSE(vozpack::ParseManifest("key k = ~" + std::string(500, 'v') + "\n", m, error));
    EXPECT_TRUE(vozpack::ParseManifest("key k = ~" + std::string(499, 'v') + "\n", m, error)) << error;
}

} // namespace

namespace {

TEST(EmbeddedPackage, FindsOnlyAWholeTrailer)
{
    // The image is the four bytes "stub", two package bytes, then a trailer giving length 2, so
    // the package starts 4 bytes in.
    std::vector<uint8_t> image = {'s', 't', 'u', 'b', 'P', 'K'};
    package::EmbeddedTrailer trailer = package::MakeEmbeddedTrailer(2);
    const uint8_t* t = reinterpret_cast<const uint8_t*>(&trailer);
    image.insert(image.end(), t, t + sizeof trailer);
    package::PackageSpan span = package::FindEmbeddedPackage(image.data(), image.size());
    EXPECT_EQ(span.start, image.data() + 4);
    EXPECT_EQ(span.length, 2u);

    const struct
    {
        const char* what;
        uint64_t length;
        size_t cut;
        size_t magicByte;
    } bad[] = {
        {"too long", 7, 0, 99},
        {"far too long", UINT64_MAX, 0, 99},
        {"wrong magic", 2, 0, 3},
        {"cut short", 2, image.size() - 15, 99},
    };
    for (const auto& c : bad)
    {
        std::vector<uint8_t> copy(image.begin(), image.end() - long(sizeof trailer));
        package::EmbeddedTrailer tr = package::MakeEmbeddedTrailer(c.length);
        if (c.magicByte < 8)
            tr.magic[c.magicByte] ^= 1;
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&tr);
        copy.insert(copy.end(), p, p + sizeof tr);
        if (c.cut)
            copy.resize(copy.size() - c.cut);
        EXPECT_EQ(package::FindEmbeddedPackage(copy.data(), copy.size()).start, nullptr) << c.what;
    }
    // Exactly a trailer and an empty package; nothing at all.
    EXPECT_EQ(package::FindEmbeddedPackage(image.data(), sizeof trailer - 1).start, nullptr);
    package::EmbeddedTrailer empty = package::MakeEmbeddedTrailer(0);
    auto* e = reinterpret_cast<const uint8_t*>(&empty);
    EXPECT_EQ(package::FindEmbeddedPackage(e, sizeof empty).start, e);
    EXPECT_EQ(package::FindEmbeddedPackage(nullptr, 0).start, nullptr);
    // The test program carries no package.
    EXPECT_EQ(package::OwnEmbeddedPackage().start, nullptr);
}

TEST_F(VozpackTool, EmbedsAPackageInASetupProgram)
{
    // A 5000-byte stub with bytes i * 7. Embedding must keep it unchanged ahead of the package and
    // a 16-byte trailer.
    std::vector<uint8_t> stub(5000);
    for (size_t i = 0; i < stub.size(); ++i)
        stub[i] = uint8_t(i * 7);
    WriteWholeFile(m_dir.file("stub"), stub);
    std::string setup = m_dir.file("setup");
    ToolRun embed = vozpack({"embed", m_dir.file("stub"), m_package, "-o", setup});
    ASSERT_EQ(embed.status, 0) << embed.output;

    std::vector<uint8_t> bytes = ReadWholeFile(setup);
    std::vector<uint8_t> pkg = ReadWholeFile(m_package);
    ASSERT_EQ(bytes.size(), stub.size() + pkg.size() + 16);
    EXPECT_TRUE(std::equal(stub.begin(), stub.end(), bytes.begin()));
    package::PackageSpan span = package::FindEmbeddedPackage(bytes.data(), bytes.size());
    ASSERT_EQ(span.length, pkg.size());
    EXPECT_TRUE(std::equal(pkg.begin(), pkg.end(), span.start));

    // The setup program stands for its package.
    EXPECT_EQ(vozpack({"verify", setup}).status, 0);
    EXPECT_EQ(vozpack({"get", setup, "SPECIALCASE"}).output, "yes\n");
    ASSERT_EQ(vozpack({"extract", setup, "qv.scr", "-o", m_dir.file("x")}).status, 0);
    EXPECT_EQ(ReadWholeFile(m_dir.file("x")), m_files["files/qv.scr"]);

    // Embedding again replaces the package rather than adding a second one.
    ToolRun again = vozpack({"embed", setup, m_package, "-o", m_dir.file("setup2")});
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(ReadWholeFile(m_dir.file("setup2")), bytes);

    // A damaged package is refused.
    pkg[200] ^= 1;
    WriteWholeFile(m_dir.file("bad.voz"), pkg);
    ToolRun refused = vozpack({"embed", m_dir.file("stub"), m_dir.file("bad.voz"), "-o", m_dir.file("s3")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("checksum mismatch"), std::string::npos) << refused.output;
    EXPECT_TRUE(ReadWholeFile(m_dir.file("s3")).empty());
}

} // namespace

namespace {

TEST(VozpackCli, ExtractAllKeepsEveryEntryInsideItsFolder)
{
    TempDir dir;
    // A "../" prefix and a backslash (the manifest's doubled backslash escape) both become
    // underscores, keeping each file directly inside out.
    std::string pkg = BuildPackage(dir, "file \"../up\" = f\nfile \"sub\\\\name\" = f\n",
                                   {{"f", std::vector<uint8_t>{1, 2, 3}}});
    ToolRun run = vozpack({"extract", pkg, "--all", "-o", dir.file("out")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadWholeFile(dir.file("out/.._up")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(ReadWholeFile(dir.file("out/sub_name")), (std::vector<uint8_t>{1, 2, 3}));

    // Two names that end up as one file name are refused, not overwritten.
    std::string clash =
        BuildPackage(dir, "file a/b = f\nfile a_b = f\n", {{"f", std::vector<uint8_t>{1}}}, "clash.voz");
    ToolRun refused = vozpack({"extract", clash, "--all", "-o", dir.file("out2")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("two entries"), std::string::npos) << refused.output;
}

} // namespace

namespace {

// lstat examines the path itself, so a link is seen as a link rather than as its target.
bool IsLink(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// stat follows links. Only the permission bits are kept, and 0 stands for a path that cannot be
// examined.
mode_t ModeOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Links planted where vozpack writes: every command refuses to write through
// them (the file they point to keeps its bytes and its mode) unless
// --follow-symlinks names them; a folder others can write to is refused unless
// --shared-folder does.
TEST_F(VozpackTool, OutputsNeverFollowPlantedLinks)
{
    const std::vector<uint8_t> precious = {'k', 'e', 'e', 'p'};
    std::string victim = m_dir.file("victim");
    std::string manifest = m_package + ".manifest";
    std::vector<uint8_t> stub(3000, 0x90);
    WriteWholeFile(m_dir.file("stub"), stub);
    ::chmod(m_dir.file("stub").c_str(), 0755);
    struct Case
    {
        const char* name;
        std::vector<std::string> plant; // links to plant, each pointing at the victim
        std::vector<std::string> args;
        bool refused;
    };
    std::string out = m_dir.file("out");
    std::vector<Case> cases = {
        {"build over a link", {"out"}, {"build", manifest, "-o", out}, true},
        {"build beside a link at OUT.part", {"out.part"}, {"build", manifest, "-o", out}, false},
        {"embed over a link", {"out"}, {"embed", m_dir.file("stub"), m_package, "-o", out}, true},
        {"embed beside a link at OUT.part",
         {"out.part"},
         {"embed", m_dir.file("stub"), m_package, "-o", out},
         false},
        {"extract one entry over a link", {"out"}, {"extract", m_package, "qv.scr", "-o", out}, true},
        {"extract --all into a folder holding a link",
         {"all/qv.scr"},
         {"extract", m_package, "--all", "-o", m_dir.file("all")},
         true},
    };
    // Each case resets the victim to its bytes and mode 0600, makes the all folder if missing,
    // plants the links and runs the tool. Afterwards the victim and the links must be unchanged. A
    // link at OUT.part does not stop build or embed, and the victim still keeps its bytes.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteWholeFile(victim, precious);
        ::chmod(victim.c_str(), 0600);
        ::mkdir(m_dir.file("all").c_str(), 0700);
        for (const std::string& link : c.plant)
            ASSERT_EQ(::symlink(victim.c_str(), m_dir.file(link).c_str()), 0);
        ToolRun run = vozpack(c.args);
        EXPECT_EQ(run.status, c.refused ? 1 : 0) << run.output;
        if (c.refused)
        {
            EXPECT_NE(run.output.find("symbolic link"), std::string::npos) << run.output;
        }
        EXPECT_EQ(ReadWholeFile(victim), precious);
        EXPECT_EQ(ModeOf(victim), 0600u);
        for (const std::string& link : c.plant)
            EXPECT_TRUE(IsLink(m_dir.file(link)));
        for (const std::string& link : c.plant)
            ::unlink(m_dir.file(link).c_str());
        ::unlink(out.c_str());
    }
    // No temporary file with .qvtmp- in its name may remain. The message left.front() is evaluated
    // only when the check fails, that is when left holds a name.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(m_dir.path()))
        if (e.path().filename().string().find(".qvtmp-") != std::string::npos)
            left.push_back(e.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();

    // Named explicitly, a link is written through: the file it points to gets
    // the package, and the link stays a link.
    ASSERT_EQ(::symlink(victim.c_str(), out.c_str()), 0);
    ToolRun follow = vozpack({"build", manifest, "--follow-symlinks", "-o", out});
    ASSERT_EQ(follow.status, 0) << follow.output;
    EXPECT_TRUE(IsLink(out));
    EXPECT_EQ(ReadWholeFile(victim), ReadWholeFile(m_package));

    // A folder that is a link is refused the same way.
    ASSERT_EQ(::symlink(m_dir.file("all").c_str(), m_dir.file("linked").c_str()), 0);
    ToolRun linkedDir = vozpack({"extract", m_package, "--all", "-o", m_dir.file("linked")});
    EXPECT_EQ(linkedDir.status, 1);
    EXPECT_NE(linkedDir.output.find("--follow-symlinks"), std::string::npos) << linkedDir.output;
    ToolRun linkedFollow =
        vozpack({"extract", m_package, "--all", "--follow-symlinks", "-o", m_dir.file("linked")});
    EXPECT_EQ(linkedFollow.status, 0) << linkedFollow.output;
    EXPECT_EQ(ReadWholeFile(m_dir.file("all/qv.scr")), m_files["files/qv.scr"]);
}

TEST_F(VozpackTool, FoldersOthersCanWriteToAreRefused)
{
    std::string manifest = m_package + ".manifest";
    struct Case
    {
        const char* name;
        mode_t mode;
        bool refused;
    };
    // Only the world-writable folder without the sticky bit is refused. Folder names carry the
    // mode in decimal: 0777 gives f511, 01777 gives f1023 and 0700 gives f448.
    for (const Case& c : {Case{"world-writable", 0777, true}, Case{"world-writable and sticky", 01777, false},
                          Case{"private", 0700, false}})
    {
        SCOPED_TRACE(c.name);
        std::string folder = m_dir.file(std::string("f") + std::to_string(c.mode));
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        // chmod after mkdir, since the process umask can strip bits from the mode that mkdir is
        // given.
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        ToolRun build = vozpack({"build", manifest, "-o", folder + "/p.voz"});
        EXPECT_EQ(build.status, c.refused ? 1 : 0) << build.output;
        ToolRun all = vozpack({"extract", m_package, "--all", "-o", folder + "/all"});
        EXPECT_EQ(all.status, 0) << all.output; // "all" is made by vozpack, so it is ours
        if (c.refused)
        {
            EXPECT_NE(build.output.find("can be written by other users"), std::string::npos) << build.output;
            EXPECT_NE(build.output.find("--shared-folder"), std::string::npos) << build.output;
            ToolRun allowed = vozpack({"build", manifest, "--shared-folder", "-o", folder + "/p.voz"});
            EXPECT_EQ(allowed.status, 0) << allowed.output;
            ToolRun into = vozpack({"extract", m_package, "--all", "-o", folder});
            EXPECT_EQ(into.status, 1) << into.output;
        }
        // Every folder ends with p.voz equal to the package: built directly where allowed, or
        // through --shared-folder where refused.
        EXPECT_EQ(ReadWholeFile(folder + "/p.voz"), ReadWholeFile(m_package));
    }
}

// Inputs that are not regular files, or too large for what they stand for,
// end with a message and status 1; so does running out of memory.
TEST_F(VozpackTool, InputsMustBeRegularFilesOfBoundedSize)
{
    // A named pipe, and a sparse file of 16 MiB plus one byte that ftruncate sizes without writing
    // contents.
    std::string fifo = m_dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string big = m_dir.file("big.manifest");
    { // a sparse file one byte over the manifest limit
        FILE* f = std::fopen(big.c_str(), "w");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(::ftruncate(fileno(f), (16 << 20) + 1), 0);
        std::fclose(f);
    }
    std::string stub = m_dir.file("stub");
    WriteWholeFile(stub, std::vector<uint8_t>(100, 1));
    struct Case
    {
        std::vector<std::string> args;
        const char* said;
    };
    std::string out = m_dir.file("o");
    std::vector<Case> cases = {
        {{"embed", "/dev/zero", m_package, "-o", out}, "/dev/zero is not a regular file (a device)"},
        {{"embed", stub, "/dev/zero", "-o", out}, "/dev/zero is not a regular file (a device)"},
        {{"embed", m_dir.path(), m_package, "-o", out}, "is not a regular file (a folder)"},
        {{"embed", fifo, m_package, "-o", out}, "fifo is not a regular file"},
        {{"build", "/dev/zero", "-o", out}, "/dev/zero is not a regular file"},
        {{"build", big, "-o", out}, "is larger than 16777216 bytes"},
        {{"verify", "/dev/zero"}, "/dev/zero is not a regular file"},
        {{"list", fifo}, "fifo is not a regular file"},
        {{"extract", "/dev/zero", "--all", "-o", m_dir.file("x")}, "/dev/zero is not a regular file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args.back());
        ToolRun run = vozpack(c.args);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        // No case may write the output file.
        EXPECT_TRUE(ReadWholeFile(out).empty());
    }
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // A stub too large for the memory the process may use: reading it fails
    // with std::bad_alloc, which ends in a message, not an abort.
    std::string huge = m_dir.file("huge");
    FILE* f = std::fopen(huge.c_str(), "w");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(::ftruncate(fileno(f), off_t(1) << 30), 0);
    std::fclose(f);
    // ulimit -v 400000 caps the shell's virtual memory, in KiB, before it starts the tool on a 1
    // GiB sparse stub.
    std::string command = "ulimit -v 400000; " + quote(VOZPACK_PATH) + " embed " + quote(huge) + " " +
                          quote(m_package) + " -o " + quote(out) + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_NE(output.find("vozpack: out of memory"), std::string::npos) << output;
#endif
}

} // namespace
