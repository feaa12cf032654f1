/*
 * Tests the x86 identification and floating-point helpers, in three groups. The first is
 * computeCpuFeatureMask and getCpuFeatureMask, which map CPUID leaf-1 bits into a 64-bit feature
 * mask and keep it until present() loads another fake processor. The second is the single-feature
 * cpuHas routines and cpuReadProcessorRecord. The third is the setters and readers of the SSE
 * control and status register (MXCSR) and of the x87 control and status words. Fake-processor
 * tests load registers and call present(), FpMode tests run on the real floating-point unit and
 * restore its state in TearDown, and native tests rely only on what every x86-64 processor has.
 */
#include "dsp/vector/platform/CpuFeatures.h"

#include "tests/dsp/vector/platform/FakeProcessor.h"
#include "dsp/vector/platform/CpuRoutines.h"
#include "dsp/vector/platform/Status.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>
#include <xmmintrin.h>

namespace
{
// A CPUID register bit.
constexpr std::uint32_t bit(int n)
{
    return 1u << n;
}

// A bit of the 64-bit feature mask, which may lie above bit 31.
constexpr std::uint64_t maskBit(int n)
{
    return std::uint64_t{1} << n;
}

// ---- The feature mask -------------------------------------------------------------------------

struct MaskCase
{
    const char* name;
    // eax is the leaf-1 signature, passed last to setLeaf1; ecx and edx are the leaf-1 feature
    // registers.
    std::uint32_t eax, ecx, edx;
    // What the fake reports when the library reads XCR0.
    std::uint64_t xcr0;
    std::uint32_t familyLeafEdx; // EDX of leaf 0x20000001
    std::uint64_t mask;
};
void PrintTo(const MaskCase& c, std::ostream* os)
{
    *os << c.name;
}

// The family field, bits 8 to 11, is 6 in family6 and 0xB in familyB; only familyB brings in leaf
// 0x20000001.
constexpr std::uint32_t family6 = 0x000306C3;
constexpr std::uint32_t familyB = 0x00000B00;

// AVX's mask bit 9 needs OSXSAVE (ECX bit 27) and an XCR0 with bits 1 and 2 set, which 0x7 has and
// 0x3 lacks. OSXSAVE alone maps to nothing. FamilyFieldOnlyBits8To11 sets the extended family and
// model fields yet still counts as family 0xB. UnmappedBitsIgnored sets bits with no mask
// position, including EDX bit 4, which cpuHasTsc reads but the mask does not.
const MaskCase maskCases[] = {
    {"Mmx", family6, 0, bit(23), 0, 0, maskBit(0)},
    {"Sse", family6, 0, bit(25), 0, 0, maskBit(1)},
    {"Sse2", family6, 0, bit(26), 0, 0, maskBit(2)},
    {"Sse3", family6, bit(0), 0, 0, 0, maskBit(3)},
    {"Ssse3", family6, bit(9), 0, 0, 0, maskBit(4)},
    {"Movbe", family6, bit(22), 0, 0, 0, maskBit(5)},
    {"Sse41", family6, bit(19), 0, 0, 0, maskBit(6)},
    {"Sse42", family6, bit(20), 0, 0, 0, maskBit(7)},
    {"Avx", family6, bit(28), 0, 0x7, 0, maskBit(8)},
    {"AvxWithOsState", family6, bit(28) | bit(27), 0, 0x7, 0, maskBit(8) | maskBit(9)},
    {"AvxOsSavesOnlySse", family6, bit(28) | bit(27), 0, 0x3, 0, maskBit(8)},
    {"OsxsaveAlone", family6, bit(27), 0, 0x7, 0, 0},
    {"Aes", family6, bit(25), 0, 0, 0, maskBit(10)},
    {"CarrylessMultiply", family6, bit(1), 0, 0, 0, maskBit(11)},
    {"FamilyBExtension", familyB, 0, 0, 0, bit(1), maskBit(12)},
    {"FamilyFieldOnlyBits8To11", 0x0FF00B00, 0, 0, 0, bit(1), maskBit(12)},
    {"ExtensionIgnoredOutsideFamilyB", family6, 0, 0, 0, bit(1), 0},
    {"FamilyBWithoutExtension", familyB, 0, 0, 0, ~bit(1), 0},
    {"Rdrand", family6, bit(30), 0, 0, 0, maskBit(13)},
    {"F16c", family6, bit(29), 0, 0, 0, maskBit(14)},
    {"UnmappedBitsIgnored", family6, bit(31) | bit(5), bit(4) | bit(28), 0, 0, 0},
};

class FeatureMask : public FakeProcessorTest, public ::testing::WithParamInterface<MaskCase>
{
};

TEST_P(FeatureMask, MapsLeafOneBits)
{
    const MaskCase& c = GetParam();
    cpu.xcr0 = c.xcr0;
    cpu.setLeaf1(c.ecx, c.edx, c.eax);
    cpu.set(0x20000001, 0, {0, 0, 0, c.familyLeafEdx});
    present();

    // Starts as all ones so the whole mask must be overwritten; the call returns 1 on success.
    std::uint64_t mask = ~std::uint64_t{0};
    EXPECT_EQ(computeCpuFeatureMask(&mask), 1);
    EXPECT_EQ(mask, c.mask);
    // The fake counts XCR0 reads; the OS state may be asked for only when both OSXSAVE and AVX are
    // set.
    if ((c.ecx & bit(27)) == 0 || (c.ecx & bit(28)) == 0)
    {
        EXPECT_EQ(cpu.xcr0Reads.load(), 0) << "OS support asked without OSXSAVE and AVX";
    }
}

INSTANTIATE_TEST_SUITE_P(Processors, FeatureMask, ::testing::ValuesIn(maskCases),
                         [](const auto& info) { return info.param.name; });

class CpuFeatures : public FakeProcessorTest
{
protected:
    // EAX is family6 and EBX an arbitrary pattern. ECX bits 0 and 20 and EDX bit 26 map to mask
    // bits 3, 7 and 2, which make up expectedMask.
    static constexpr CpuRegisters leaf1Registers{0x000306C3, 0x11111111, bit(0) | bit(20), bit(26)};
    // Both subleaves hold distinct values, so a test can tell which leaf and subleaf were run.
    static constexpr CpuRegisters leaf4Subleaf0{0x4000, 0x40, 0x41, 0x42};
    static constexpr CpuRegisters leaf4Subleaf1{0x4001, 0x50, 0x51, 0x52};
    static constexpr std::uint64_t expectedMask = maskBit(2) | maskBit(3) | maskBit(7);

    void presentProcessor()
    {
        cpu.set(1, 0, leaf1Registers);
        cpu.set(4, 0, leaf4Subleaf0);
        cpu.set(4, 1, leaf4Subleaf1);
        present();
    }
};

// info is laid out EAX, EBX, ECX, EDX.
void expectRegisters(const std::uint32_t (&info)[4], const CpuRegisters& r)
{
    EXPECT_EQ(info[0], r.eax);
    EXPECT_EQ(info[1], r.ebx);
    EXPECT_EQ(info[2], r.ecx);
    EXPECT_EQ(info[3], r.edx);
}

TEST_F(CpuFeatures, MaskIsKeptUntilAnotherProcessorIsPresented)
{
    presentProcessor();
    std::uint64_t mask = 0;
    ASSERT_EQ(computeCpuFeatureMask(&mask), 1);
    ASSERT_EQ(mask, expectedMask);

    // Leaf 1 is changed without present(), so the stored mask must survive.
    cpu.setLeaf1(0, 0);
    EXPECT_EQ(computeCpuFeatureMask(&mask), 1);
    EXPECT_EQ(mask, expectedMask);

    // present() discards the stored mask, and the zeroed leaf 1 now gives 0.
    present();
    EXPECT_EQ(computeCpuFeatureMask(&mask), 1);
    EXPECT_EQ(mask, 0u);
}

// Without CPUID, computeCpuFeatureMask returns 0 and getCpuFeatureMask returns noCpuid, leaving
// both mask and info as they were.
TEST_F(CpuFeatures, WithoutCpuidNothingIsWritten)
{
    cpu.hasCpuid = false;
    presentProcessor();
    std::uint64_t mask = 123;
    std::uint32_t info[4] = {4, 5, 6, 7};
    EXPECT_EQ(computeCpuFeatureMask(&mask), 0);
    EXPECT_EQ(getCpuFeatureMask(&mask, info), primStatus::noCpuid);
    EXPECT_EQ(mask, 123u);
    EXPECT_EQ(info[0], 4u);
    EXPECT_EQ(info[3], 7u);
}

// A null mask fails even when info is valid.
TEST_F(CpuFeatures, NullMaskPointer)
{
    presentProcessor();
    std::uint32_t info[4] = {};
    EXPECT_EQ(getCpuFeatureMask(nullptr, info), primStatus::nullPointer);
    EXPECT_EQ(getCpuFeatureMask(nullptr, nullptr), primStatus::nullPointer);
}

TEST_F(CpuFeatures, RequestTagIsGetinfoaReadLittleEndian)
{
    std::uint64_t tag = 0;
    std::memcpy(&tag, "getinfoa", 8); // x86 is little-endian
    EXPECT_EQ(cpuInfoRequestTag, tag);
}

// A mask holding the tag makes info an input: info[0] = 4 is the leaf, info[2] = 1 is the subleaf,
// and the values in info[1] and info[3] are ignored. The registers of leaf 4 subleaf 1 then
// overwrite info, and the mask is replaced by the features.
TEST_F(CpuFeatures, TaggedRequestRunsTheGivenLeafAndSubleaf)
{
    presentProcessor();
    std::uint64_t mask = cpuInfoRequestTag;
    std::uint32_t info[4] = {4, 0xDEAD, 1, 0xBEEF};
    EXPECT_EQ(getCpuFeatureMask(&mask, info), 0);
    EXPECT_EQ(mask, expectedMask);
    expectRegisters(info, leaf4Subleaf1);
}

TEST_F(CpuFeatures, UntaggedRequestRunsLeafOne)
{
    presentProcessor();
    // Zero and the tag with its lowest bit flipped are both untagged, so info's leaf and subleaf
    // are ignored and leaf 1 is returned.
    for (const std::uint64_t tag : {std::uint64_t{0}, cpuInfoRequestTag ^ 1})
    {
        std::uint64_t mask = tag;
        std::uint32_t info[4] = {4, 0, 1, 0};
        EXPECT_EQ(getCpuFeatureMask(&mask, info), 0);
        EXPECT_EQ(mask, expectedMask);
        expectRegisters(info, leaf1Registers);
    }

    // With the tag but a null info, only the mask is written.
    std::uint64_t mask = cpuInfoRequestTag;
    EXPECT_EQ(getCpuFeatureMask(&mask, nullptr), 0);
    EXPECT_EQ(mask, expectedMask);
}

// Host threads may ask for the first time together: each computes and stores the same mask.
TEST_F(CpuFeatures, ConcurrentFirstCallsAgree)
{
    presentProcessor();
    constexpr int threads = 4;
    std::uint64_t masks[threads] = {};
    std::vector<std::thread> askers;
    for (int t = 0; t < threads; ++t)
        askers.emplace_back([&, t] { getCpuFeatureMask(&masks[t], nullptr); });
    for (auto& a : askers)
        a.join();
    for (const std::uint64_t mask : masks)
        EXPECT_EQ(mask, expectedMask);
}

// SSE and SSE2 are part of x86-64. The shift checks that no mask bit above 14 is set, 14 being the
// highest bit the mapping uses.
TEST(NativeCpuFeatures, EveryX86_64ProcessorHasSseAndSse2)
{
    std::uint64_t mask = 0;
    ASSERT_EQ(getCpuFeatureMask(&mask, nullptr), 0);
    EXPECT_EQ(mask & (cpuFeature::sse | cpuFeature::sse2), cpuFeature::sse | cpuFeature::sse2);
    EXPECT_EQ(mask >> 15, 0u);
    EXPECT_EQ(cpuHasSse2(), 1);
    EXPECT_EQ(cpuHasLongMode(), 1);
}

// ---- Identification routines ------------------------------------------------------------------

struct FeatureBitCase
{
    const char* name;
    int (*routine)();
    // Selects EDX rather than ECX as the register holding bit.
    bool inEdx;
    int bit;
};
void PrintTo(const FeatureBitCase& c, std::ostream* os)
{
    *os << c.name;
}

const FeatureBitCase featureBitCases[] = {
    {"Tsc", cpuHasTsc, true, 4},       {"Mmx", cpuHasMmx, true, 23},      {"Sse", cpuHasSse, true, 25},
    {"Sse2", cpuHasSse2, true, 26},    {"Sse3", cpuHasSse3, false, 0},    {"Ssse3", cpuHasSsse3, false, 9},
    {"Sse41", cpuHasSse41, false, 19}, {"Sse42", cpuHasSse42, false, 20}, {"Movbe", cpuHasMovbe, false, 22},
};

class FeatureBit : public FakeProcessorTest, public ::testing::WithParamInterface<FeatureBitCase>
{
};

// Only the routine of the one bit set answers 1.
TEST_P(FeatureBit, AnswersForItsOwnBitOnly)
{
    const FeatureBitCase& c = GetParam();
    // setLeaf1 takes ECX then EDX, so exactly one of them carries the bit.
    cpu.setLeaf1(c.inEdx ? 0 : bit(c.bit), c.inEdx ? bit(c.bit) : 0);
    present();
    for (const FeatureBitCase& other : featureBitCases)
        EXPECT_EQ(other.routine(), other.routine == c.routine ? 1 : 0) << other.name;
}

INSTANTIATE_TEST_SUITE_P(Processors, FeatureBit, ::testing::ValuesIn(featureBitCases),
                         [](const auto& info) { return info.param.name; });

class CpuRoutines : public FakeProcessorTest
{
};

TEST_F(CpuRoutines, HyperThreadingNeedsTheBitAndMoreThanOneLogicalProcessor)
{
    struct Case
    {
        bool htBit;
        std::uint32_t logical;
        int expected;
    };
    for (const Case c : {Case{true, 2, 1}, Case{true, 255, 1}, Case{true, 1, 0}, Case{true, 0, 0}, Case{false, 8, 0}})
    {
        // Hyper-threading needs EDX bit 28 and a logical count above 1 in EBX bits 16 to 23. The
        // rest of EBX is all ones, so only that byte can decide; counts 0 and 1 give 0.
        cpu.setLeaf1(0, c.htBit ? bit(28) : 0, family6, (c.logical << 16) | 0xFF00FFFF);
        present();
        EXPECT_EQ(cpuHasHyperThreading(), c.expected) << c.htBit << " " << c.logical;
    }
}

TEST_F(CpuRoutines, LongModeNeedsTheExtendedLeaf)
{
    struct Case
    {
        std::uint32_t maxExtendedLeaf, edx;
        int expected;
    };
    for (const Case c : {Case{0x80000008, bit(29), 1}, Case{0x80000001, bit(29), 1}, Case{0x80000001, ~bit(29), 0},
                         Case{0x80000000, bit(29), 0}, Case{0, bit(29), 0}})
    {
        // Leaf 0x80000001 EDX bit 29 counts only when leaf 0x80000000 reports 0x80000001 or more;
        // a report of 0x80000000 or 0 hides it.
        cpu.set(0x80000000, 0, {c.maxExtendedLeaf, 0, 0, 0});
        cpu.set(0x80000001, 0, {0, 0, 0, c.edx});
        present();
        EXPECT_EQ(cpuHasLongMode(), c.expected) << std::hex << c.maxExtendedLeaf << " " << c.edx;
    }
}

TEST_F(CpuRoutines, CoresPerPackageFromLeafFour)
{
    struct Case
    {
        std::uint32_t maxBasicLeaf, coresMinusOne;
        int expected;
    };
    for (const Case c : {Case{3, 7, 1}, Case{4, 7, 8}, Case{0xB, 0, 1}, Case{0xB, 63, 64}})
    {
        cpu.setVendor("GenuineIntel", c.maxBasicLeaf);
        // Cores are leaf-4 EAX bits 26 to 31 plus one, so 7 gives 8 and 63 gives 64. The low 26
        // bits are all ones to show they are ignored. With maxBasicLeaf 3 leaf 4 is out of range
        // and the answer is 1.
        cpu.set(4, 0, {(c.coresMinusOne << 26) | 0x3FFFFFF, 0, 0, 0});
        present();
        EXPECT_EQ(cpuCoresPerPackage(), c.expected) << c.maxBasicLeaf << " " << c.coresMinusOne;
    }
}

TEST_F(CpuRoutines, ProcessorRecordDecodesTheSignature)
{
    // Extended family 0x12, extended model 0xA, type 2, family 0xF, model 5, stepping 9.
    constexpr std::uint32_t signature = (0x12u << 20) | (0xAu << 16) | (2u << 12) | (0xFu << 8) | (5u << 4) | 9u;
    constexpr std::uint32_t edx = bit(4) | bit(26) | bit(28);
    cpu.setVendor("GenuineIntel", 4);
    // EDX bits 4, 26 and 28 give TSC, SSE2 and hyper-threading, ECX bits 0 and 22 give SSE3 and
    // MOVBE, and EBX reports 4 logical processors. Leaf 4's 3 << 26 gives 4 cores, and leaf 2's
    // EAX and EDX are copied unchanged.
    cpu.setLeaf1(bit(0) | bit(22), edx, signature, 4u << 16);
    cpu.set(2, 0, {0x665B5001, 0, 0, 0x007A7000});
    cpu.set(4, 0, {3u << 26, 0, 0, 0});
    cpu.set(0x80000000, 0, {0x80000008, 0, 0, 0});
    cpu.set(0x80000001, 0, {0, 0, 0, bit(29)});
    present();

    CpuProcessorRecord r;
    cpuReadProcessorRecord(r);
    EXPECT_EQ(r.stepping, 9);
    EXPECT_EQ(r.model, 5);
    EXPECT_EQ(r.family, 0xF);
    EXPECT_EQ(r.type, 2);
    EXPECT_EQ(r.extendedModel, 0xA);
    EXPECT_EQ(r.extendedFamily, 0x12);
    EXPECT_EQ(r.featureEdx, edx);
    EXPECT_EQ((std::array{r.hasTsc, r.hasMmx, r.hasSse, r.hasSse2, r.hasSse3, r.hasSsse3, r.hasSse41, r.hasSse42,
                          r.hasMovbe}),
              (std::array{1, 0, 0, 1, 1, 0, 0, 0, 1}));
    EXPECT_EQ(r.hasHyperThreading, 1);
    EXPECT_EQ(r.hasLongMode, 1);
    EXPECT_EQ(r.coresPerPackage, 4);
    EXPECT_EQ(r.leaf2Eax, 0x665B5001u);
    EXPECT_EQ(r.leaf2Edx, 0x007A7000u);
}

// Relies on the time-stamp counter (leaf 1 EDX 4), which every x86-64 processor has.
TEST(TimeStampCounter, Advances)
{
    if (cpuHasTsc() == 0)
        GTEST_SKIP() << "the processor has no time-stamp counter";
    const std::uint64_t before = cpuReadTimeStampCounter();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Spins until the counter moves or ten seconds pass, so a stuck counter fails instead of
    // hanging.
    while (cpuReadTimeStampCounter() == before && std::chrono::steady_clock::now() < deadline)
    {
    }
    EXPECT_GT(cpuReadTimeStampCounter(), before) << "the counter stood still for 10 s";
}

TEST(DoubleClassification, AgreesWithTheStandardLibrary)
{
    using limits = std::numeric_limits<double>;
    // Covers both zeros, the smallest normal, a denormal, both infinities, NaNs of either sign and
    // a signaling NaN.
    for (const double v : {0.0, -0.0, 1.0, -2.5, limits::max(), limits::min(), limits::denorm_min(), limits::infinity(),
                           -limits::infinity(), limits::quiet_NaN(), -limits::quiet_NaN(), limits::signaling_NaN()})
    {
        EXPECT_EQ(fpIsNan(v), std::isnan(v) ? 1 : 0) << v;
        EXPECT_EQ(fpIsFinite(v), std::isfinite(v) ? 1 : 0) << v;
    }
}

// ---- Floating-point control words ---------------------------------------------------------------

// Saves both modes with the compiler's own means and puts them back, exception flags cleared.
class FpMode : public ::testing::Test
{
protected:
    // Clears leftover x87 flags before saving both control words, so each test starts with none
    // set.
    void SetUp() override
    {
        __asm__ volatile("fnclex");
        __asm__ volatile("fnstcw %0" : "=m"(savedX87));
        savedSimd = _mm_getcsr();
    }

    void TearDown() override
    {
        // Flags are cleared before fldcw, so restoring a word that unmasks exceptions cannot turn
        // a flag left by the test into a fault.
        __asm__ volatile("fnclex");
        __asm__ volatile("fldcw %0" : : "m"(savedX87));
        _mm_setcsr(savedSimd);
    }

    // Same clearing before loading a test's own word.
    static void loadX87(std::uint16_t word) { __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(word)); }

private:
    std::uint16_t savedX87 = 0;
    std::uint32_t savedSimd = 0;
};

constexpr std::uint32_t simdStickyFlags = 0x3F; // set by any arithmetic in between

float sumUnder(float a, float b)
{
    // The volatile variables keep the addition at run time, under the rounding mode then in force,
    // rather than folded by the compiler.
    volatile float x = a, y = b;
    volatile float sum = x + y;
    return sum;
}

TEST_F(FpMode, SimdRoundingTakesEffect)
{
    const float tiny = 1e-30f;
    // 1e-30 is far below half an ulp of 1, so only the rounding direction decides whether 1 plus
    // or minus tiny moves to a neighbour.
    const float below = std::nextafter(1.0f, 0.0f), above = std::nextafter(1.0f, 2.0f);
    struct Case
    {
        std::uint32_t rounding;
        float up, down; // 1 + tiny, 1 - tiny
    };
    // Round down and round toward zero agree here because both sums are positive.
    for (const Case c : {Case{simdRoundNearest, 1.0f, 1.0f}, Case{simdRoundDown, 1.0f, below},
                         Case{simdRoundUp, above, 1.0f}, Case{simdRoundTowardZero, 1.0f, below}})
    {
        simdSetRounding(c.rounding);
        const std::uint32_t control = simdReadControl();
        const float up = sumUnder(1.0f, tiny), down = sumUnder(1.0f, -tiny);
        // The control is reset before the assertions, so the test framework's own arithmetic runs
        // under the default rounding.
        simdLoadControl(simdDefaultControl);
        EXPECT_EQ(control & simdRoundingMask, c.rounding);
        EXPECT_EQ(up, c.up) << std::hex << c.rounding;
        EXPECT_EQ(down, c.down) << std::hex << c.rounding;
    }
}

TEST_F(FpMode, SimdSettersReturnTheOldValue)
{
    simdLoadControl(0x5F80); // round up
    const std::uint32_t beforeReset = simdResetControl();
    const std::uint32_t afterReset = simdReadControl();
    // Value first, mask second: bits outside 0x6000 come from the default and bits inside it from
    // 0x7FFF, which yields 0x7F80.
    const std::uint32_t beforeSet = simdSetControl(0x7FFF, 0x6000);
    const std::uint32_t afterSet = simdReadControl();

    EXPECT_EQ(beforeReset & ~simdStickyFlags, 0x5F80u);
    EXPECT_EQ(afterReset & ~simdStickyFlags, simdDefaultControl);
    EXPECT_EQ(beforeSet & ~simdStickyFlags, simdDefaultControl);
    EXPECT_EQ(afterSet & ~simdStickyFlags, 0x7F80u);
}

// What a processor implements comes from its saved mask (AMD processors implement bit 17, for
// instance); a processor that predates the mask implements everything but denormals-are-zero.
std::uint32_t implementedBitsOfMask(std::uint32_t mask)
{
    return mask != 0 ? mask : 0xFFFFu & ~simdDenormalsAreZero;
}

// Every high bit and denormals-are-zero on top of the masks and rounding down.
constexpr std::uint32_t everyBitAndRoundDown = 0xFFFF0000u | 0x3F80u | simdDenormalsAreZero;

// Loads what only the implemented bits allow, through both the plain and the masked load; a bit the
// processor does not implement would fault.
void expectLoadsKeepOnly(std::uint32_t implemented)
{
    simdLoadControl(everyBitAndRoundDown);
    const std::uint32_t loaded = simdReadControl();
    simdLoadControl(simdDefaultControl);
    simdSetControl(0xFFFFFFFFu, 0xFFFF0000u | simdDenormalsAreZero | 0x2000u);
    const std::uint32_t set = simdReadControl();
    simdLoadControl(simdDefaultControl);

    const std::uint32_t expected = everyBitAndRoundDown & implemented & ~simdStickyFlags;
    EXPECT_EQ(loaded & ~simdStickyFlags, expected) << std::hex << "implemented " << implemented;
    EXPECT_EQ(set & ~simdStickyFlags, expected) << std::hex << "implemented " << implemented;
}

// Relies on SSE, which every x86-64 processor has.
TEST_F(FpMode, NativeLoadsKeepTheBitsOfTheProcessorsOwnMask)
{
    // A zero mask means the save area predates the mask field, and implementedBitsOfMask then
    // supplies the implemented bits.
    const std::uint32_t mask = cpuSimdControlMask();
    if (mask != 0)
    {
        EXPECT_EQ((mask | simdDenormalsAreZero) & 0xFFFFu, 0xFFFFu)
            << std::hex << mask << ": every SSE processor implements the 16 low bits but perhaps DAZ";
    }
    EXPECT_EQ(simdImplementedControlBits(), implementedBitsOfMask(mask));
    // DAZ support follows the mask's DAZ bit, so a zero mask means no DAZ.
    EXPECT_EQ(cpuHasDenormalsAreZero(), (mask & simdDenormalsAreZero) != 0 ? 1 : 0);
    expectLoadsKeepOnly(implementedBitsOfMask(mask));
}

struct SimdMaskCase
{
    const char* name;
    std::uint32_t mask; // as the save area reports it
};
void PrintTo(const SimdMaskCase& c, std::ostream* os)
{
    *os << c.name;
}

// Bit17 adds a bit above the low 16, NoDenormalsAreZero clears only the 0x40 bit of 0xFFFF, and
// BeforeTheMaskField reports 0.
const SimdMaskCase simdMaskCases[] = {
    {"SixteenBits", 0x0000FFFF},
    {"Bit17", 0x0002FFFF},
    {"NoDenormalsAreZero", 0x0000FFBF},
    {"BeforeTheMaskField", 0},
};

class PresentedSimdMask : public FakeProcessorTest, public ::testing::WithParamInterface<SimdMaskCase>
{
protected:
    void TearDown() override
    {
        _mm_setcsr(savedSimd);
        FakeProcessorTest::TearDown();
    }

private:
    // Captured at construction, before the test loads any control; TearDown restores it before the
    // base fixture's own teardown.
    std::uint32_t savedSimd = _mm_getcsr();
};

TEST_P(PresentedSimdMask, LoadsFollowThePresentedMask)
{
    const SimdMaskCase& c = GetParam();
    const std::uint32_t nativeImplemented = simdImplementedControlBits();
    // The presented mask changes what the library believes is implemented, while the loads that
    // follow still go to this processor's register, hence the skip below.
    cpu.simdControlMask = c.mask;
    present();

    const std::uint32_t implemented = implementedBitsOfMask(c.mask);
    EXPECT_EQ(simdImplementedControlBits(), implemented);
    EXPECT_EQ(cpuHasDenormalsAreZero(), (c.mask & simdDenormalsAreZero) != 0 ? 1 : 0);

    if ((implemented & ~nativeImplemented) != 0)
        GTEST_SKIP() << std::hex << "the load itself: this processor does not implement bits "
                     << (implemented & ~nativeImplemented) << " and would fault";
    expectLoadsKeepOnly(implemented);
}

INSTANTIATE_TEST_SUITE_P(Processors, PresentedSimdMask, ::testing::ValuesIn(simdMaskCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(FpMode, DenormalsAreZeroWhereSupported)
{
    // Value and mask are both DAZ, so only that bit is requested.
    simdSetControl(simdDenormalsAreZero, simdDenormalsAreZero);
    const std::uint32_t control = simdReadControl();
    // 1e-40 is below the smallest normal float, so the multiplication has a denormal input;
    // volatile keeps it from being folded.
    volatile float denormal = 1e-40f, one = 1.0f;
    volatile float product = denormal * one;
    const float result = product;
    simdLoadControl(simdDefaultControl);

    // Without DAZ support the bit stays clear and the denormal passes through unchanged.
    if (cpuHasDenormalsAreZero() == 1)
    {
        EXPECT_EQ(control & simdDenormalsAreZero, simdDenormalsAreZero);
        EXPECT_EQ(result, 0.0f);
    }
    else
    {
        EXPECT_EQ(control & simdDenormalsAreZero, 0u);
        EXPECT_EQ(result, 1e-40f);
    }
}

TEST_F(FpMode, X87PrecisionTakesEffect)
{
    // Clears the precision field under mask 0x0300; the returned previous word is restored before
    // the checks.
    const std::uint16_t old = x87SetControl(0x0000, 0x0300); // 24-bit significand
    volatile long double one = 1.0L, three = 3.0L;
    volatile long double third = one / three;
    const long double result = third;
    const std::uint16_t now = x87ReadControl();
    x87LoadControl(old);

    // Only the precision field may differ from the old word.
    EXPECT_EQ(now & 0x0300, 0);
    EXPECT_EQ(now & ~0x0300, old & ~0x0300);
    EXPECT_EQ(result, static_cast<long double>(1.0f / 3.0f)); // rounded to nearest as a float would be
}

TEST_F(FpMode, X87SetIfChangedAppliesTheMaskedBits)
{
    // From 0x037F, value 0xFFFF under mask 0x0C00 sets the rounding field to chop, giving 0x0F7F.
    // The second call asks for the current word under a full mask, so the word stays 0x0F7F.
    loadX87(0x037F);
    x87SetControlIfChanged(0xFFFF, 0x0C00);
    EXPECT_EQ(x87ReadControl(), 0x0F7F);
    x87SetControlIfChanged(0x0F7F, 0xFFFF);
    EXPECT_EQ(x87ReadControl(), 0x0F7F);
}

struct X87ExceptionCase
{
    const char* name;
    long double (*operation)();
    std::uint16_t x87Flag;
    std::uint32_t runtimeFlag;
};
void PrintTo(const X87ExceptionCase& c, std::ostream* os)
{
    *os << c.name;
}

volatile long double x87Zero = 0.0L, x87One = 1.0L, x87Three = 3.0L, x87Max = std::numeric_limits<long double>::max();

// 1/0 raises zero divide, 0/0 invalid, max * max overflow, 1/3 inexact and 1/max/max underflow.
// x87Flag is the status-word bit and runtimeFlag its fpRuntimeFlag counterpart.
const X87ExceptionCase x87ExceptionCases[] = {
    {"DivideByZero", [] { return x87One / x87Zero; }, 0x04, fpRuntimeFlag::zeroDivide},
    {"Invalid", [] { return x87Zero / x87Zero; }, 0x01, fpRuntimeFlag::invalid},
    {"Overflow", [] { return x87Max * x87Max; }, 0x08, fpRuntimeFlag::overflow},
    {"Inexact", [] { return x87One / x87Three; }, 0x20, fpRuntimeFlag::inexact},
    {"Underflow", [] { return x87One / x87Max / x87Max; }, 0x10, fpRuntimeFlag::underflow},
};

class X87Status : public FpMode, public ::testing::WithParamInterface<X87ExceptionCase>
{
};

TEST_P(X87Status, FlagIsReadInBothLayoutsAndCleared)
{
    const X87ExceptionCase& c = GetParam();
    // The result goes to a volatile so the operation is actually carried out.
    volatile long double sink = c.operation();
    (void)sink;
    const std::uint16_t status = x87ReadStatus();
    const std::uint32_t flags = x87ReadStatusFlags();
    // Read-and-clear must return the same runtime-layout flags as the plain read, and afterwards
    // the six exception bits of the status word must be zero.
    const std::uint32_t clearedFlags = x87ReadAndClearStatusFlags();
    const std::uint16_t after = x87ReadStatus();

    EXPECT_NE(status & c.x87Flag, 0);
    EXPECT_NE(flags & c.runtimeFlag, 0u);
    EXPECT_EQ(clearedFlags, flags);
    EXPECT_EQ(after & 0x3F, 0);

    // Raised again to check the read-and-clear that returns the raw status word.
    sink = c.operation();
    EXPECT_NE(x87ReadAndClearStatus() & c.x87Flag, 0);
    EXPECT_EQ(x87ReadStatus() & 0x3F, 0);
}

INSTANTIATE_TEST_SUITE_P(Operations, X87Status, ::testing::ValuesIn(x87ExceptionCases),
                         [](const auto& info) { return info.param.name; });

// x87 control word: masks in bits 0-5 (invalid, denormal, zero divide, overflow, underflow,
// precision), bit 6 reserved and set, precision in 8-9, rounding in 10-11, infinity in 12.
struct ControlCase
{
    const char* name;
    std::uint16_t word;
    std::uint32_t flags;
};
void PrintTo(const ControlCase& c, std::ostream* os)
{
    *os << c.name;
}

using namespace fpRuntimeFlag;
// Mixed 0x1A72 splits into affine 0x1000, round up 0x0800, 53-bit precision 0x0200, the reserved
// 0x40, and masks 0x20, 0x10 and 0x02 for inexact, underflow and denormal. Each mask case keeps
// 0x0340 and sets one mask bit.
const ControlCase controlCases[] = {
    {"Default", 0x037F, exceptionMask | roundNear | precision64 | infinityProjective},
    {"Precision53", 0x027F, exceptionMask | precision53},
    {"Precision24", 0x007F, exceptionMask | precision24},
    {"RoundDown", 0x077F, exceptionMask | roundDown},
    {"RoundUp", 0x0B7F, exceptionMask | roundUp},
    {"RoundChop", 0x0F7F, exceptionMask | roundChop},
    {"Affine", 0x137F, exceptionMask | infinityAffine},
    {"InvalidMask", 0x0341, invalid},
    {"DenormalMask", 0x0342, denormal},
    {"ZeroDivideMask", 0x0344, zeroDivide},
    {"OverflowMask", 0x0348, overflow},
    {"UnderflowMask", 0x0350, underflow},
    {"InexactMask", 0x0360, inexact},
    {"Mixed", 0x1A72, denormal | underflow | inexact | roundUp | precision53 | infinityAffine},
};

class X87ControlFlags : public FpMode, public ::testing::WithParamInterface<ControlCase>
{
};

TEST_P(X87ControlFlags, ConvertsBothWays)
{
    const ControlCase& c = GetParam();
    // The case's word is loaded and read back as flags. Then, from the default word, the case's
    // flags are written under a full mask, and both the returned flags and the resulting word must
    // match the case.
    loadX87(c.word);
    const std::uint32_t read = x87ReadControlFlags();
    loadX87(0x037F);
    const std::uint32_t returned = x87SetControlFlags(c.flags, 0xFFFFFFFF);
    const std::uint16_t written = x87ReadControl();
    loadX87(0x037F);

    EXPECT_EQ(read, c.flags);
    EXPECT_EQ(returned, c.flags);
    EXPECT_EQ(written, c.word);
}

INSTANTIATE_TEST_SUITE_P(Words, X87ControlFlags, ::testing::ValuesIn(controlCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(FpMode, X87SetFlagsChangesOnlyTheMaskedFields)
{
    loadX87(0x037F);
    // roundChop lies outside precisionMask and is dropped. Only the precision field moves from 64
    // to 24 bits, giving 0x007F, and the returned flags describe that new word.
    const std::uint32_t returned = x87SetControlFlags(precision24 | roundChop, precisionMask);
    const std::uint16_t written = x87ReadControl();
    EXPECT_EQ(returned, exceptionMask | precision24);
    EXPECT_EQ(written, 0x007F);
}
} // namespace
