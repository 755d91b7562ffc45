#pragma once
// What an install of a package would do, as text, without writing anything:
// every file with its group, size and destination, the Start-menu shortcuts,
// the registry values, and the bytes each drive receives. Shared by
// `quietvistas-setup --list` and `vozpack list --install`.

#include "installer/PackagePlan.h"
#include "package/ReadVoz.h"

#include <cstdint>
#include <string>

namespace installer {

// The listing of a checked plan (reader is the plan's package, for its
// registry values). uninstallerBytes is the size of the uninstall program
// the install places in the product folder (0 when it is not known).
std::string InstallListing(package::CReadVOZ& reader, const PackagePlan& plan, uint64_t uninstallerBytes);

// The data of a package's number value: decimal, as the runtime's atoi reads
// it (leading blanks, a sign, digits up to the first other character), kept
// to 32 bits.
uint32_t ParseRegistryNumber(const char* text);

} // namespace installer
