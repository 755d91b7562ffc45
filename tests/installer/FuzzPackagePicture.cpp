// Fuzz target: the picture path. The input (after its first byte) becomes
// the one data entry of a package made here, enciphered with its block keys
// as the packer does, and is drawn as a picture into a memory device context.
// The first byte chooses the display's depth and where the entry lies (its
// position decides its block keys).

#include "installer/PackagePicture.h"
#include "package/BlockCipher.h"
#include "package/ReadVoz.h"
#include "package/VozFormat.h"
#include "platform/Gdi.h"
#include "tests/package/PackageImage.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 22))
        return 0;
    const bool is16Bit = data[0] & 1;
    const uint32_t position = uint32_t(data[0] >> 2) * 1000u;
    const size_t entrySize = size - 1;

    // Plain header, one directory record, no keys, the name "p".
    const char name[] = "p";
    package::VozHeader header{};
    header.directoryCount = 1;
    header.keyCount = 0;
    header.stringTableSize = sizeof name;
    header.dataBase = uint32_t(package::kVozHeaderSize + sizeof(package::VozDirectoryRecord) + sizeof name);
    package::VozDirectoryRecord record{0, int32_t(entrySize), int32_t(position)};
    std::vector<uint8_t> bytes(header.dataBase + position + entrySize, 0);
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + package::kVozHeaderSize, &record, sizeof record);
    std::memcpy(bytes.data() + package::kVozHeaderSize + sizeof record, name, sizeof name);
    uint8_t* entry = bytes.data() + header.dataBase + position;
    std::memcpy(entry, data + 1, entrySize);
    package::EncipherEntry(entry, entrySize, position, 0);
    package_test::EncipherTables(bytes);

    auto reader = package::CReadVOZ::OverMemory(bytes.data(), bytes.size());
    if (reader->ReadFile() != package::kVozOk)
        __builtin_trap(); // the package made here is sound

    using namespace platform;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 64;
    info.bmiHeader.biHeight = -32;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);

    installer::DisplayDescription display;
    display.is16Bit = is16Bit;
    installer::PackagePicture picture(*reader, display);
    picture.SetDrawTarget(dc);
    picture.DrawPicture(nullptr, (data[0] & 2) ? -1 : 0, 0, int32_t(position));
    // A position without a record draws nothing.
    if (picture.DrawPicture(nullptr, 0, 0, int32_t(position) + 1) != 0)
        __builtin_trap();

    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return 0;
}
