/*
 * Tests getLargestCacheSize, which finds the largest data or unified cache of a GenuineIntel
 * processor. It walks CPUID leaf 4 and, when leaf 4 is past the highest basic leaf, matches leaf-2
 * descriptor bytes against cacheDescriptorTable instead. Each test loads registers into the fake
 * processor from FakeProcessor.h and calls present(). The first answer, success or failure, is
 * kept until present() is called again. Parameterised suites cover the leaf-4 walk, descriptor
 * lookup and unsupported processors, and the last test runs on the real processor.
 */
#include "dsp/vector/platform/CacheSize.h"

#include "tests/dsp/vector/platform/FakeProcessor.h"
#include "dsp/vector/platform/Status.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <set>
#include <thread>
#include <vector>

namespace
{
// Holds each field in real units; deterministicLeaf applies the minus-one encoding.
struct Cache
{
    std::uint32_t type; // 1 data, 2 instruction, 3 unified
    std::uint32_t lineSize, partitions, ways, sets;
};

// Leaf 4 registers of one cache: every field is stored minus one.
CpuRegisters deterministicLeaf(const Cache& c)
{
    // For l1Data: EAX = 1, EBX = 63 | 0 << 12 | 7 << 22 and ECX = 63, which decode back to 64 * 1
    // * 8 * 64 = 32768 bytes.
    return {c.type, (c.lineSize - 1) | ((c.partitions - 1) << 12) | ((c.ways - 1) << 22), c.sets - 1, 0};
}

std::int64_t bytesOf(const Cache& c)
{
    // Widens to 64 bits before multiplying. It is only used on caches whose product fits; the
    // oversized case states INT_MAX directly.
    return std::int64_t{c.lineSize} * c.partitions * c.ways * c.sets;
}

class LargestCacheSize : public FakeProcessorTest
{
protected:
    // Leaf 4 is reachable only when maxBasicLeaf is at least 4. The tests pass 0xB for the walk
    // and 3 or 2 for the descriptor path.
    void presentIntel(std::uint32_t maxBasicLeaf)
    {
        cpu.setVendor("GenuineIntel", maxBasicLeaf);
        present();
    }
};

TEST_F(LargestCacheSize, NullPointer)
{
    presentIntel(4);
    EXPECT_EQ(getLargestCacheSize(nullptr), primStatus::nullPointer);
}

struct WalkCase
{
    const char* name;
    std::vector<Cache> caches; // subleaf 0 upwards
    int status;
    std::int64_t size; // -1: the largest data or unified cache listed
};
void PrintTo(const WalkCase& c, std::ostream* os)
{
    *os << c.name;
}

const Cache l1Data{1, 64, 1, 8, 64}; // 32 KB
const Cache l1Instruction{2, 64, 1, 8, 64};
const Cache l2{3, 64, 1, 16, 1024};               // 1 MB
const Cache l3{3, 64, 1, 12, 49152};              // 36 MB
const Cache hugeInstruction{2, 64, 1, 16, 65536}; // 64 MB
// Type 0 stops the walk; its other fields are 1 so that their encoded values are 0.
const Cache end{0, 1, 1, 1, 1};

// OtherTypesCount shows a type-4 entry of 64 * 2 * 4 * 512 = 262144 bytes beating the 32 KB L1.
// TypeZeroEndsTheWalk puts l3 after the end entry, so l3 is never read. Both unknown cases also
// expect size 0.
const WalkCase walkCases[] = {
    {"Hierarchy", {l1Data, l1Instruction, l2, l3, end}, 0, bytesOf(l3)},
    {"LargestNotLast", {l3, l1Data, l2, end}, 0, bytesOf(l3)},
    {"InstructionCacheIsSkipped", {l1Data, hugeInstruction, end}, 0, bytesOf(l1Data)},
    {"OtherTypesCount", {l1Data, {4, 64, 2, 4, 512}, end}, 0, 64 * 2 * 4 * 512},
    {"TypeZeroEndsTheWalk", {l1Data, end, l3}, 0, bytesOf(l1Data)},
    {"OnlyAnInstructionCache", {l1Instruction, end}, primStatus::cacheSizeUnknown, 0},
    {"NoCacheAtAll", {end}, primStatus::cacheSizeUnknown, 0},
    // 4096 * 1024 * 1024 * 2^32 bytes does not fit an int, and must not wrap into a small size.
    {"SizeBeyondAnInt", {l1Data, {3, 4096, 1024, 1024, 0xFFFFFFFFu}, end}, 0, INT_MAX},
};

class LeafFourWalk : public LargestCacheSize, public ::testing::WithParamInterface<WalkCase>
{
};

TEST_P(LeafFourWalk, FindsTheLargestDataOrUnifiedCache)
{
    const WalkCase& c = GetParam();
    for (std::uint32_t subleaf = 0; subleaf < c.caches.size(); ++subleaf)
        cpu.set(4, subleaf, deterministicLeaf(c.caches[subleaf]));
    // 0xB puts leaf 4 in range; it is presented after the subleaves are loaded.
    presentIntel(0xB);

    // Starts at -1 so every outcome must write size; the failing cases expect 0.
    int size = -1;
    EXPECT_EQ(getLargestCacheSize(&size), c.status);
    EXPECT_EQ(size, c.size);
}

INSTANTIATE_TEST_SUITE_P(Processors, LeafFourWalk, ::testing::ValuesIn(walkCases),
                         [](const auto& info) { return info.param.name; });

// Subleaves 0 to 31 hold l1Data and subleaf 32 holds the larger l3. An answer of l1Data shows that
// the walk reads at most 32 subleaves.
TEST_F(LargestCacheSize, WalkStopsAfterThirtyTwoSubleaves)
{
    for (std::uint32_t subleaf = 0; subleaf < 32; ++subleaf)
        cpu.set(4, subleaf, deterministicLeaf(l1Data));
    cpu.set(4, 32, deterministicLeaf(l3));
    presentIntel(0xB);

    int size = -1;
    EXPECT_EQ(getLargestCacheSize(&size), 0);
    EXPECT_EQ(size, bytesOf(l1Data));
}

// The low byte of leaf-2 EAX must be 1, and a register with bit 31 set contributes no descriptors,
// as CountOtherThanOne and the Bit31 cases show.
struct DescriptorCase
{
    const char* name;
    CpuRegisters leaf2;
    int status;
    int size;
};
void PrintTo(const DescriptorCase& c, std::ostream* os)
{
    *os << c.name;
}

// In Bit31DropsEax the 0xEC byte, which alone gives 25165824, is ignored, leaving 0x21 in EBX and
// 262144. LargestOfSeveral spreads descriptors over EAX, ECX and EDX and expects the largest size
// among them.
const DescriptorCase descriptorCases[] = {
    {"OneDescriptor", {0x00000001, 0x00000049, 0, 0}, 0, 4194304},
    {"DescriptorInUpperBytesOfEax", {0x00EC0001, 0, 0, 0}, 0, 25165824},
    {"LargestOfSeveral", {0x00220001, 0, 0x7D000000, 0x00000021}, 0, 2097152},
    {"NullDescriptorsMatchNothing", {0x00000001, 0, 0, 0}, primStatus::cacheSizeUnknown, 0},
    {"Bit31DropsEax", {0x80EC0001, 0x00000021, 0, 0}, 0, 262144},
    {"Bit31DropsEdx", {0x00000001, 0x0000003A, 0, 0x80000049}, 0, 196608},
    {"CountOtherThanOne", {0x00490002, 0x00000049, 0, 0}, primStatus::cacheSizeUnknown, 0},
    {"NoKnownDescriptor", {0x00000001, 0x2C2C2C2C, 0x000000FF, 0}, primStatus::cacheSizeUnknown, 0},
    {"EveryRegisterDropped", {0x80490001, 0x80000049, 0x80000049, 0x80000049}, primStatus::cacheSizeUnknown, 0},
};

class DescriptorLookup : public LargestCacheSize, public ::testing::WithParamInterface<DescriptorCase>
{
};

// Without leaf 4 the size comes from the leaf-2 descriptors.
TEST_P(DescriptorLookup, FindsTheSizeOfTheLargestDescriptor)
{
    const DescriptorCase& c = GetParam();
    cpu.set(2, 0, c.leaf2);
    // A highest basic leaf of 3 keeps the walk off, so only leaf 2 is read.
    presentIntel(3);

    int size = -1;
    EXPECT_EQ(getLargestCacheSize(&size), c.status);
    EXPECT_EQ(size, c.size);
}

INSTANTIATE_TEST_SUITE_P(Processors, DescriptorLookup, ::testing::ValuesIn(descriptorCases),
                         [](const auto& info) { return info.param.name; });

// Row 0 matches the low byte 0x49 in ECX, so 7 wins over the 0x21 byte that comes first in EBX. In
// the second query only 0x3A is present, and its row lies after the {0, 0} end row, so -1 comes
// back. That second result also shows the direct lookup sees registers changed after present().
TEST_F(LargestCacheSize, LookupComparesLowBytesInRowOrderUpToTheEndRow)
{
    const CacheDescriptor table[] = {{0x149, 7}, {0x21, 5}, {0, 0}, {0x3A, 9}};
    cpu.set(2, 0, {0x00000001, 0x00003A21, 0x00000049, 0});
    presentIntel(2);
    EXPECT_EQ(cpuLookupCacheDescriptor(table), 7);

    cpu.set(2, 0, {0x00000001, 0x00003A00, 0, 0});
    EXPECT_EQ(cpuLookupCacheDescriptor(table), -1);
}

// Descriptors are unique, fit in one byte and have sizes that never grow down the table, so the
// first matching row is also the largest. The table holds 55 rows from 24 MB down to 128 KB, then
// an end row of 0 bytes.
TEST(CacheDescriptorTable, HoldsFiftyFiveRowsLargestFirstThenTheEndRow)
{
    int rows = 0;
    std::set<int> descriptors;
    for (; cacheDescriptorTable[rows].descriptor != 0; ++rows)
    {
        const CacheDescriptor& row = cacheDescriptorTable[rows];
        EXPECT_TRUE(descriptors.insert(row.descriptor).second) << std::hex << row.descriptor;
        EXPECT_LE(row.descriptor, 0xFF);
        if (rows > 0)
        {
            EXPECT_LE(row.bytes, cacheDescriptorTable[rows - 1].bytes) << "row " << rows;
        }
    }
    EXPECT_EQ(rows, 55);
    EXPECT_EQ(cacheDescriptorTable[rows].bytes, 0);
    EXPECT_EQ(cacheDescriptorTable[0].bytes, 24 * 1024 * 1024);
    EXPECT_EQ(cacheDescriptorTable[54].bytes, 128 * 1024);
}

struct UnsupportedCase
{
    const char* name;
    bool hasCpuid;
    const char* vendor;
    std::uint32_t maxBasicLeaf;
};
void PrintTo(const UnsupportedCase& c, std::ostream* os)
{
    *os << c.name;
}

const UnsupportedCase unsupportedCases[] = {
    {"NotGenuineIntel", true, "AuthenticAMD", 0xD},
    {"NoCpuid", false, "GenuineIntel", 0xD},
    {"NoDescriptorLeaf", true, "GenuineIntel", 1},
};

class UnsupportedProcessor : public LargestCacheSize, public ::testing::WithParamInterface<UnsupportedCase>
{
};

// The answer is fixed by the first probe: a processor that changes behind the cache is not asked again.
TEST_P(UnsupportedProcessor, ReportsNotSupportedAndNeverRetries)
{
    const UnsupportedCase& c = GetParam();
    cpu.hasCpuid = c.hasCpuid;
    cpu.setVendor(c.vendor, c.maxBasicLeaf);
    // A valid l2 is loaded so that the failure can only come from the vendor, CPUID or leaf check.
    cpu.set(4, 0, deterministicLeaf(l2));
    present();

    int size = -1;
    EXPECT_EQ(getLargestCacheSize(&size), primStatus::noCpuid);
    EXPECT_EQ(size, 0);

    // The fake is made capable without present(), so only the stored answer explains the repeated
    // noCpuid and size 0.
    cpu.hasCpuid = true;
    cpu.setVendor("GenuineIntel", 0xD);
    size = -1;
    EXPECT_EQ(getLargestCacheSize(&size), primStatus::noCpuid);
    EXPECT_EQ(size, 0);
}

INSTANTIATE_TEST_SUITE_P(Processors, UnsupportedProcessor, ::testing::ValuesIn(unsupportedCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(LargestCacheSize, FirstAnswerHoldsUntilAnotherProcessorIsPresented)
{
    cpu.set(4, 0, deterministicLeaf(l2));
    presentIntel(0xB);
    int size = 0;
    ASSERT_EQ(getLargestCacheSize(&size), 0);
    ASSERT_EQ(size, bytesOf(l2));

    // Changing leaf 4 alone keeps the l2 answer; only the present() that follows lets the l3
    // registers be read.
    cpu.set(4, 0, deterministicLeaf(l3));
    EXPECT_EQ(getLargestCacheSize(&size), 0);
    EXPECT_EQ(size, bytesOf(l2));

    present();
    EXPECT_EQ(getLargestCacheSize(&size), 0);
    EXPECT_EQ(size, bytesOf(l3));
}

// Host threads may ask for the first time together: each probes and stores the same answer.
TEST_F(LargestCacheSize, ConcurrentFirstCallsAgree)
{
    // Subleaf 1 holds the larger cache, so each thread must walk past subleaf 0 to answer l3.
    cpu.set(4, 0, deterministicLeaf(l1Data));
    cpu.set(4, 1, deterministicLeaf(l3));
    presentIntel(0xB);

    constexpr int threads = 4;
    int sizes[threads] = {};
    int statuses[threads] = {};
    std::vector<std::thread> askers;
    for (int t = 0; t < threads; ++t)
        askers.emplace_back([&, t] { statuses[t] = getLargestCacheSize(&sizes[t]); });
    for (auto& a : askers)
        a.join();
    for (int t = 0; t < threads; ++t)
    {
        EXPECT_EQ(statuses[t], 0);
        EXPECT_EQ(sizes[t], bytesOf(l3));
    }
}

// Runs on the host processor; any vendor other than GenuineIntel must give noCpuid and size 0.
TEST(NativeCacheSize, GenuineIntelProcessorsReportASize)
{
    int size = -1;
    const int status = getLargestCacheSize(&size);
    if (cpuIsGenuineIntel() == 0)
    {
        EXPECT_EQ(status, primStatus::noCpuid);
        EXPECT_EQ(size, 0);
        return;
    }
    EXPECT_EQ(status, 0);
    EXPECT_GE(size, 32 * 1024) << "no Intel processor of the x86-64 era has less";
}
} // namespace
