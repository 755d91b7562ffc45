// vozpack: builds, lists, reads and checks .voz packages.

#include "installer/InstallListing.h"
#include "installer/PackagePlan.h"
#include "package/BlockCipher.h"
#include "package/ByteSum.h"
#include "package/CipherConstants.h"
#include "package/EmbeddedPackage.h"
#include "package/KeyDerivation.h"
#include "package/ReadVoz.h"
#include "package/StringCipher.h"
#include "platform/AtomicFile.h"
#include "platform/InputFile.h"
#include "platform/TempFileCleanup.h"
#include "tools/vozpack/PackageFile.h"
#include "tools/vozpack/VozPacker.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <memory>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef QV_VERSION
#define QV_VERSION "0.0.0"
#endif

namespace {

using package::CReadVOZ;

constexpr const char* kUsage =
    "Usage: vozpack COMMAND ...\n"
    "\n"
    "  build MANIFEST -o OUT.voz        pack the files and keys a manifest lists\n"
    "  list PKG                         header, key records and directory\n"
    "  list --install PKG               what the setup program would install from it\n"
    "  get PKG KEY [SUBKEY]             every value of a key, one a line\n"
    "  extract PKG NAME -o FILE         one entry's bytes, deciphered\n"
    "  extract PKG --all -o DIR         every entry into DIR\n"
    "  verify PKG                       check the package (exit 0 when it reads)\n"
    "  embed STUB PKG -o OUT            append a package to a setup program stub\n"
    "  scramble TEXT [--key K]          scramble a text (default key 0x4B1E)\n"
    "  unscramble TEXT [--key K]        unscramble a text\n"
    "  --help, --version\n"
    "\n"
    "Options of build, extract and embed (anywhere after the command):\n"
    "  --follow-symlinks   OUT (or DIR, or the folder OUT is in) may be a symbolic link:\n"
    "                      write where it points (refused otherwise)\n"
    "  --shared-folder     write into a folder that belongs to another user or that others\n"
    "                      can write to without the sticky bit (refused otherwise)\n"
    "\n"
    "Files are written whole: into a temporary file NAME.qvtmp-PID-N beside the output,\n"
    "renamed over it when complete. Inputs must be regular files (a package or program\n"
    "at most 4 GiB, a manifest at most 16 MiB).\n"
    "A setup program made by embed can stand for PKG in list, get, extract and verify.\n"
    "The manifest format is described in tools/vozpack/README.md.\n"
    "Exit status: 0 success, 1 failure (also when out of memory), 2 bad arguments.\n";

// Entries are read, deciphered and written through a buffer of this size
// (a multiple of the entry block size, so that block keys line up).
constexpr size_t kExtractChunk = 256 << 10;
static_assert(kExtractChunk % package::kEntryBlockSize == 0);
// Threads of extract --all; more than the machine's cores only contend.
constexpr unsigned kMaxExtractThreads = 4;

// Files extract --all may keep open (written, not yet renamed) while it sums
// the package: within the process's descriptor limit, and within the
// temporary files that a signal removes (platform/TempFileCleanup.h).
size_t MaxFilesHeldOpen()
{
    constexpr size_t kMost = platform::kTempFileSlots / 2;
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur == RLIM_INFINITY)
        return kMost;
    return std::min<size_t>(kMost, limit.rlim_cur > 64 ? size_t(limit.rlim_cur - 64) / 2 : 0);
}

// Options that name unusual outputs explicitly (--follow-symlinks, --shared-folder).
platform::FileWriteOptions g_writeOptions;

// The reason platform refused an output, with the option that would allow it.
std::string WriteRefusal(const std::string& error)
{
    if (error.find("symbolic link") != std::string::npos)
        return error + " (name it with --follow-symlinks to write where it points)";
    if (error.find("belongs to another user") != std::string::npos ||
        error.find("can be written by other users") != std::string::npos)
        return error + " (use --shared-folder to write there anyway)";
    return error;
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "vozpack: %s\n", message.c_str());
    return 1;
}

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "vozpack: %s\nTry 'vozpack --help'.\n", message.c_str());
    return 2;
}

// Loads a package, or prints why not.
bool load(vozpack::PackageFile& pkg, const std::string& path)
{
    int result = pkg.open(path);
    if (!pkg.Error().empty())
    {
        std::fprintf(stderr, "vozpack: %s\n", pkg.Error().c_str());
        return false;
    }
    if (result != package::kVozOk)
    {
        std::fprintf(stderr, "vozpack: %s: %s (reader result %d)\n", path.c_str(),
                     package::VozResultText(result), result);
        return false;
    }
    return true;
}

// Prints a text as the manifest would write it: quoted, with escapes.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text)
    {
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += static_cast<char>(c);
        }
        else if (c == '\n')
        {
            out += "\\n";
        }
        else if (c == '\t')
        {
            out += "\\t";
        }
        else if (c == '\r')
        {
            out += "\\r";
        }
        else if (c < 0x20 || c == 0x7F)
        {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
        else
        {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// How ExtractEntry ends. By default it prints its errors and commits the
// file. While the package's checksum is still open (extract --all sums the
// stored bytes as it reads them), it adds those bytes to *sum, keeps its
// error in *error and leaves the file for the caller to commit or abort.
struct EntryRun
{
    uint32_t* sum = nullptr;
    std::string* error = nullptr;

    bool fail(const std::string& message) const
    {
        if (error)
            *error = message;
        else
            ::fail(message);
        return false;
    }
};

// Copies one entry into out (opened here), deciphering it unless plain.
bool ExtractEntry(CReadVOZ& reader, int32_t position, int32_t size, bool plain, platform::AtomicFile& out,
                  std::vector<uint8_t>& buffer, const EntryRun& run = {})
{
    // A mapped package is deciphered straight from the mapping; otherwise
    // the entry is read through the reader first.
    const uint8_t* stored = reader.EntryView(position, size);
    if (run.sum && !stored)
        return run.fail("cannot read the entry: it lies outside the package");
    int result = stored ? package::kVozOk : reader.SeekToEntry(position);
    if (result != package::kVozOk)
        return run.fail("cannot read the entry: " + std::string(package::VozResultText(result)));
    if (!out.Open())
        return run.fail(WriteRefusal(out.Error()));
    for (uint64_t offset = 0; offset < uint64_t(size);)
    {
        size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), uint64_t(size) - offset));
        const uint8_t* bytes = buffer.data();
        if (stored && plain)
        {
            bytes = stored + offset;
            if (run.sum)
                *run.sum = package::ByteSum(bytes, n, *run.sum);
        }
        else if (stored && run.sum)
        {
            package::DecipherEntryIntoSummed(buffer.data(), stored + offset, n,
                                             static_cast<uint32_t>(position), offset, *run.sum);
        }
        else if (stored)
        {
            package::DecipherEntryInto(buffer.data(), stored + offset, n, static_cast<uint32_t>(position),
                                       offset);
        }
        else
        {
            result = reader.Read(buffer.data(), n);
            if (result != package::kVozOk)
                return run.fail("cannot read the entry: " + std::string(package::VozResultText(result)));
            if (!plain)
                package::DecipherEntry(buffer.data(), n, static_cast<uint32_t>(position), offset);
        }
        if (!out.Write(bytes, n))
            return run.fail(out.Error());
        offset += n;
    }
    if (run.sum)
        return true; // committed by the caller once the checksum holds
    if (!out.Commit())
        return run.fail(out.Error());
    return true;
}

// A file name for an entry inside the extraction folder: path separators
// become "_", so that no entry writes outside it.
std::string FileNameFor(std::string name)
{
    for (char& c : name)
    {
        if (c == '/' || c == '\\')
            c = '_';
    }
    if (name.empty() || name == "." || name == "..")
        name = "_" + name;
    return name;
}

bool IsPlainEntry(const std::string& name)
{
    return !name.empty() && name[0] == '#';
}

int CmdBuild(const std::vector<std::string>& args)
{
    std::string manifest, out;
    for (size_t i = 0; i < args.size(); ++i)
    {
        if (args[i] == "-o" && i + 1 < args.size())
            out = args[++i];
        else if (manifest.empty() && args[i] != "-o")
            manifest = args[i];
        else
            return UsageError("build: unexpected argument '" + args[i] + "'");
    }
    if (manifest.empty() || out.empty())
        return UsageError("build needs MANIFEST and -o OUT.voz");
    std::string error;
    if (!vozpack::PackManifestFile(manifest, out, error, g_writeOptions))
        return fail(WriteRefusal(error));
    return 0;
}

// What an install of the package would write, as the setup program's --list
// shows it.
int CmdListInstall(const std::string& path)
{
    vozpack::PackageFile pkg;
    if (!load(pkg, path))
        return 1;
    installer::PackagePlan plan;
    std::string reason;
    if (!installer::ReadPackagePlan(pkg.reader(), plan, reason))
        return fail("the setup program would refuse this package: " + reason);
    std::fputs(installer::InstallListing(pkg.reader(), plan, 0).c_str(), stdout);
    return 0;
}

int CmdList(std::vector<std::string> args)
{
    auto install = std::find(args.begin(), args.end(), std::string("--install"));
    if (install != args.end())
    {
        args.erase(install);
        if (args.size() != 1)
            return UsageError("list --install needs exactly one package");
        return CmdListInstall(args[0]);
    }
    if (args.size() != 1)
        return UsageError("list needs exactly one package");
    vozpack::PackageFile pkg;
    if (!load(pkg, args[0]))
        return 1;
    CReadVOZ& r = pkg.reader();
    const package::VozHeader& h = r.header();
    std::printf("checksum          0x%08X\n", h.checksum);
    std::printf("data base         %u\n", h.dataBase);
    std::printf("key count         %d\n", h.keyCount);
    std::printf("directory count   %d\n", h.directoryCount);
    std::printf("string-table size %d\n", h.stringTableSize);
    std::printf("\nkeys (~ marks a text stored scrambled)\n");
    for (const package::VozKeyRecord& k : r.KeyTable())
    {
        bool nameScrambled = false, valueScrambled = false;
        std::string name = r.TextAt(k.nameOffset, 0x80, &nameScrambled);
        std::string value = r.TextAt(k.valueOffset, 0x80, &valueScrambled);
        std::printf("  %s%s = %s%s\n", nameScrambled ? "~" : "", quoted(name).c_str(),
                    valueScrambled ? "~" : "", quoted(value).c_str());
    }
    std::printf("\ndirectory (name, size, position)\n");
    for (const package::VozDirectoryRecord& d : r.directory())
    {
        bool scrambled = false;
        std::string name = r.TextAt(d.nameOffset, 0x81, &scrambled);
        std::printf("  %s%s %d %d\n", scrambled ? "~" : "", quoted(name).c_str(), d.size, d.position);
    }
    return 0;
}

int CmdGet(const std::vector<std::string>& args)
{
    if (args.size() < 2 || args.size() > 3)
        return UsageError("get needs PKG KEY [SUBKEY]");
    vozpack::PackageFile pkg;
    if (!load(pkg, args[0]))
        return 1;
    const char* sub = args.size() == 3 ? args[2].c_str() : nullptr;
    CReadVOZ& r = pkg.reader();
    const char* value = r.FindFirst(args[1].c_str(), sub);
    if (!value)
        return fail("no value for " + args[1] + (sub ? ":" + args[2] : std::string()));
    for (; value; value = r.FindNext(args[1].c_str(), sub))
        std::printf("%s\n", value);
    return 0;
}

int CmdExtract(const std::vector<std::string>& args)
{
    std::string pkgPath, name, out;
    bool all = false;
    for (size_t i = 0; i < args.size(); ++i)
    {
        if (args[i] == "-o" && i + 1 < args.size())
            out = args[++i];
        else if (args[i] == "--all")
            all = true;
        else if (pkgPath.empty())
            pkgPath = args[i];
        else if (name.empty())
            name = args[i];
        else
            return UsageError("extract: unexpected argument '" + args[i] + "'");
    }
    if (pkgPath.empty() || out.empty() || (all == !name.empty()))
        return UsageError("extract needs PKG NAME -o FILE, or PKG --all -o DIR");
    // extract --all sums the package's checksum as it reads the entries (one
    // pass over the bytes, not two) and renames no file into place before the
    // sum is known to hold; extracting one entry checks the package first.
    // Whenever the package fails to load, the checked load reports why, so
    // that a damaged package gives the same error either way.
    auto pkg = std::make_unique<vozpack::PackageFile>();
    bool loaded = all && pkg->OpenUnsummed(pkgPath) == package::kVozOk && pkg->Error().empty();
    if (!loaded)
    {
        pkg = std::make_unique<vozpack::PackageFile>();
        if (!load(*pkg, pkgPath))
            return 1;
    }
    CReadVOZ& r = pkg->reader();
    std::vector<uint8_t> buffer(kExtractChunk);
    // Extracted files are copies that can be made again: each is still
    // written whole under a temporary name and renamed, but not flushed to
    // disk one by one (as cp does not), which would cost more than the rest
    // of the extraction together.
    platform::FileWriteOptions fileOptions = g_writeOptions;
    fileOptions.m_bSkipSync = true;
    if (!all)
    {
        int32_t size = 0;
        int32_t position = r.FindEntry(name.c_str(), &size);
        if (position < 0)
            return fail(pkgPath + ": no entry named " + quoted(name));
        platform::AtomicFile file(out, fileOptions);
        return ExtractEntry(r, position, size, IsPlainEntry(name), file, buffer) ? 0 : 1;
    }
    const auto& directory = r.directory();

    // The checksum while it is still open: the sum of the bytes outside every
    // entry now, of the entries' stored bytes as they are read. That needs
    // entries that do not overlap (each byte counted once) and few enough to
    // keep every file open until the end; otherwise the package is summed
    // whole first.
    bool summing = loaded && !pkg->Summed();
    size_t packageLength = 0;
    const uint8_t* packageBytes = pkg->Bytes(packageLength);
    auto checksumHolds = [&](uint32_t sumFrom4) {
        if (packageLength <= package::kVozChecksumMinLength)
            sumFrom4 = 0;
        return (sumFrom4 ^ package::kChecksumMask) == r.header().checksum;
    };
    auto wholePackageHolds = [&] {
        return checksumHolds(package::ByteSum(packageBytes + 4, packageLength - 4));
    };
    auto damaged = [&] {
        std::fprintf(stderr, "vozpack: %s: %s (reader result %d)\n", pkgPath.c_str(),
                     package::VozResultText(package::kVozChecksumMismatch), package::kVozChecksumMismatch);
        return 1;
    };
    uint32_t outsideSum = 0;
    if (summing)
    {
        std::vector<std::pair<uint64_t, uint64_t>> ranges; // [start, end) of each entry's bytes
        for (const package::VozDirectoryRecord& d : directory)
        {
            uint64_t start = uint64_t(r.header().dataBase) + uint64_t(d.position);
            if (d.size > 0)
                ranges.emplace_back(start, start + uint64_t(d.size));
        }
        std::sort(ranges.begin(), ranges.end());
        uint64_t at = 4; // the stored checksum is not summed
        bool apart = packageLength > package::kVozChecksumMinLength && directory.size() <= MaxFilesHeldOpen();
        for (size_t i = 0; i < ranges.size() && apart; ++i)
        {
            apart = ranges[i].first >= at;
            if (apart)
                outsideSum = package::ByteSum(packageBytes + at, size_t(ranges[i].first - at), outsideSum);
            at = ranges[i].second;
        }
        if (apart)
            outsideSum = package::ByteSum(packageBytes + at, size_t(packageLength - at), outsideSum);
        else if (!wholePackageHolds())
            return damaged();
        summing = apart;
    }

    // Every file is made inside the folder by its descriptor: a link planted
    // under an entry's name is refused, never written through.
    struct stat outStat;
    bool folderExisted = ::lstat(out.c_str(), &outStat) == 0;
    platform::OutputFolder folder;
    auto damagedFolder = [&] {
        folder.Close();
        if (!folderExisted)
            ::rmdir(out.c_str()); // made here, and empty again
        return damaged();
    };
    if (!folder.Open(out, g_writeOptions, true))
    {
        if (summing && !wholePackageHolds())
            return damagedFolder();
        return fail(WriteRefusal(folder.Error()));
    }
    std::set<std::string> fileNames;
    for (const package::VozDirectoryRecord& d : directory)
    {
        std::string fileName = FileNameFor(r.TextAt(d.nameOffset, 0x81));
        if (!fileNames.insert(fileName).second)
        {
            if (summing && !wholePackageHolds())
                return damagedFolder();
            return fail(pkgPath + ": two entries would both be written to " + quoted(fileName));
        }
    }
    // The entries of a package in memory are independent of each other:
    // several threads extract them, each taking the next one in directory
    // order. Reading through the file source keeps to one thread.
    unsigned threads = 1;
    if (r.EntryView(0, 0))
        threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxExtractThreads);
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    // While summing: the files written (committed once the sum holds), each
    // entry's error, and each thread's share of the sum.
    std::vector<std::unique_ptr<platform::AtomicFile>> written(directory.size());
    std::vector<std::string> errors(directory.size());
    std::vector<uint32_t> sums(threads, 0);
    auto work = [&](unsigned thread, std::vector<uint8_t>& buf) {
        for (size_t i = next++; i < directory.size() && !failed; i = next++)
        {
            const package::VozDirectoryRecord& d = directory[i];
            std::string entryName = r.TextAt(d.nameOffset, 0x81);
            auto file = std::make_unique<platform::AtomicFile>(folder, FileNameFor(entryName), fileOptions);
            EntryRun run;
            if (summing)
                run = {&sums[thread], &errors[i]};
            if (!ExtractEntry(r, d.position, d.size, IsPlainEntry(entryName), *file, buf, run))
                failed = true;
            else if (summing)
                written[i] = std::move(file);
        }
    };
    std::vector<std::thread> pool;
    std::vector<std::vector<uint8_t>> buffers(threads - 1, std::vector<uint8_t>(kExtractChunk));
    for (unsigned t = 0; t + 1 < threads; ++t)
        pool.emplace_back(work, t + 1, std::ref(buffers[t]));
    work(0, buffer);
    for (std::thread& t : pool)
        t.join();
    if (summing)
    {
        // A run stopped by a failure read only part of the package.
        uint32_t sum = outsideSum;
        for (uint32_t part : sums)
            sum += part;
        if (failed ? !wholePackageHolds() : !checksumHolds(sum))
        {
            written.clear(); // each removes its temporary file
            return damagedFolder();
        }
        for (size_t i = 0; i < written.size(); ++i)
        {
            if (written[i] && !written[i]->Commit())
            {
                errors[i] = written[i]->Error();
                failed = true;
            }
        }
        for (const std::string& error : errors)
        {
            if (!error.empty())
                fail(error);
        }
    }
    return failed ? 1 : 0;
}

int CmdVerify(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return UsageError("verify needs exactly one package");
    vozpack::PackageFile pkg;
    if (!load(pkg, args[0]))
        return 1;
    std::printf("%s: ok (%d keys, %d entries)\n", args[0].c_str(), pkg.reader().header().keyCount,
                pkg.reader().header().directoryCount);
    return 0;
}

int CmdEmbed(const std::vector<std::string>& args)
{
    std::vector<std::string> names;
    std::string out;
    for (size_t i = 0; i < args.size(); ++i)
    {
        if (args[i] == "-o" && i + 1 < args.size())
            out = args[++i];
        else
            names.push_back(args[i]);
    }
    if (names.size() != 2 || out.empty())
        return UsageError("embed needs STUB PKG -o OUT");
    const std::string& stubPath = names[0];
    const std::string& pkgPath = names[1];
    std::vector<uint8_t> stub, pkg;
    std::string error;
    if (!platform::ReadInputFile(stubPath, vozpack::kMaxPackageInput, stub, error) ||
        !platform::ReadInputFile(pkgPath, vozpack::kMaxPackageInput, pkg, error))
        return fail(error);

    // A stub that already carries a package gets the new one in its place;
    // a setup program given as PKG gives its package.
    package::PackageSpan old = package::FindEmbeddedPackage(stub.data(), stub.size());
    size_t stubLength = old.start ? size_t(old.start - stub.data()) : stub.size();
    package::PackageSpan span = package::FindEmbeddedPackage(pkg.data(), pkg.size());
    if (!span.start)
        span = {pkg.data(), pkg.size()};
    auto reader = CReadVOZ::OverMemory(span.start, span.length);
    int result = reader->ReadFile();
    if (result != package::kVozOk)
        return fail(pkgPath + ": " + package::VozResultText(result) + " (reader result " +
                    std::to_string(result) + "); not embedded");

    struct stat st;
    mode_t mode = ::stat(stubPath.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0755;
    platform::FileWriteOptions options = g_writeOptions;
    options.m_iMode = static_cast<int>(mode);
    platform::AtomicFile file(out, options);
    if (!file.Open())
        return fail(WriteRefusal(file.Error()));
    package::EmbeddedTrailer trailer = package::MakeEmbeddedTrailer(span.length);
    if (!file.Write(stub.data(), stubLength) || !file.Write(span.start, span.length) ||
        !file.Write(&trailer, sizeof trailer) || !file.Commit())
        return fail(file.Error());
    return 0;
}

int CmdScramble(const std::vector<std::string>& args, bool scramble)
{
    const char* what = scramble ? "scramble" : "unscramble";
    std::string text;
    bool haveText = false;
    unsigned long key = package::kStringKey;
    for (size_t i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--key")
        {
            if (i + 1 >= args.size())
                return UsageError(std::string(what) + ": --key needs a value");
            const std::string& k = args[++i];
            char* end = nullptr;
            errno = 0;
            key = std::strtoul(k.c_str(), &end, 0);
            if (k.empty() || *end != '\0' || errno != 0 || key > 0xFFFF || k[0] == '-')
                return UsageError(std::string(what) + ": the key must be a number from 0 to 0xFFFF, not '" +
                                  k + "'");
        }
        else if (!haveText)
        {
            text = args[i];
            haveText = true;
        }
        else
        {
            return UsageError(std::string(what) + ": unexpected argument '" + args[i] + "'");
        }
    }
    if (!haveText)
        return UsageError(std::string(what) + " needs a TEXT");
    if (scramble)
    {
        if (text.size() + 1 > package::kUnscrambleMax)
            return fail("scramble: the text is longer than a scrambled string can hold (" +
                        std::to_string(package::kUnscrambleMax - 1) + " bytes)");
        std::printf("%s\n", package::ScrambleText(text, static_cast<uint32_t>(key)).c_str());
    }
    else
    {
        for (unsigned char c : text)
        {
            if (c < '0' || c > 'o')
                return fail("unscramble: '" + text + "' is not a scrambled text (characters 0 to o)");
        }
        std::printf("%s\n", package::UnscrambleText(text, static_cast<uint32_t>(key)).c_str());
    }
    return 0;
}

int Run(std::vector<std::string> args)
{
    if (args.empty())
        return UsageError("no command given");
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help")
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "--version")
    {
        std::printf("vozpack %s\n", QV_VERSION);
        return 0;
    }
    if (command == "build" || command == "extract" || command == "embed")
    {
        std::vector<std::string> rest;
        for (const std::string& a : args)
        {
            if (a == "--follow-symlinks")
                g_writeOptions.m_bFollowLinks = true;
            else if (a == "--shared-folder")
                g_writeOptions.m_bAnyFolder = true;
            else
                rest.push_back(a);
        }
        args.swap(rest);
    }
    package::MakeNoiseTable(package::kNoiseSeed);
    if (command == "build")
        return CmdBuild(args);
    if (command == "list")
        return CmdList(args);
    if (command == "get")
        return CmdGet(args);
    if (command == "extract")
        return CmdExtract(args);
    if (command == "verify")
        return CmdVerify(args);
    if (command == "embed")
        return CmdEmbed(args);
    if (command == "scramble" || command == "unscramble")
        return CmdScramble(args, command == "scramble");
    return UsageError("unknown command '" + command + "'");
}

} // namespace

int main(int argc, char** argv)
{
    // Out of memory anywhere (a huge input, a damaged package) ends with a
    // message and the failure status, never with an abort.
    try
    {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    }
    catch (const std::bad_alloc&)
    {
        std::fputs("vozpack: out of memory\n", stderr);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "vozpack: %s\n", e.what());
    }
    return 1;
}
