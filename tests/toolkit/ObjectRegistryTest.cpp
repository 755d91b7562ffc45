/*
 * Checks how ObjectRegistry hands out ids, finds entries and behaves under concurrent use. Append
 * stores an entry and returns a reference to it. Ids start at 1, follow append order and stay dead
 * after MarkRemoved. Lookup can filter by kind, LookupByHandle returns the first alive entry with
 * a given handle, and Count and Lookup are read from another thread while one thread appends.
 */
#include "toolkit/windows/ObjectRegistry.h"

#include <gtest/gtest.h>

#include <thread>

namespace toolkit {
namespace {

// Sets only the kind and window handle; every other field keeps its default, so a test controls
// exactly what lookups can match on.
std::unique_ptr<RegistryEntry> MakeEntry(ObjectKind kind, platform::HWND window = nullptr)
{
    auto entry = std::make_unique<RegistryEntry>();
    entry->m_iKind = kind;
    entry->m_hWnd = window;
    return entry;
}

platform::HWND FakeHandle(std::uintptr_t n)
{
    // Turns a small integer into a handle value, giving distinct handles for handle lookups
    // without creating real windows.
    return reinterpret_cast<platform::HWND>(n);
}

TEST(ObjectRegistry, IdsFollowCreationOrderAndAreNeverReused)
{
    ObjectRegistry registry;
    EXPECT_EQ(registry.Append(MakeEntry(ObjectKind::UserWindow)).Id(), 1);
    EXPECT_EQ(registry.Append(MakeEntry(ObjectKind::Menu)).Id(), 2);
    RegistryEntry& third = registry.Append(MakeEntry(ObjectKind::Image));
    EXPECT_EQ(third.Id(), 3);
    registry.MarkRemoved(third);
    EXPECT_EQ(registry.Lookup(3), nullptr);
    EXPECT_EQ(registry.Append(MakeEntry(ObjectKind::ScrollBar)).Id(), 4);
    EXPECT_EQ(registry.Count(), 4);
    EXPECT_EQ(registry.Lookup(3), nullptr) << "a removed id stays dead";
    ASSERT_NE(registry.Lookup(4), nullptr);
    EXPECT_EQ(registry.Lookup(4)->m_iKind, ObjectKind::ScrollBar);
    // The entry appended after a removed one still links back to it through m_pPrevious, so
    // MarkRemoved leaves the entry in the chain.
    EXPECT_EQ(registry.Lookup(4)->m_pPrevious, &third);
}

TEST(ObjectRegistry, BadIdsAndWrongKindsFindNothing)
{
    ObjectRegistry registry;
    EXPECT_EQ(registry.Lookup(1), nullptr);
    registry.Append(MakeEntry(ObjectKind::Image));
    // Zero, negatives, ids past the last append and both 32-bit extremes all miss; only id 1
    // exists here.
    for (int id : {0, -1, 2, 1'000'000, INT32_MIN, INT32_MAX})
        EXPECT_EQ(registry.Lookup(id), nullptr) << id;
    EXPECT_NE(registry.Lookup(1, ObjectKind::Image), nullptr);
    EXPECT_EQ(registry.Lookup(1, ObjectKind::UserWindow), nullptr);
}

TEST(ObjectRegistry, LookupByHandleTakesTheFirstAliveEntry)
{
    ObjectRegistry registry;
    RegistryEntry& first = registry.Append(MakeEntry(ObjectKind::UserWindow, FakeHandle(0x10)));
    RegistryEntry& second = registry.Append(MakeEntry(ObjectKind::UserWindow, FakeHandle(0x10)));
    EXPECT_EQ(registry.LookupByHandle(FakeHandle(0x10)), &first);
    registry.MarkRemoved(first);
    EXPECT_EQ(registry.LookupByHandle(FakeHandle(0x10)), &second);
    EXPECT_EQ(registry.LookupByHandle(FakeHandle(0x20)), nullptr);
    EXPECT_EQ(registry.LookupByHandle(nullptr), nullptr);
}

TEST(ObjectRegistry, LookupsFromAnotherThreadWhileAppending)
{
    ObjectRegistry registry;
    std::thread appender([&] {
        for (int i = 0; i < 500; ++i)
            registry.Append(MakeEntry(ObjectKind::Menu));
    });
    int seen = 0;
    // Every id up to the Count just read must already be findable with its kind; the loop ends
    // once all 500 appends have been seen.
    while (seen < 500)
    {
        const int count = registry.Count();
        for (int id = seen + 1; id <= count; ++id)
            ASSERT_NE(registry.Lookup(id, ObjectKind::Menu), nullptr) << id;
        seen = count;
    }
    appender.join();
}

} // namespace
} // namespace toolkit
