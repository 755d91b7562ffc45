#pragma once
// What a package asks to install, read from its key table once and checked
// before anything is written: the product's two folder names, its file groups
// with their files (entry name, target name, size), the disk-space figures and
// whether an external package comes too. A package whose names could reach
// outside their folders, whose groups are unknown, or whose files are missing
// counts as damaged.

#include "package/ReadVoz.h"

#include <cstdint>
#include <string>
#include <vector>

namespace installer {

// At most this many file groups (the group list is read into a table of
// this size).
inline constexpr size_t kMaxGroups = 100;

enum class GroupKind
{
    Shortcut,        // product folder, with a Start-menu shortcut
    ApplicationData, // product folder
    System           // system folder
};

struct PlannedFile
{
    GroupKind kind = GroupKind::ApplicationData;
    std::string entry;  // data entry name
    std::string target; // installed file name
    int32_t position = -1;
    int32_t size = 0;
};

struct PackagePlan
{
    std::string outerFolder;
    std::string productFolder;
    std::vector<std::string> groups; // in key-table order
    std::vector<PlannedFile> files;  // group by group, in key-table order
    uint64_t totalBytes = 0;         // of the entries
    bool specialCase = false;        // an external package comes too
    uint64_t needProgramFilesMb = 0;
    uint64_t needInstallMb = 0;
};

// The kind of a group name; false for a name that is none of the three.
bool GroupKindOf(const char* name, GroupKind& kind);

// The entry and target names of one group, paired by the reader's lookup
// cursor: find-first(group, entry), find-next(group, target), find-next(group,
// entry) ... false (with the group in error) when an entry has no target
// after it.
bool PairGroupFiles(package::CReadVOZ& reader, const std::string& group,
                    std::vector<std::pair<std::string, std::string>>& pairs);

// Reads and checks the plan. False with a reason (one of the damaged texts
// and its detail) when the package counts as damaged.
bool ReadPackagePlan(package::CReadVOZ& reader, PackagePlan& plan, std::string& reason);

// A decimal count of megabytes (digits only, no sign, fits 64 bits).
bool ParseMegabytes(const char* text, uint64_t& value);

} // namespace installer
