/*
 * Tests how the vector-function dispatch picks a processor level and publishes a function table,
 * running against a fake processor whose CPUID leaves, XCR0 value and CPUID availability each case
 * sets before calling present(). ChooseLevel checks the level picked for each feature set and cap,
 * and that XCR0 is left unread when OSXSAVE is clear. InitDispatch checks that each published
 * table matches its level and complex entry, falling back to the portable table where a level has
 * none, and that repeating a dispatch changes nothing. A final test runs dispatches on several
 * threads while another thread calls through whatever table is published.
 */
#include "dsp/vector/Dispatch.h"

#include "tests/dsp/vector/platform/FakeProcessor.h"
#include "dsp/vector/VectorTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <ostream>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
using namespace leaf1;

constexpr std::uint32_t ecxAvxProcessor = ecxSse3 | ecxSse42 | ecxOsxsave | ecxAvx;

struct LevelCase
{
    const char* name;
    bool hasCpuid;
    std::uint32_t ecx, edx;
    std::uint64_t xcr0;
    int cap;
    int level;
};
void PrintTo(const LevelCase& c, std::ostream* os)
{
    *os << c.name;
}

// A negative cap or one above 6 means no cap; a cap of 2 lies between the portable and SSE2 levels
// and gives 0. An AVX processor drops to 5 when OSXSAVE is missing or the XCR0 value lacks any
// part of xcr0SseAndAvxState.
const LevelCase levelCases[] = {
    {"AvxNoCap", true, ecxAvxProcessor, edxSse2, xcr0SseAndAvxState, -1, 6},
    {"AvxAnyNegativeCapIsNoCap", true, ecxAvxProcessor, edxSse2, xcr0SseAndAvxState, -7, 6},
    {"AvxCapAboveAvx", true, ecxAvxProcessor, edxSse2, xcr0SseAndAvxState, 9, 6},
    {"AvxCap6", true, ecxAvxProcessor, edxSse2, xcr0SseAndAvxState, 6, 6},
    {"AvxCap5", true, ecxAvxProcessor, edxSse2, xcr0SseAndAvxState, 5, 5},
    {"AvxCap4", true, ecxAvxProcessor, edxSse2, xcr0SseAndAvxState, 4, 4},
    {"AvxCap3", true, ecxAvxProcessor, edxSse2, xcr0SseAndAvxState, 3, 3},
    {"AvxCap2", true, ecxAvxProcessor, edxSse2, xcr0SseAndAvxState, 2, 0},
    {"AvxCap0", true, ecxAvxProcessor, edxSse2, xcr0SseAndAvxState, 0, 0},
    {"Sse42", true, ecxSse3 | ecxSse42, edxSse2, 0, -1, 5},
    {"Sse3", true, ecxSse3, edxSse2, 0, -1, 4},
    {"Sse2", true, 0, edxSse2, 0, -1, 3},
    {"NoSimd", true, 0, 0, 0, -1, 0},
    {"AvxOsSavesOnlySseState", true, ecxAvxProcessor, edxSse2, 0x3, -1, 5},
    {"AvxOsSavesOnlyAvxState", true, ecxAvxProcessor, edxSse2, 0x5, -1, 5},
    {"AvxWithoutOsxsave", true, ecxSse3 | ecxSse42 | ecxAvx, edxSse2, xcr0SseAndAvxState, -1, 5},
    {"AvxWithoutOsStateOnSse3", true, ecxSse3 | ecxOsxsave | ecxAvx, edxSse2, 0x1, -1, 4},
    {"AvxWithoutOsStateOnSse2", true, ecxOsxsave | ecxAvx, edxSse2, 0x1, -1, 3},
    {"NoCpuid", false, ecxAvxProcessor, edxSse2, xcr0SseAndAvxState, -1, 0},
};

class ChooseLevel : public FakeProcessorTest, public ::testing::WithParamInterface<LevelCase>
{
};

TEST_P(ChooseLevel, PicksTheBestLevelUnderTheCap)
{
    const LevelCase& c = GetParam();
    cpu.hasCpuid = c.hasCpuid;
    cpu.xcr0 = c.xcr0;
    cpu.setVendor("GenuineIntel", 0xD);
    cpu.setLeaf1(c.ecx, c.edx);
    present();

    EXPECT_EQ(tvrfChooseLevel(c.cap), c.level);
    // Without OSXSAVE the XGETBV instruction that reads XCR0 faults, so choosing a level must
    // decide from CPUID alone.
    if ((c.ecx & ecxOsxsave) == 0)
    {
        EXPECT_EQ(cpu.xcr0Reads.load(), 0) << "XCR0 read without OS-saved state";
    }
}

INSTANTIATE_TEST_SUITE_P(Processors, ChooseLevel, ::testing::ValuesIn(levelCases),
                         [](const auto& info) { return info.param.name; });

// The table a level is served by: its own, or the portable one while the build has none for it.
const tvrfVectorTable* servingTable(int level)
{
    // A null table means the build has no code for that level.
    const tvrfVectorTable* table = tvrfLevelTable(level);
    return table != nullptr ? table : tvrfLevelTable(cpuLevelPortable);
}

int publishedLevelFor(int level)
{
    return tvrfLevelTable(level) != nullptr ? level : static_cast<int>(cpuLevelPortable);
}

// The complex operations run the AVX builds (entry 5) at the AVX level, the SSE3 builds (entry 2)
// at the SSE3 and SSE4.2 levels, and the SSE2 builds (entry 0) below.
bool isOneLevelsRecord(const tvrfDispatchRecord& record)
{
    // For example, a record at the SSE4.2 level must carry entry 2, the SSE3 build, not an entry
    // of its own.
    const int complexEntry = record.level == cpuLevelAvx ? 5 : record.level >= cpuLevelSse3 ? 2 : 0;
    return record.table == servingTable(record.level) && record.complexDispatchIndex == complexEntry;
}

class InitDispatch : public FakeProcessorTest
{
protected:
    void presentAvxProcessor()
    {
        cpu.xcr0 = xcr0SseAndAvxState;
        cpu.setVendor("GenuineIntel", 0xD);
        cpu.setLeaf1(ecxAvxProcessor, edxSse2);
        present();
    }
};

TEST_F(InitDispatch, PortableLevelHasThePortableTable)
{
    EXPECT_EQ(tvrfLevelTable(cpuLevelPortable), &tvrfPortableVectorTable);
}

TEST_F(InitDispatch, CapZeroPublishesThePortableTableAndRepeatingChangesNothing)
{
    presentAvxProcessor();
    tvrfInitDispatch(0);
    EXPECT_TRUE(tvrfDispatchFilled());
    EXPECT_EQ(tvrfDispatchLevel(), 0);
    const tvrfVectorTable* published = &tvrfTable();
    EXPECT_EQ(published, &tvrfPortableVectorTable);

    tvrfInitDispatch(0);
    EXPECT_EQ(tvrfDispatchLevel(), 0);
    EXPECT_EQ(&tvrfTable(), published);
}

// Each level is published only with a table of its own; until then the portable table serves it
// and the published level says so.
TEST_F(InitDispatch, PublishesTheTableThatServesEachCappedLevel)
{
    presentAvxProcessor();
    for (const int cap : {-1, 6, 5, 4, 3, 0})
    {
        SCOPED_TRACE(cap);
        // Chosen before dispatching so both checks below can turn the chosen level into the
        // expected published level and table.
        const int chosen = tvrfChooseLevel(cap);
        tvrfInitDispatch(cap);
        EXPECT_EQ(tvrfDispatchLevel(), publishedLevelFor(chosen));
        EXPECT_EQ(&tvrfTable(), servingTable(chosen));
        EXPECT_TRUE(isOneLevelsRecord(tvrfPublishedDispatch()));

        const tvrfVectorTable* published = &tvrfTable();
        // A second dispatch with the same cap must keep the same table pointer, not swap in
        // another copy.
        tvrfInitDispatch(cap);
        EXPECT_EQ(&tvrfTable(), published);
        EXPECT_EQ(tvrfDispatchLevel(), publishedLevelFor(chosen));
    }
}

constexpr int tableSlots = 38;
// Adding a slot to tvrfVectorTable breaks this assertion, so tableSlots must change with it;
// isComplete relies on the table being exactly this many pointer-sized slots.
static_assert(sizeof(tvrfVectorTable) == tableSlots * sizeof(void (*)()), "38 function pointers");

bool isComplete(const tvrfVectorTable& table)
{
    std::array<std::uintptr_t, tableSlots> slots{};
    // Copies the table as raw slots so that a null entry of any signature is caught as a zero.
    std::memcpy(slots.data(), &table, sizeof table);
    for (const std::uintptr_t slot : slots)
        if (slot == 0)
            return false;
    return true;
}

bool isALevelTable(const tvrfVectorTable* table)
{
    for (const int level : {cpuLevelPortable, cpuLevelSse2, cpuLevelSse3, cpuLevelSse42, cpuLevelAvx})
        if (table == tvrfLevelTable(level))
            return true;
    return false;
}

// Host threads construct signal-processing objects (each dispatching again) while audio threads
// call through the table: a caller must only ever see one whole table, published together with its
// own level and complex entry.
TEST_F(InitDispatch, CallersSeeOnlyWholeTablesWhileOtherThreadsDispatch)
{
    // The caller runs whatever table is published: cap the levels at what this processor can run.
    const int native = tvrfChooseLevel(-1);
    // The caps are capped at native so that the caller thread never runs a table this processor
    // cannot execute.
    const int caps[] = {native, 0, std::min(3, native), std::min(4, native), std::min(5, native)};
    presentAvxProcessor();
    constexpr int dispatchesPerThread = 2000;
    constexpr int dispatchingThreads = 3;
    std::atomic<int> running{dispatchingThreads};
    std::atomic<int> bad{0};
    std::atomic<long> calls{0};

    std::thread caller(
        [&]
        {
            float dst[4] = {1, 2, 3, 4};
            const float src[4] = {1, 1, 1, 1};
            // Keeps going until every dispatcher has finished and at least one full round has run,
            // so a fast dispatcher cannot leave the loop untested.
            while (running.load() > 0 || calls.load() == 0)
            {
                const tvrfVectorTable& table = tvrfTable();
                if (!isALevelTable(&table) || !isComplete(table) || !isOneLevelsRecord(tvrfPublishedDispatch()))
                    ++bad;
                // Adding the ones twice and subtracting them twice returns dst to 1..4 exactly,
                // because small integers are exact in float; a torn or wrong table shows as a
                // changed value.
                table.add(dst, src, 4);
                table.add(dst, src, 4);
                table.sub(dst, src, 4);
                table.sub(dst, src, 4);
                // realIndex(3) must give 6 from every table.
                if (dst[0] != 1 || dst[3] != 4 || table.realIndex(3) != 6)
                    ++bad;
                ++calls;
            }
        });

    std::vector<std::thread> dispatchers;
    for (int t = 0; t < dispatchingThreads; ++t)
        dispatchers.emplace_back(
            [&, t]
            {
                for (int i = 0; i < dispatchesPerThread; ++i)
                    tvrfInitDispatch(caps[(i + t) % 5]);
                --running;
            });
    for (auto& d : dispatchers)
        d.join();
    caller.join();

    EXPECT_EQ(bad.load(), 0);
    EXPECT_GT(calls.load(), 0);
    // Leaves the native level published for later tests and checks that it still maps to its
    // serving table after the races.
    tvrfInitDispatch(native);
    EXPECT_EQ(&tvrfTable(), servingTable(native));
}
} // namespace
