// Fuzz target: ReadFile, lookups and entry reads on any package.
//
// The first input byte chooses how the rest is taken: as stored package
// bytes whose checksum is made right, or as a plain header and plain tables
// that are enciphered here first (so that the fuzzer steers counts and
// offsets directly). Either way the checksum holds, so the reader's checks
// past it are exercised. The raw input is also searched for an embedded
// package's trailer.

#include "package/BlockCipher.h"
#include "package/EmbeddedPackage.h"
#include "package/ReadVoz.h"
#include "tests/package/PackageImage.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    package::PackageSpan embedded = package::FindEmbeddedPackage(data, size);
    if (embedded.start && (embedded.start < data || embedded.start + embedded.length > data + size))
        __builtin_trap();

    std::vector<uint8_t> bytes(data + 1, data + size);
    switch (data[0] % 3)
    {
    case 0:
        package_test::FixChecksum(bytes);
        break;
    case 1:
        package_test::EncipherTables(bytes);
        break;
    default:
        break; // as given: mostly a checksum mismatch
    }
    // Loaded without the checksum pass first, as vozpack extract --all does:
    // the tables' own checks are then all that stands before any input.
    auto unsummed = package::CReadVOZ::OverMemory(bytes.data(), bytes.size());
    if (unsummed->ReadFileUnsummed() == package::kVozOk)
    {
        std::vector<uint8_t> out;
        uint32_t sum = 0;
        for (const auto& record : unsummed->directory())
        {
            unsummed->TextAt(record.nameOffset, 0x81);
            const uint8_t* stored = unsummed->EntryView(record.position, record.size);
            if (!stored)
                __builtin_trap(); // the loaded directory stays inside the package
            out.resize(static_cast<size_t>(record.size));
            package::DecipherEntryIntoSummed(out.data(), stored, out.size(), uint32_t(record.position), 0,
                                             sum);
        }
    }

    auto reader = package::CReadVOZ::OverMemory(bytes.data(), bytes.size());
    int result = reader->ReadFile();

    const char* keys[] = {"SPECIALCASE", "Groups", "Program", "Welcome", "K", "G"};
    const char* subs[] = {nullptr, "Entry", "Target", "Folder", "S"};
    for (const char* key : keys)
    {
        for (const char* sub : subs)
        {
            if (const char* v = reader->FindFirst(key, sub))
            {
                volatile size_t n = std::string(v).size();
                (void)n;
            }
            for (int i = 0; i < 4 && reader->FindNext(key, sub); ++i)
            {}
        }
    }
    if (result != package::kVozOk)
        return 0;

    // Every entry by its name and by its position, read and deciphered.
    for (const auto& record : reader->directory())
    {
        std::string name = reader->TextAt(record.nameOffset, 0x81);
        int32_t entrySize = -1;
        int32_t position = reader->FindEntry(name.c_str(), &entrySize);
        if (position < 0 || reader->SizeOfPosition(position) < 0)
            __builtin_trap(); // a listed name must be found
        std::vector<uint8_t> entry(static_cast<size_t>(entrySize));
        if (reader->SeekToEntry(position) == package::kVozOk &&
            reader->Read(entry.data(), entry.size()) == package::kVozOk)
            package::DecipherEntry(entry.data(), entry.size(), uint32_t(position), 0);
        // Straight from memory, as vozpack extracts.
        if (const uint8_t* stored = reader->EntryView(position, entrySize))
            package::DecipherEntryInto(entry.data(), stored, entry.size(), uint32_t(position), 0);
    }
    for (const auto& key : reader->KeyTable())
    {
        reader->TextAt(key.nameOffset);
        reader->TextAt(key.valueOffset);
    }
    return 0;
}
