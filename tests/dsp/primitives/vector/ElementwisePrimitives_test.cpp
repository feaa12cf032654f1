// The memory, threshold and element-wise entries of every build against exact references.

#include "PrimitiveHarness.h"
#include "dsp/vector/platform/Status.h"
#include "tests/dsp/vector/platform/FakeProcessor.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <vector>

namespace
{
using namespace primitiveHarness;

// One rounding each: a float sum, difference or product is exact in double (53 >= 2 * 24 + 2
// bits), so rounding the double gives the correctly rounded single-precision result.
float roundedSum(double x, double y)
{
    return static_cast<float>(x + y);
}

float roundedProduct(double x, double y)
{
    // With the addend and factor below, 3.25f * -0.75f gives the double -2.4375, which is exact
    // and also a float, so the reference returns it unchanged. Sums work the same way through
    // roundedSum.
    return static_cast<float>(x * y);
}

// Each case hands the same constant to the kernel and to its reference, so a change here changes
// both sides. The factor is also the first constant of the SSE2 multiply test below.
constexpr float addend = 3.25f;
constexpr float factor = -0.75f;
// The level lies between the two replacement values, and those two differ from each other. A
// kernel that takes the wrong branch, or swaps the values, then gives a visibly wrong element.
constexpr float level = 0.5f;
constexpr float belowValue = -2.0f;
constexpr float aboveValue = 7.0f;

// Binds one entry of a build, called through a single signature, to a scalar reference. The
// reference is given the original destination, first source and second source of each element.
struct ElementwiseCase
{
    const char* name;
    // runAndCompare checks that the first source is unchanged only when this is at least 1. The
    // in-place layout is skipped for 0, because such entries already work in place.
    int sources; // arrays read besides the destination: 0 (in place), 1 or 2
    // Adapts each entry's own argument order. The sources come first and the destination after
    // them, as in b.add(x, d, n).
    int (*run)(const PrimitiveBuild& b, float* dst, const float* x, const float* y, int n);
    float (*reference)(float d, float x, float y);
    // Passed to sameResult as its third argument. It is true for the six arithmetic entries and
    // false for abs, both thresholds and zero.
    bool arithmetic; // NaN results: only their NaN-ness is defined
};

// sub's reference is destination minus source, as the worked 5 - 1 = 4 further down confirms.
// addProduct rounds the product before adding, so it is checked as two separate roundings.
// thresholdBelow replaces NaN, because its test is isnan(d) || d < level. thresholdAbove keeps
// NaN, because d > level is false for it.
const ElementwiseCase elementwiseCases[] = {
    {"add", 1, [](const PrimitiveBuild& b, float* d, const float* x, const float*, int n) { return b.add(x, d, n); },
     [](float d, float x, float) { return roundedSum(x, d); }, true},
    {"sub", 1, [](const PrimitiveBuild& b, float* d, const float* x, const float*, int n) { return b.sub(x, d, n); },
     [](float d, float x, float) { return roundedSum(d, -static_cast<double>(x)); }, true},
    {"mul", 1, [](const PrimitiveBuild& b, float* d, const float* x, const float*, int n) { return b.mul(x, d, n); },
     [](float d, float x, float) { return roundedProduct(x, d); }, true},
    {"addProduct", 2,
     [](const PrimitiveBuild& b, float* d, const float* x, const float* y, int n) { return b.addProduct(x, y, d, n); },
     [](float d, float x, float y) { return roundedSum(roundedProduct(x, y), d); }, true},
    {"addConst", 0,
     [](const PrimitiveBuild& b, float* d, const float*, const float*, int n) { return b.addConst(addend, d, n); },
     [](float d, float, float) { return roundedSum(addend, d); }, true},
    {"mulConst", 0,
     [](const PrimitiveBuild& b, float* d, const float*, const float*, int n) { return b.mulConst(factor, d, n); },
     [](float d, float, float) { return roundedProduct(factor, d); }, true},
    {"abs", 0, [](const PrimitiveBuild& b, float* d, const float*, const float*, int n) { return b.abs(d, n); },
     [](float d, float, float) { return fromBits(bits(d) & 0x7FFFFFFFu); }, false},
    {"thresholdBelow", 0,
     [](const PrimitiveBuild& b, float* d, const float*, const float*, int n)
     { return b.thresholdBelow(d, n, level, belowValue); },
     [](float d, float, float) { return std::isnan(d) || d < level ? belowValue : d; }, false},
    {"thresholdAbove", 0,
     [](const PrimitiveBuild& b, float* d, const float*, const float*, int n)
     { return b.thresholdAbove(d, n, level, aboveValue); },
     [](float d, float, float) { return d > level ? aboveValue : d; }, false},
    {"zero", 0, [](const PrimitiveBuild& b, float* d, const float*, const float*, int n) { return b.zero(d, n); },
     [](float, float, float) { return 0.0f; }, false},
};

// Byte offsets of the destination from a 64-byte boundary (odd included), and of the sources
// relative to it; -1 runs the first source in place on the destination.
constexpr std::size_t destinationOffsets[] = {0, 4, 12, 20, 28, 1};
// A shift is added to the destination offset modulo 64. For example, destination offset 28 with
// shift 34 puts the sources at byte 62, which is misaligned by a non-multiple of four.
constexpr int sourceShifts[] = {-1, 0, 4, 34};

// Runs one case at one layout and compares every element; returns false after the first mismatch.
bool runAndCompare(const PrimitiveBuild& build, const ElementwiseCase& c, std::size_t n, std::size_t dstOffset,
                   int sourceShift, unsigned seed)
{
    const bool inPlace = sourceShift < 0;
    // The in-place layout ignores the offset of x, since x is never passed to the kernel then.
    const std::size_t sourceOffset = inPlace ? 0 : (dstOffset + static_cast<std::size_t>(sourceShift)) % 64;
    // y sits 8 bytes past x, so the two sources of addProduct never share a layout.
    GuardedFloats dst(n, dstOffset), x(n, sourceOffset), y(n, (sourceOffset + 8) % 64);
    dst.fill(mixedValues(n, seed));
    x.fill(mixedValues(n, seed + 1));
    y.fill(mixedValues(n, seed + 2));
    // Snapshots are taken before the call because the kernel overwrites dst. When in place, the
    // first source is dst itself, so its snapshot is d0.
    const std::vector<float> d0 = dst.values(), x0 = inPlace ? d0 : x.values(), y0 = y.values();
    float* const first = inPlace ? dst.data() : x.data();

    // The control bits are read before the call and compared after it, so an entry that changes
    // them fails even when its values are right.
    const unsigned control = simdControlBits();
    EXPECT_EQ(c.run(build, dst.data(), first, y.data(), static_cast<int>(n)), primStatus::ok);
    EXPECT_EQ(simdControlBits(), control);
    // Values are compared before the guards and the source, so the first report names the failing
    // inputs.
    for (std::size_t i = 0; i < n; ++i)
    {
        const float expected = c.reference(d0[i], x0[i], y0[i]);
        if (!sameResult(dst.get(i), expected, c.arithmetic))
        {
            ADD_FAILURE() << "element " << i << ": " << dst.get(i) << " (0x" << std::hex << bits(dst.get(i))
                          << "), expected " << expected << " (0x" << bits(expected) << ") from d " << d0[i] << ", x "
                          << x0[i] << ", y " << y0[i];
            // Returning at the first mismatch lets the caller stop its loops instead of printing
            // one failure per element.
            return false;
        }
    }
    EXPECT_TRUE(dst.guardsIntact() && x.guardsIntact() && y.guardsIntact()) << "a write outside the arrays";
    // The source is checked only for cases that read one and not in place, since in place the
    // source is the output.
    for (std::size_t i = 0; c.sources >= 1 && !inPlace && i < n; ++i)
        EXPECT_EQ(bits(x.get(i)), bits(x0[i])) << "source changed at " << i;
    // This also counts the EXPECT failures above, so any of them stops the caller.
    return !testing::Test::HasFailure();
}

class Elementwise : public PerBuild
{
};

TEST_P(Elementwise, MatchesTheExactReferenceAtEveryLengthAndLayout)
{
    unsigned seed = 1;
    for (const ElementwiseCase& c : elementwiseCases)
        for (const std::size_t n : tableOfLengths())
            for (const std::size_t dstOffset : destinationOffsets)
                for (const int shift : sourceShifts)
                {
                    // With no source there is nothing to alias onto the destination, so the -1
                    // shift would repeat shift 0.
                    if (shift < 0 && c.sources == 0)
                        continue;
                    SCOPED_TRACE(testing::Message() << c.name << ", n " << n << ", dst offset " << dstOffset
                                                    << ", source shift " << shift);
                    // The seed advances for every layout, so each run sees fresh values.
                    if (!runAndCompare(build(), c, n, dstOffset, shift, seed++))
                        return;
                }
}

// Both sides of the add product's switch to prefetching (12 n > 32768) and a long run.
TEST_P(Elementwise, MatchesTheExactReferenceOnLongArrays)
{
    // Tracing the threshold: 12 * 2730 = 32760 stays at or below 32768, while 12 * 2731 = 32772
    // passes it. 65539 is the long run. The destination offset is fixed at 4.
    unsigned seed = 1000;
    for (const ElementwiseCase& c : elementwiseCases)
        for (const std::size_t n : {2730, 2731, 65539})
            for (const int shift : {0, 34})
            {
                SCOPED_TRACE(testing::Message() << c.name << ", n " << n << ", source shift " << shift);
                if (!runAndCompare(build(), c, n, 4, shift, seed++))
                    return;
            }
}

// Leaf 4 reports one 32 KiB data cache and leaf 2 the 512 KiB descriptor 0x43, so that the AVX
// and the SSE zero kernels both find a cache smaller than the blocks below and stream.
void presentProcessorWithSmallCaches(FakeProcessor& cpu)
{
    // The caches reported in leaves 2 and 4 are shown below to add up to less than the blocks
    // tested.
    cpu.setVendor("GenuineIntel", 4);
    cpu.set(2, 0, {0x00000001u, 0x00000043u, 0, 0});
    // In leaf 4, EBX holds ways minus one in bits 22 and up and line size minus one in the low
    // bits, and ECX holds sets minus one. This gives 8 * 64 * 64 = 32768 bytes.
    cpu.set(4, 0, {0x00000001u, (7u << 22) | 63u, 63u, 0}); // data cache: 8 ways, 64-byte lines, 64 sets
    presentFakeProcessor(cpu);
}

// Every byte of the block zero and none outside it, at ragged lengths and odd addresses, on both
// sides of 2 MiB (0x200000 bytes = 524288 floats), on the real processor and on one whose caches
// are smaller than the block.
TEST_P(Elementwise, ZeroClearsExactlyTheBlockOnEveryPath)
{
    // An ASSERT inside the lambda returns only from the lambda, so the loops go on to the next
    // size after a failure.
    const auto check = [&](std::size_t n, std::size_t offset)
    {
        SCOPED_TRACE(testing::Message() << "n " << n << ", offset " << offset);
        GuardedFloats block(n, offset);
        // Every bit is set first, so any element the kernel skips fails the zero check.
        block.fill(std::vector<float>(n, fromBits(0xFFFFFFFFu)));
        ASSERT_EQ(build().zero(block.data(), static_cast<int>(n)), primStatus::ok);
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(bits(block.get(i)), 0u) << i;
        EXPECT_TRUE(block.guardsIntact());
    };
    // 8192 floats are 32 KiB and 524288 floats are 2 MiB. The neighbouring sizes fall just past
    // each boundary, with ragged tails.
    for (const std::size_t n : {63, 64, 65, 8191, 8192, 8209, 131073, 524288, 524289, 524303})
        for (const std::size_t offset : {0, 1, 4, 36})
            check(n, offset);

    FakeProcessor cpu;
    presentProcessorWithSmallCaches(cpu);
    // Each of these blocks is above 512 KiB, larger than both caches the fake processor reports.
    for (const std::size_t n : {131073, 524289, 524303})
        for (const std::size_t offset : {0, 1, 36})
            check(n, offset);
    // Restores the native identification, so later tests choose their paths on the real processor.
    setCpuIdentification(nativeCpuIdentification());
}

// Pointers are checked before the count, and an error writes nothing.
TEST_P(Elementwise, ErrorsWriteNothing)
{
    const PrimitiveBuild& b = build();
    struct Case
    {
        const char* what;
        int status;
        int (*run)(const PrimitiveBuild& b, float* p, const float* q, int n);
    };
    const Case cases[] = {
        {"zero null", primStatus::nullPointer,
         [](const PrimitiveBuild& b, float*, const float*, int) { return b.zero(nullptr, 4); }},
        {"zero null, count 0", primStatus::nullPointer,
         [](const PrimitiveBuild& b, float*, const float*, int) { return b.zero(nullptr, 0); }},
        {"add null source", primStatus::nullPointer,
         [](const PrimitiveBuild& b, float* p, const float*, int n) { return b.add(nullptr, p, n); }},
        {"sub null destination", primStatus::nullPointer,
         [](const PrimitiveBuild& b, float*, const float* q, int n) { return b.sub(q, nullptr, n); }},
        {"addProduct null b", primStatus::nullPointer,
         [](const PrimitiveBuild& b, float* p, const float* q, int n) { return b.addProduct(q, nullptr, p, n); }},
        {"magnitude null, count -1", primStatus::nullPointer,
         [](const PrimitiveBuild& b, float* p, const float*, int) { return b.magnitude(nullptr, p, -1); }},
        {"phase null destination", primStatus::nullPointer,
         [](const PrimitiveBuild& b, float*, const float* q, int n) { return b.phase(q, nullptr, n); }},
        {"mulPacked null source", primStatus::nullPointer,
         [](const PrimitiveBuild& b, float* p, const float*, int n) { return b.mulPackedSpectrum(nullptr, p, n); }},
        {"zero count 0", primStatus::badSize,
         [](const PrimitiveBuild& b, float* p, const float*, int) { return b.zero(p, 0); }},
        {"thresholdBelow count -1", primStatus::badSize,
         [](const PrimitiveBuild& b, float* p, const float*, int) { return b.thresholdBelow(p, -1, 1.0f, 0.0f); }},
        {"thresholdAbove count 0", primStatus::badSize,
         [](const PrimitiveBuild& b, float* p, const float*, int) { return b.thresholdAbove(p, 0, 1.0f, 0.0f); }},
        {"addConst count 0", primStatus::badSize,
         [](const PrimitiveBuild& b, float* p, const float*, int) { return b.addConst(1.0f, p, 0); }},
        {"mulConst 0 with count 0", primStatus::badSize,
         [](const PrimitiveBuild& b, float* p, const float*, int) { return b.mulConst(0.0f, p, 0); }},
        {"mul count minimum int", primStatus::badSize,
         [](const PrimitiveBuild& b, float* p, const float* q, int) { return b.mul(q, p, INT_MIN); }},
        {"addProduct count 0", primStatus::badSize,
         [](const PrimitiveBuild& b, float* p, const float* q, int) { return b.addProduct(q, q, p, 0); }},
        {"abs count 0", primStatus::badSize,
         [](const PrimitiveBuild& b, float* p, const float*, int) { return b.abs(p, 0); }},
        {"magnitude count 0", primStatus::badSize,
         [](const PrimitiveBuild& b, float* p, const float* q, int) { return b.magnitude(q, p, 0); }},
        {"phase count -5", primStatus::badSize,
         [](const PrimitiveBuild& b, float* p, const float* q, int) { return b.phase(q, p, -5); }},
        {"mulPacked count 0", primStatus::badSize,
         [](const PrimitiveBuild& b, float* p, const float* q, int) { return b.mulPackedSpectrum(q, p, 0); }},
    };
    // The source is used by the cases that need a valid second pointer next to the invalid one.
    const std::vector<float> source = mixedValues(8, 7);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GuardedFloats p(8, 4);
        const std::vector<float> before = mixedValues(8, 9);
        p.fill(before);
        // The count 4 passed here reaches only the cases that use it. The badSize cases pass their
        // own count, and "zero null, count 0" expects nullPointer, which shows the pointer is
        // tested first.
        EXPECT_EQ(c.run(b, p.data(), source.data(), 4), c.status);
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(bits(p.get(i)), bits(before[i])) << i;
        EXPECT_TRUE(p.guardsIntact());
    }
}

TEST_P(Elementwise, EarlyReturnsAndThresholdExamples)
{
    const PrimitiveBuild& b = build();
    // A NaN with a payload, so any rewrite of it shows in a bitwise comparison.
    const float nan = fromBits(0xFFC00123u);
    const std::vector<float> input = {-1.0f, 0.0f, -0.0f, nan, 2.0f, inf, -inf, 1e-45f};

    std::vector<float> v = input;
    ASSERT_EQ(b.addConst(0.0f, v.data(), 8), primStatus::ok); // nothing touched: -0.0 and the NaN keep their bits
    ASSERT_EQ(b.mulConst(1.0f, v.data(), 8), primStatus::ok);
    // A real addition of -0.0 and 0.0 would give +0.0 under default rounding. The bitwise
    // comparison therefore shows that the entry did no arithmetic at all.
    for (std::size_t i = 0; i < v.size(); ++i)
        EXPECT_EQ(bits(v[i]), bits(input[i])) << i;

    for (const float zero : {0.0f, -0.0f})
    {
        v = input;
        // Multiplying -1.0 by -0.0 would give +0.0, but 2.0 by -0.0 would give -0.0. All-zero bits
        // therefore show a plain store of +0.0, whichever sign the zero factor has.
        ASSERT_EQ(b.mulConst(zero, v.data(), 8), primStatus::ok);
        for (std::size_t i = 0; i < v.size(); ++i)
            EXPECT_EQ(bits(v[i]), 0u) << i; // +0.0 also for infinities and NaN
    }

    v = input;
    // Adding NaN must give NaN everywhere, infinities included. The payload is not checked.
    ASSERT_EQ(b.addConst(std::numeric_limits<float>::quiet_NaN(), v.data(), 8), primStatus::ok);
    for (const float f : v)
        EXPECT_TRUE(std::isnan(f));

    // With level 0: below turns -1 and the NaN into 1.0 and keeps both zeros, since neither is
    // below 0. Above turns only 2 into 1.0.
    const float example[] = {-1.0f, 0.0f, -0.0f, nan, 2.0f};
    const float below[] = {1.0f, 0.0f, -0.0f, 1.0f, 2.0f};
    const float above[] = {-1.0f, 0.0f, -0.0f, nan, 1.0f};
    float out[5];
    std::memcpy(out, example, sizeof out);
    ASSERT_EQ(b.thresholdBelow(out, 5, 0.0f, 1.0f), primStatus::ok);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bits(out[i]), bits(below[i])) << i;
    std::memcpy(out, example, sizeof out);
    ASSERT_EQ(b.thresholdAbove(out, 5, 0.0f, 1.0f), primStatus::ok);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bits(out[i]), bits(above[i])) << i;

    float difference[] = {5.0f, 5.0f};
    const float subtrahend[] = {1.0f, 2.0f};
    // sub takes the source away from the destination: 5 - 1 and 5 - 2.
    ASSERT_EQ(b.sub(subtrahend, difference, 2), primStatus::ok);
    EXPECT_EQ(difference[0], 4.0f);
    EXPECT_EQ(difference[1], 3.0f);
}

// The real FFT's constant multiply for levels 2 and 3, compiled for SSE2 alone: the exact products,
// the early returns, and the SSE3 build's bits wherever this processor runs both, NaN payloads included.
TEST(ConstantMultiplySse2, MatchesTheExactProductsAndTheSse3BuildsBits)
{
    // When the SSE3 build cannot run, the SSE2 checks still run in full, and the test is marked
    // skipped only at the end.
    const bool sse3Runs = tvrfChooseLevel(-1) >= cpuLevelSse3;
    // Zero of both signs and one take the early returns. The payload NaN, -inf, a tiny and a huge
    // constant push the products into NaN, infinity, overflow and underflow.
    const float constants[] = {factor, 0.0f, -0.0f, 1.0f, fromBits(0x7FC00001u), -inf, 0x1p-100f, 3.0e38f};
    unsigned seed = 2000;
    for (const float c : constants)
        for (const std::size_t n : tableOfLengths())
            for (const std::size_t offset : destinationOffsets)
            {
                SCOPED_TRACE(testing::Message() << "constant 0x" << std::hex << bits(c) << std::dec << ", n " << n
                                                << ", offset " << offset);
                const std::vector<float> before = mixedValues(n, seed++);
                GuardedFloats p(n, offset), q(n, offset);
                p.fill(before);
                q.fill(before);
                ASSERT_EQ(vecMulConst_SSE2(c, p.data(), static_cast<int>(n)), primStatus::ok);
                ASSERT_TRUE(p.guardsIntact());
                for (std::size_t i = 0; i < n; ++i)
                {
                    // A zero constant gives +0.0 regardless of the input, and one returns the
                    // input unchanged. Every other constant gives the rounded product.
                    const float expected = c == 0.0f ? 0.0f : c == 1.0f ? before[i] : roundedProduct(c, before[i]);
                    // For the constant one, arithmetic is false, so NaN inputs must come back with
                    // their bits intact.
                    ASSERT_TRUE(sameResult(p.get(i), expected, c != 1.0f))
                        << "element " << i << ": 0x" << std::hex << bits(p.get(i)) << ", expected 0x" << bits(expected);
                }
                if (!sse3Runs)
                    continue;
                // q holds the same input, so the two builds are compared bit for bit, NaN payloads
                // included.
                ASSERT_EQ(primitivesSse3.mulConst(c, q.data(), static_cast<int>(n)), primStatus::ok);
                for (std::size_t i = 0; i < n; ++i)
                    ASSERT_EQ(bits(p.get(i)), bits(q.get(i))) << "element " << i;
            }
    if (!sse3Runs)
        GTEST_SKIP() << "this processor cannot run the SSE3 build to compare with";
}

TEST(ConstantMultiplySse2, ErrorsWriteNothing)
{
    float values[2] = {-7.0f, 5.0f};
    EXPECT_EQ(vecMulConst_SSE2(2.0f, nullptr, 2), primStatus::nullPointer);
    // A null pointer wins over the count 0, so pointers are checked first here too.
    EXPECT_EQ(vecMulConst_SSE2(0.0f, nullptr, 0), primStatus::nullPointer);
    EXPECT_EQ(vecMulConst_SSE2(2.0f, values, 0), primStatus::badSize);
    EXPECT_EQ(vecMulConst_SSE2(0.0f, values, -1), primStatus::badSize);
    // The two badSize calls left the array unchanged.
    EXPECT_EQ(values[0], -7.0f);
    EXPECT_EQ(values[1], 5.0f);
}

// Saves MXCSR when constructed and writes it back when destroyed. The rounding modes set below
// therefore do not reach later tests.
class ScopedSimdControl
{
public:
    ~ScopedSimdControl() { _mm_setcsr(saved); }

private:
    unsigned saved = _mm_getcsr();
};

// Under a caller's directed rounding, every entry leaves the control bits as it found them.
TEST_P(Elementwise, EveryEntryLeavesTheCallersControlBits)
{
    const PrimitiveBuild& b = build();
    const ScopedSimdControl restore;
    const std::vector<float> source = mixedValues(67, 3);
    // Sized for 67 pairs of floats, used by magnitude and phase.
    std::vector<float> pairs = mixedValues(2 * 67, 4);
    for (const unsigned rounding : {0x2000u, 0x4000u, 0x6000u})
    {
        // 0x1F80 masks every exception. Rounding control 0x2000, 0x4000 and 0x6000 selects
        // rounding down, up and toward zero.
        const unsigned control = 0x1F80u | rounding;
        std::vector<float> v = mixedValues(2 * 67, 5);
        const auto expectUnchanged = [&](const char* what, int status)
        {
            EXPECT_EQ(status, primStatus::ok) << what;
            EXPECT_EQ(simdControlBits(), control) << what;
            // Resetting after each entry keeps one faulty entry from making every later one fail.
            _mm_setcsr(control);
        };
        _mm_setcsr(control);
        expectUnchanged("add", b.add(source.data(), v.data(), 67));
        expectUnchanged("sub", b.sub(source.data(), v.data(), 67));
        expectUnchanged("mul", b.mul(source.data(), v.data(), 67));
        expectUnchanged("addProduct", b.addProduct(source.data(), source.data(), v.data(), 67));
        expectUnchanged("addConst", b.addConst(0.1f, v.data(), 67));
        expectUnchanged("mulConst", b.mulConst(0.1f, v.data(), 67));
        expectUnchanged("abs", b.abs(v.data(), 67));
        expectUnchanged("thresholdBelow", b.thresholdBelow(v.data(), 67, 0.5f, 0.0f));
        expectUnchanged("thresholdAbove", b.thresholdAbove(v.data(), 67, 0.5f, 0.0f));
        expectUnchanged("magnitude", b.magnitude(pairs.data(), v.data(), 67));
        expectUnchanged("phase", b.phase(pairs.data(), v.data(), 67));
        expectUnchanged("mulPacked", b.mulPackedSpectrum(pairs.data(), v.data(), 133));
        expectUnchanged("zero", b.zero(v.data(), 67));
    }
}

// Each build in buildCases gets its own copy of every Elementwise test.
INSTANTIATE_TEST_SUITE_P(Builds, Elementwise, testing::ValuesIn(buildCases), buildName);
} // namespace
