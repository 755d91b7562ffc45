// The reader over packages made by the packer, and over damaged ones.

#include "package/BlockCipher.h"
#include "package/ByteSum.h"
#include "package/CipherConstants.h"
#include "package/KeyDerivation.h"
#include "package/ReadVoz.h"
#include "package/StringCipher.h"
#include "tests/package/PackageImage.h"
#include "tests/package/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

namespace {

using namespace package;
using namespace package_test;

using Bytes = std::vector<uint8_t>;

// Reads one entry whole and deciphers it as the setup program does.
Bytes ReadEntry(CReadVOZ& r, const char* name)
{
    // FindEntry gives the entry's position and stores its size through the pointer. A negative
    // position means no entry has that name, and the empty result then differs from any non-empty
    // expected file.
    int32_t size = 0;
    int32_t position = r.FindEntry(name, &size);
    if (position < 0)
        return {};
    // The buffer gets one spare byte and a marker fill, and is trimmed to exactly size bytes after
    // the read, so the result holds only what Read delivered.
    Bytes data(size_t(size) + 1, 0xEE);
    EXPECT_EQ(r.SeekToEntry(position), kVozOk);
    EXPECT_EQ(r.Read(data.data(), size_t(size)), kVozOk);
    data.resize(size_t(size));
    // Names starting with '#' are stored plain. Every other entry is deciphered with its position
    // passed in, as the setup program reads it.
    if (name[0] != '#')
        DecipherEntry(data.data(), data.size(), uint32_t(position), 0);
    return data;
}

// A package assembled from plain parts, so that any field can be hostile.
struct Parts
{
    // These records and text are copied verbatim into the image, so offsets, sizes and counts here
    // need not agree with each other.
    std::vector<VozDirectoryRecord> directory;
    std::vector<VozKeyRecord> keys;
    std::string strings;
    Bytes data;
    // Runs after the counts and the data base are filled in, so a case can overwrite any header
    // field while the tables stay as given.
    std::function<void(VozHeader&)> editHeader;
};

// Lays out the header, the directory at 12 bytes per record, the keys at 8 per record, the string
// table and the data in that order. It then enciphers the tables and sets the checksum, so hostile
// values reach the reader behind a valid sum.
Bytes assemble(const Parts& p)
{
    VozHeader h{};
    h.directoryCount = int32_t(p.directory.size());
    h.keyCount = int32_t(p.keys.size());
    h.stringTableSize = int32_t(p.strings.size());
    // The data base is the first byte after the tables. For the good() parts of MalformedPackages
    // (one record, one key, 17 string bytes) it lies 12 + 8 + 17 = 37 bytes past the header.
    h.dataBase = uint32_t(kVozHeaderSize + p.directory.size() * 12 + p.keys.size() * 8 + p.strings.size());
    if (p.editHeader)
        p.editHeader(h);
    Bytes out(sizeof h);
    std::memcpy(out.data(), &h, sizeof h);
    auto append = [&](const void* data, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(data);
        out.insert(out.end(), b, b + n);
    };
    // The widths are fixed at 12 and 8 rather than taken from sizeof, so the record types must
    // have exactly those sizes for the image to line up with the counts.
    append(p.directory.data(), p.directory.size() * 12);
    append(p.keys.data(), p.keys.size() * 8);
    append(p.strings.data(), p.strings.size());
    append(p.data.data(), p.data.size());
    // Enciphering goes by the counts now in the header, including any hostile ones set by
    // editHeader.
    EncipherTables(out);
    return out;
}

// Runs each test over a reader on the package file and over one on its bytes in memory. The
// parameter picks the source, and true means memory.
class ReadVozExample : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        MakeNoiseTable(kNoiseSeed);
        m_files = ReadmeExampleFiles();
        // Builds the README example with its made-up files into the fixture's temporary folder.
        // m_files keeps the originals for comparing read entries.
        m_path = BuildPackage(m_dir, ReadmeExampleManifest(), m_files);
        ASSERT_FALSE(m_path.empty());
        m_bytes = ReadWholeFile(m_path);
        bool overMemory = GetParam();
        m_reader =
            overMemory ? CReadVOZ::OverMemory(m_bytes.data(), m_bytes.size()) : CReadVOZ::OverFile(m_path);
    }

    // Members are destroyed in reverse order, so the reader goes first and the folder holding the
    // package is removed last.
    TempDir m_dir;
    std::map<std::string, Bytes> m_files;
    std::string m_path;
    Bytes m_bytes;
    std::unique_ptr<CReadVOZ> m_reader;
};

TEST_P(ReadVozExample, LoadsLooksUpAndReadsEntries)
{
    CReadVOZ& r = *m_reader;
    // ReadFile loads the header and tables and then closes the source. The lookups below work from
    // what it loaded.
    ASSERT_EQ(r.ReadFile(), kVozOk);
    EXPECT_FALSE(r.IsOpen()); // closed after loading
    EXPECT_EQ(r.header().keyCount, 8);
    EXPECT_EQ(r.header().directoryCount, 3);

    EXPECT_STREQ(r.FindFirst("SPECIALCASE"), "yes");
    // A key and sub-key given apart are joined with a colon, so this line and the next name the
    // same record.
    EXPECT_STREQ(r.FindFirst("Program", "Folder"), "QuietVistas"); // scrambled value
    EXPECT_STREQ(r.FindFirst("Program:Folder"), "QuietVistas");
    EXPECT_STREQ(r.FindFirst("Welcome"), "Welcome to\tQuietVistas!\n");
    EXPECT_EQ(r.FindFirst("specialcase"), nullptr); // case matters
    EXPECT_EQ(r.FindFirst("Program"), nullptr);     // no partial match

    // A scrambled name and a plain name with the same key form one list.
    EXPECT_STREQ(r.FindFirst("Program", "Entry"), "qv.scr");
    EXPECT_STREQ(r.FindNext("Program", "Entry"), "#readme.txt");
    EXPECT_EQ(r.FindNext("Program", "Entry"), nullptr);

    EXPECT_EQ(ReadEntry(r, "qv.scr"), m_files["files/qv.scr"]);          // scrambled name
    EXPECT_EQ(ReadEntry(r, "#readme.txt"), m_files["files/readme.txt"]); // stored plain
    EXPECT_EQ(ReadEntry(r, "banner.jpg"), m_files["files/banner.jpg"]);

    // Set to a non-zero value first, so the check below shows that a miss clears it.
    int32_t size = 99;
    EXPECT_EQ(r.FindEntry("missing.txt", &size), -1);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(r.FindEntry("banner"), -1);
    int32_t position = r.FindEntry("banner.jpg", &size);
    EXPECT_EQ(r.SizeOfPosition(position), size);
    // Only a position at which an entry begins has a size. One byte further in answers -1, as does
    // -1 itself.
    EXPECT_EQ(r.SizeOfPosition(position + 1), -1);
    EXPECT_EQ(r.SizeOfPosition(-1), -1);

    // Reading past the package's end is a short read.
    ASSERT_EQ(r.SeekToEntry(position), kVozOk);
    Bytes tooMuch(size_t(size) + 10);
    EXPECT_EQ(r.Read(tooMuch.data(), tooMuch.size()), kVozShortRead);
    // A position before the data gives nothing rather than other bytes.
    ASSERT_EQ(r.SeekToEntry(INT32_MIN), kVozOk);
    EXPECT_EQ(r.Read(tooMuch.data(), 1), kVozShortRead);
}

// Changes each of the first 1000 bytes, then every 97th, by one and expects the checksum to catch
// it. The package must exceed 200 bytes, because smaller ones are not summed (see
// SmallPackagesAreNotSummed).
TEST(ReadVoz, EveryChangedByteIsAChecksumMismatch)
{
    MakeNoiseTable(kNoiseSeed);
    TempDir dir;
    Bytes bytes = ReadWholeFile(BuildPackage(dir, ReadmeExampleManifest(), ReadmeExampleFiles()));
    ASSERT_GT(bytes.size(), 200u);
    for (size_t i = 0; i < bytes.size(); i += (i < 1000 ? 1 : 97))
    {
        Bytes damaged = bytes;
        damaged[i] = uint8_t(damaged[i] + 1);
        auto r = CReadVOZ::OverMemory(damaged.data(), damaged.size());
        ASSERT_EQ(r->ReadFile(), kVozChecksumMismatch) << "byte " << i;
        // A failed load loads nothing, so key and entry lookups both miss.
        EXPECT_TRUE(r->IsOpen()); // the source stays open
        EXPECT_EQ(r->FindFirst("SPECIALCASE"), nullptr);
        EXPECT_EQ(r->FindEntry("banner.jpg"), -1);
    }
}

// Seeking before any load fails with kVozCannotOpen. A loaded reader is closed but reopens on
// seek, and Close closes it again. Only the file source is checked for reopening after its file is
// removed, since a memory source has no file.
TEST_P(ReadVozExample, SeekAndReadResults)
{
    CReadVOZ& r = *m_reader;
    char byte;
    EXPECT_EQ(r.SeekToEntry(0), kVozCannotOpen); // never opened
    EXPECT_EQ(r.Read(&byte, 1), kVozNotOpen);
    ASSERT_EQ(r.ReadFile(), kVozOk);
    EXPECT_EQ(r.Read(&byte, 1), kVozNotOpen); // closed after ReadFile
    EXPECT_EQ(r.SeekToEntry(0), kVozOk);      // reopens
    EXPECT_TRUE(r.IsOpen());
    EXPECT_EQ(r.Read(&byte, 1), kVozOk);
    r.Close();
    EXPECT_EQ(r.Read(&byte, 1), kVozNotOpen);
    if (!GetParam())
    {
        std::filesystem::remove(m_path);
        EXPECT_EQ(r.SeekToEntry(0), kVozCannotReopen);
    }
}

// The name generator labels the two instances File and Memory in test output.
INSTANTIATE_TEST_SUITE_P(BothSources, ReadVozExample, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Memory" : "File"; });

// The five records are 0 G:S=a, 1 G:T=ta (scrambled value), 2 Other=x, 3 G:S=b (scrambled name and
// value) and 4 G:T=tb. A manifest key and sub-key join with a colon.
TEST(ReadVoz, CursorPairsFollowTheTable)
{
    MakeNoiseTable(kNoiseSeed);
    TempDir dir;
    std::string path = BuildPackage(dir, "key G S = a\n"
                                         "key G T = ~ta\n"
                                         "key Other = x\n"
                                         "key ~G S = ~b\n"
                                         "key G T = tb\n");
    auto r = CReadVOZ::OverFile(path);
    ASSERT_EQ(r->ReadFile(), kVozOk);

    struct Step
    {
        bool first;
        const char* key;
        const char* sub;
        const char* expected; // null: none
        // The index of the record last matched, or the unchanged cursor when nothing matched.
        int cursorAfter;
    };
    // Find-next searches the records after the cursor for whatever name it is given, not only the
    // last find-first's name. From cursor 1, G:S is found at 3. From 3, Other at record 2 lies
    // behind the cursor and is missed until a find-first starts again.
    const Step steps[] = {
        {false, "G", "S", "b", 3}, // before any find-first the scan starts at record 1
        {true, "G", "S", "a", 0},
        {false, "G", "T", "ta", 1},
        {false, "G", "S", "b", 3},
        {false, "G", "T", "tb", 4},
        {false, "G", "S", nullptr, 4}, // none after the last: cursor stays
        {true, "G", "T", "ta", 1},
        {true, "Missing", nullptr, nullptr, 1}, // a failed find-first keeps the cursor
        {false, "G", "S", "b", 3},              // and find-next goes on from it
        {false, "Other", nullptr, nullptr, 3},
        {true, "Other", nullptr, "x", 2},
    };
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        const Step& s = steps[i];
        const char* got = s.first ? r->FindFirst(s.key, s.sub) : r->FindNext(s.key, s.sub);
        if (s.expected)
            EXPECT_STREQ(got, s.expected) << "step " << i;
        else
            EXPECT_EQ(got, nullptr) << "step " << i;
        EXPECT_EQ(r->LookupCursor(), s.cursorAfter) << "step " << i;
    }
}

TEST(ReadVoz, SearchTextsBeyond511CharactersFindNothing)
{
    MakeNoiseTable(kNoiseSeed);
    TempDir dir;
    // The search text is key, colon and sub-key, and exactly 511 characters of it still match.
    std::string key511(505, 'k'), sub(5, 's'); // 505 + ":" + 5 = 511
    std::string path = BuildPackage(dir, "key " + key511 + " " + sub + " = found\n");
    auto r = CReadVOZ::OverFile(path);
    ASSERT_EQ(r->ReadFile(), kVozOk);
    EXPECT_STREQ(r->FindFirst(key511.c_str(), sub.c_str()), "found");
    EXPECT_EQ(r->FindFirst(key511.c_str(), (sub + "s").c_str()), nullptr);
    EXPECT_EQ(r->FindFirst(std::string(5000, 'k').c_str()), nullptr);
    EXPECT_EQ(r->FindNext(std::string(512, 'k').c_str()), nullptr);
}

TEST(ReadVoz, ValueRingWrapsAfterItsStartPasses4000)
{
    MakeNoiseTable(kNoiseSeed);
    TempDir dir;
    std::string value(99, 'v'); // 100 bytes with its NUL
    std::string path = BuildPackage(dir, "key K = ~" + value + "\nkey P = plain\n");
    auto r = CReadVOZ::OverFile(path);
    ASSERT_EQ(r->ReadFile(), kVozOk);
    std::vector<const char*> results;
    // Each scrambled value is unscrambled into a ring owned by the reader, so successive results
    // are distinct pointers until the ring wraps.
    for (int i = 0; i < 42; ++i)
        results.push_back(r->FindFirst("K"));
    for (const char* v : results)
        ASSERT_STREQ(v, value.c_str()) << (v - results[0]);
    // Starts 0, 100, ... 4000; the next start, 4100, is past 4000: back to 0.
    EXPECT_EQ(results[40], results[0] + 4000);
    EXPECT_EQ(results[41], results[0]);
    // Plain values point into the string table, not into the ring.
    const char* plain = r->FindFirst("P");
    EXPECT_STREQ(plain, "plain");
    // kValueRingSize bounds the ring, and the plain value's pointer must lie outside it.
    EXPECT_TRUE(plain < results[0] || plain > results[0] + CReadVOZ::kValueRingSize);
}

TEST(ReadVoz, ThresholdsOfScrambledMarkers)
{
    // A value whose first byte is exactly 0x80 is scrambled for find-first
    // but plain for find-next; a directory name needs a byte above 0x80.
    MakeNoiseTable(kNoiseSeed);
    // The string table holds "K" at 0, then the value at 2 (a 0x80 byte, then text scrambled with
    // its offset passed in, then NUL), then the entry name.
    Parts p;
    p.strings = "K";
    p.strings += '\0';
    size_t value = p.strings.size();
    p.strings += "\x80" + ScrambleText("hidden", uint32_t(value)) + '\0';
    size_t name = p.strings.size();
    p.strings += "\x80raw";
    p.strings += '\0';
    // Two key records share name and value, so find-first meets the value at record 0 and
    // find-next meets the same bytes at record 1.
    p.keys = {{0, uint32_t(value)}, {0, uint32_t(value)}};
    p.directory = {{uint32_t(name), 3, 0}};
    p.data = {1, 2, 3};
    Bytes bytes = assemble(p);
    auto r = CReadVOZ::OverMemory(bytes.data(), bytes.size());
    ASSERT_EQ(r->ReadFile(), kVozOk);
    EXPECT_STREQ(r->FindFirst("K"), "hidden");
    const char* next = r->FindNext("K");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(uint8_t(next[0]), 0x80);
    // The name is matched by its raw bytes, 0x80 included, and the entry sits at position 0 of the
    // three data bytes.
    EXPECT_EQ(r->FindEntry("\x80raw"), 0);
}

TEST(ReadVoz, SmallPackagesAreNotSummed)
{
    MakeNoiseTable(kNoiseSeed);
    TempDir dir;
    std::string path = BuildPackage(dir, "key A = b\n");
    Bytes bytes = ReadWholeFile(path);
    // At 200 bytes or fewer, the stored checksum is the mask value itself rather than a sum.
    ASSERT_LE(bytes.size(), 200u);
    uint32_t stored;
    std::memcpy(&stored, bytes.data(), 4);
    EXPECT_EQ(stored, kChecksumMask);
    auto r = CReadVOZ::OverMemory(bytes.data(), bytes.size());
    ASSERT_EQ(r->ReadFile(), kVozOk);
    EXPECT_STREQ(r->FindFirst("A"), "b");
    // Any other stored checksum fails.
    bytes[0] ^= 1;
    auto bad = CReadVOZ::OverMemory(bytes.data(), bytes.size());
    EXPECT_EQ(bad->ReadFile(), kVozChecksumMismatch);
    // So does an empty or tiny package.
    Bytes tiny = {0x58, 0x52};
    EXPECT_EQ(CReadVOZ::OverMemory(tiny.data(), tiny.size())->ReadFile(), kVozChecksumMismatch);
    EXPECT_EQ(CReadVOZ::OverMemory(nullptr, 0)->ReadFile(), kVozChecksumMismatch);
}

// The vector loop with its read-ahead, and its tails, give the plain
// wrapping sum.
TEST(ByteSum, EveryPathGivesThePlainSum)
{
    // A linear congruential sequence gives fixed pseudo-random bytes, and setting the top bit
    // keeps every byte at 128 or more.
    Bytes data(100000);
    uint32_t state = 1;
    for (uint8_t& b : data)
    {
        state = state * 1103515245u + 12345u;
        b = uint8_t(state >> 23) | 0x80; // large bytes, so that the sum wraps
    }
    auto plain = [&](size_t from, size_t length) {
        uint32_t sum = 0;
        for (size_t i = from; i < from + length; ++i)
            sum += data[i];
        return sum;
    };
    // The lengths sit on either side of 16, 64 and 8192. Each is also summed from offset 3, so the
    // start is not on a word boundary.
    for (size_t length : {0, 1, 15, 16, 17, 63, 64, 65, 200, 8191, 8192, 8193, 99997})
    {
        for (size_t from : {0, 3})
            EXPECT_EQ(ByteSum(data.data() + from, length), plain(from, length)) << length << " from " << from;
    }
    // The third argument is a starting sum that the bytes are added to: 5 plus the first 100
    // bytes.
    EXPECT_EQ(ByteSum(data.data(), 100, 5), plain(0, 100) + 5);
}

TEST(ReadVoz, UnopenableSources)
{
    TempDir dir;
    EXPECT_EQ(CReadVOZ::OverFile(dir.file("absent.voz"))->ReadFile(), kVozCannotOpen);
    EXPECT_EQ(CReadVOZ::OverFile(dir.path())->ReadFile(), kVozCannotOpen);
}

// Hostile packages with a valid checksum: the reader answers "malformed",
// loads nothing and its lookups find nothing.
TEST(ReadVoz, MalformedPackages)
{
    MakeNoiseTable(kNoiseSeed);
    auto good = [] {
        Parts p;
        // In good(), key "name" is at offset 0 with its value at 5, and entry "entry" is at offset
        // 11 with size 4 at position 0, over exactly 4 data bytes. Each case breaks one field of
        // it.
        p.strings = std::string("name\0value\0entry\0", 17);
        p.keys = {{0, 5}};
        p.directory = {{11, 4, 0}};
        p.data = {1, 2, 3, 4};
        return p;
    };
    struct Case
    {
        const char* what;
        std::function<void(Parts&)> edit;
    };
    // Offset 17 in the key-name case equals the table size, one past its last byte. The entry-size
    // case asks for 5 bytes where 4 are present.
    const Case cases[] = {
        {"negative key count", [](Parts& p) { p.editHeader = [](VozHeader& h) { h.keyCount = -1; }; }},
        {"huge key count", [](Parts& p) { p.editHeader = [](VozHeader& h) { h.keyCount = INT32_MAX; }; }},
        {"negative directory count",
         [](Parts& p) { p.editHeader = [](VozHeader& h) { h.directoryCount = INT32_MIN; }; }},
        {"huge directory count",
         [](Parts& p) { p.editHeader = [](VozHeader& h) { h.directoryCount = 0x10000000; }; }},
        {"negative string table",
         [](Parts& p) { p.editHeader = [](VozHeader& h) { h.stringTableSize = -5; }; }},
        {"huge string table",
         [](Parts& p) { p.editHeader = [](VozHeader& h) { h.stringTableSize = INT32_MAX; }; }},
        {"data base past the end",
         [](Parts& p) { p.editHeader = [](VozHeader& h) { h.dataBase = 0xFFFFFFF0u; }; }},
        {"key name outside the strings", [](Parts& p) { p.keys[0].nameOffset = 17; }},
        {"value outside the strings", [](Parts& p) { p.keys[0].valueOffset = 0xFFFFFFFFu; }},
        {"entry name outside the strings", [](Parts& p) { p.directory[0].nameOffset = 1000; }},
        {"negative entry size", [](Parts& p) { p.directory[0].size = -4; }},
        {"negative entry position", [](Parts& p) { p.directory[0].position = -1; }},
        {"entry past the end", [](Parts& p) { p.directory[0].size = 5; }},
        {"entry far past the end",
         [](Parts& p) {
             p.directory[0].position = INT32_MAX;
             p.directory[0].size = INT32_MAX;
         }},
    };
    {
        // The unedited parts must load, so each failure below comes from its single edit.
        Bytes bytes = assemble(good());
        ASSERT_EQ(CReadVOZ::OverMemory(bytes.data(), bytes.size())->ReadFile(), kVozOk);
    }
    for (const Case& c : cases)
    {
        Parts p = good();
        c.edit(p);
        Bytes bytes = assemble(p);
        auto r = CReadVOZ::OverMemory(bytes.data(), bytes.size());
        EXPECT_EQ(r->ReadFile(), kVozMalformed) << c.what;
        EXPECT_EQ(r->FindFirst("name"), nullptr) << c.what;
        EXPECT_EQ(r->FindNext("name"), nullptr) << c.what;
        EXPECT_EQ(r->FindEntry("entry"), -1) << c.what;
        EXPECT_EQ(r->SizeOfPosition(0), -1) << c.what;
    }
    // Cut short behind a valid checksum.
    Bytes whole = assemble(good());
    // A length of 4 leaves only the checksum field, and the others cut through the header, the
    // tables or the last data byte. FixChecksum re-sums each, so the truncation is the only fault.
    for (size_t length : {size_t(4), size_t(43), size_t(44), size_t(60), whole.size() - 1})
    {
        Bytes cut(whole.begin(), whole.begin() + long(length));
        FixChecksum(cut);
        EXPECT_EQ(CReadVOZ::OverMemory(cut.data(), cut.size())->ReadFile(), kVozMalformed) << length;
    }
}

TEST(ReadVoz, DamagedStringsStayInsideTheirBuffers)
{
    MakeNoiseTable(kNoiseSeed);
    // Three keys and two entries point into strings built to overrun: a scrambled value of 2000
    // bytes, a scrambled name of 900 bytes, and a last string the table ends without a NUL.
    Parts p;
    // A key, a scrambled value that unpacks far past 500 bytes, and a
    // string table whose last string has no NUL.
    p.strings = std::string("long\0", 5);
    size_t value = p.strings.size();
    p.strings += char(kVozScrambledMarker) + std::string(2000, 'Z');
    p.strings += '\0';
    size_t name = p.strings.size();
    p.strings += char(kVozScrambledMarker) + std::string(900, '5');
    p.strings += '\0';
    size_t tail = p.strings.size();
    p.strings += "tail-without-nul";
    p.keys = {{0, uint32_t(value)}, {uint32_t(tail), uint32_t(tail)}, {uint32_t(name), uint32_t(name)}};
    p.directory = {{uint32_t(name), 0, 0}, {uint32_t(tail), 0, 0}};
    Bytes bytes = assemble(p);
    auto r = CReadVOZ::OverMemory(bytes.data(), bytes.size());
    ASSERT_EQ(r->ReadFile(), kVozOk);
    const char* v = r->FindFirst("long");
    ASSERT_NE(v, nullptr);
    // However long the scrambled text, the unscrambled value is cut to at most kUnscrambleMax
    // characters.
    EXPECT_LE(std::strlen(v), kUnscrambleMax);
    // The unterminated last string still compares equal, bounded by the table's end.
    EXPECT_STREQ(r->FindFirst("tail-without-nul"), "tail-without-nul");
    EXPECT_EQ(r->FindEntry("tail-without-nul"), 0);
    EXPECT_EQ(r->FindFirst("absent"), nullptr); // scans the damaged names safely
}

} // namespace
