/*
 * Reads the package's key table into a PackagePlan and checks it before anything is written.
 * ReadPackagePlan reads the group list and the two folder names first, then the files group by
 * group, then the two disk-space figures. Each failed check stops the reading with a reason text.
 * The reader's lookup cursor ties the calls together: PairGroupFiles and the plan's own lookups
 * must run in this order, because a find-next continues from the last find.
 */
#include "installer/PackagePlan.h"

#include "installer/NameRules.h"
#include "installer/Texts.h"

#include <cstring>

namespace installer {

// Compares the name with each of the three group texts; on false, kind is left as it was.
bool GroupKindOf(const char* name, GroupKind& kind)
{
    if (std::strcmp(name, Text(kShortcutGroup)) == 0)
        kind = GroupKind::Shortcut;
    else if (std::strcmp(name, Text(kApplicationDataGroup)) == 0)
        kind = GroupKind::ApplicationData;
    else if (std::strcmp(name, Text(kSystemGroup)) == 0)
        kind = GroupKind::System;
    else
        return false;
    return true;
}

// For an empty group, FindFirst returns null and the result is true with no pairs. On failure, the
// pairs found before the bad entry stay in pairs.
bool PairGroupFiles(package::CReadVOZ& reader, const std::string& group,
                    std::vector<std::pair<std::string, std::string>>& pairs)
{
    // Keys are fetched again before every lookup: the accessor's ring is
    // shared with the values' unscrambling.
    std::string entryKey = Text(kEntryKey);
    std::string targetKey = Text(kTargetKey);
    const char* entry = reader.FindFirst(group.c_str(), entryKey.c_str());
    while (entry)
    {
        // Copied before the next lookup, so the pair does not hold the reader's pointer.
        std::string entryName = entry;
        const char* target = reader.FindNext(group.c_str(), targetKey.c_str());
        if (!target)
            return false;
        pairs.emplace_back(std::move(entryName), target);
        entry = reader.FindNext(group.c_str(), entryKey.c_str());
    }
    return true;
}

// value changes only on success. For example, "250" gives 250, while null, "", "-5" and "12a" give
// false.
bool ParseMegabytes(const char* text, uint64_t& value)
{
    if (!text || !*text)
        return false;
    uint64_t v = 0;
    for (const char* p = text; *p; ++p)
    {
        // Checked before the multiply, so v * 10 + 9 cannot overflow 64 bits.
        if (*p < '0' || *p > '9' || v > (UINT64_MAX - 9) / 10)
            return false;
        v = v * 10 + uint64_t(*p - '0');
    }
    value = v;
    return true;
}

bool ReadPackagePlan(package::CReadVOZ& reader, PackagePlan& plan, std::string& reason)
{
    // The plan is reset first; after a failure it holds whatever was read up to that point.
    plan = PackagePlan{};
    // Only the key's presence counts, not its value.
    plan.specialCase = reader.FindFirst(Text(kSpecialCaseKey)) != nullptr;

    std::string groupKey = Text(kGroupListKey);
    for (const char* g = reader.FindFirst(groupKey.c_str()); g; g = reader.FindNext(groupKey.c_str()))
    {
        // A 101st group fails the plan rather than being dropped.
        if (plan.groups.size() == kMaxGroups)
        {
            reason = Text(kDamagedTooManyGroups);
            return false;
        }
        plan.groups.emplace_back(g);
    }

    const char* outer = reader.FindFirst(Text(kOuterFolderKey));
    // Both names are copied before the next lookup, and a missing one becomes empty until the
    // check below rejects it.
    std::string outerName = outer ? outer : "";
    const char* product = reader.FindFirst(Text(kProductFolderKey));
    std::string productName = product ? product : "";
    if (!outer || !product)
    {
        reason = Text(kDamagedFolders);
        return false;
    }
    for (const std::string* name : {&outerName, &productName})
    {
        if (!IsPlainName(*name))
        {
            reason = std::string(Text(kDamagedName)) + *name;
            return false;
        }
    }
    plan.outerFolder = outerName;
    plan.productFolder = productName;

    for (const std::string& group : plan.groups)
    {
        GroupKind kind;
        if (!GroupKindOf(group.c_str(), kind))
        {
            reason = std::string(Text(kDamagedGroup)) + group;
            return false;
        }
        std::vector<std::pair<std::string, std::string>> pairs;
        if (!PairGroupFiles(reader, group, pairs))
        {
            reason = std::string(Text(kDamagedPairing)) + group;
            return false;
        }
        for (auto& [entry, target] : pairs)
        {
            // A shortcut's link name must pass the same name check as its target.
            if (!IsPlainName(target) || (kind == GroupKind::Shortcut && !IsPlainName(LinkName(target))))
            {
                reason = std::string(Text(kDamagedName)) + target;
                return false;
            }
            PlannedFile file;
            file.kind = kind;
            // FindEntry gives a negative position for an entry missing from the package.
            file.position = reader.FindEntry(entry.c_str(), &file.size);
            if (file.position < 0)
            {
                reason = std::string(Text(kDamagedEntry)) + entry;
                return false;
            }
            file.entry = std::move(entry);
            file.target = std::move(target);
            plan.totalBytes += uint64_t(file.size);
            plan.files.push_back(std::move(file));
        }
    }

    // Both figures must be present and all digits, otherwise the package counts as damaged.
    if (!ParseMegabytes(reader.FindFirst(Text(kNeedProgramFilesKey)), plan.needProgramFilesMb) ||
        !ParseMegabytes(reader.FindFirst(Text(kNeedInstallKey)), plan.needInstallMb))
    {
        reason = Text(kDamagedNeed);
        return false;
    }
    return true;
}

} // namespace installer
