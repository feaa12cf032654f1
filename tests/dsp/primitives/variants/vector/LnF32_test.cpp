// Logarithms in single precision: of floats (SSE4.1, SSE3) and of 32- and 16-bit integers under a
// scale factor (AVX, SSE4.1, SSE3), and the scale-factor helper. Worked values to the bit, errors
// against long double on the four-wide and the block path, integer results rounded correctly away
// from ties for every 16-bit input, the status of the first zero or negative input wherever it
// stands, the work buffer's header and extent, every length and alignment with guards, and the
// caller's control word.

#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/LnKernelLists.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace ln_f32_test
{
using namespace vectorVariantHarness;

constexpr int zeroFirst = 2;
constexpr int negativeFirst = 4;

// Largest errors of a float result in units of the float nearest to ln x: under 2.9 on the four-wide
// path over every positive float; where two elements share one division, up to about 4.8 depending
// on the partner.
constexpr double fourWideBoundUlps = 3.0;
constexpr double blockBoundUlps = 6.0;

bool exhaustive()
{
    return std::getenv("MELVORA_VARIANTS_EXHAUSTIVE") != nullptr;
}

// The elements that go in blocks of eight: none below 32 elements or where the layout forbids it;
// otherwise those after the head that brings `aligned` to 16 bytes, in whole blocks.
struct BlockRange
{
    std::int64_t from;
    std::int64_t length;
};

BlockRange blockRange(std::int64_t n, bool allowed, const void* aligned, std::int64_t elementBytes)
{
    if (n < 32 || !allowed)
        return {n, 0};
    const auto misalignment = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(aligned) % 16);
    const std::int64_t head = misalignment == 0 ? 0 : (16 - misalignment) / elementBytes;
    return {head, (n - head) / 8 * 8};
}

// Scratch of exactly `bytes`, 16-byte aligned, with guards that show any byte written beyond it.
Guarded<unsigned char> workOf(std::int64_t bytes)
{
    return Guarded<unsigned char>(static_cast<std::size_t>(bytes), 0);
}

// Layouts worth running: every length, the destination at every 4-byte (or 2-byte) offset within
// 16 bytes, the source at the same offset (the block path where the member allows it) and at
// another one.
template <class Run>
void forEachLnLayout(std::size_t elementBytes, Run run)
{
    for (const std::size_t n : lengths())
        for (std::size_t dstOffset = 0; dstOffset < 16; dstOffset += elementBytes)
            for (const std::size_t srcOffset : {dstOffset, (dstOffset + 4) % 16})
                run(n, srcOffset, dstOffset);
}

// ---- float input ----

// The value the kernels take a positive float for, from its bits: 2^(e - 127) (1 + fraction / 2^23)
// for every exponent field e, so denormals count as 2^-127 (1 + fraction) and +inf and the signalling
// NaNs as 2^128 (1 + fraction).
long double takenAs(std::uint32_t bits)
{
    const long double mantissa = 1.0L + std::ldexp(static_cast<long double>(bits & 0x7fffff), -23);
    return std::ldexp(mantissa, static_cast<int>(bits >> 23) - 127);
}

// The code of an input: 2 for +0, 4 for a set sign bit, else 0.
int codeOf(float x)
{
    const auto bits = std::bit_cast<std::uint32_t>(x);
    return bits == 0 ? zeroFirst : (bits >> 31) != 0 ? negativeFirst : 0;
}

testing::AssertionResult lnFloatClose(float x, float got, double boundUlps)
{
    const auto bits = std::bit_cast<std::uint32_t>(x);
    const auto gotBits = std::bit_cast<std::uint32_t>(got);
    std::uint32_t exactBits = 0;
    if (bits == 0)
        exactBits = 0xff800000;
    else if ((bits >> 31) != 0)
        exactBits = 0xffc00000;
    else if ((bits & 0x7fc00000) == 0x7fc00000)
        exactBits = bits;
    else if (bits == 0x3f800000)
        exactBits = 0;
    else
    {
        const long double exact = std::log(takenAs(bits));
        const long double ulp = std::ldexp(1.0L, std::ilogb(static_cast<float>(exact)) - 23);
        const double ulps = static_cast<double>(std::fabs(got - exact) / ulp);
        if (ulps <= boundUlps)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << std::hexfloat << "ln of " << x << " gave " << got << ", "
                                           << std::defaultfloat << ulps << " units from " << static_cast<double>(exact);
    }
    if (gotBits == exactBits)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << std::hex << "ln of " << bits << " gave " << gotBits << ", expected "
                                       << exactBits;
}

using LnF32Kernel = int (*)(const float*, float*, std::int64_t, void*);

const std::vector<KernelCase<LnF32Kernel>> lnF32Rows = VARIANT_CASES(lnKernel_F32);

class LnFloatKernel : public PerKernel<LnF32Kernel>
{
protected:
    // One call with src and dst at the given offsets and a work buffer of exactly the member's need;
    // checks the guards and returns the results and the status.
    std::vector<float> run(const std::vector<float>& x, std::size_t srcOffset, std::size_t dstOffset, int& status)
    {
        const auto n = static_cast<std::int64_t>(x.size());
        Guarded<float> src(x.size(), srcOffset);
        src.fill(x);
        Guarded<float> dst(x.size(), dstOffset);
        blocks = blockRange(n, srcOffset % 16 == dstOffset % 16, dst.data(), 4);
        Guarded<unsigned char> work = workOf(4 * blocks.length);
        status = kernel()(src.data(), dst.data(), n, work.data());
        EXPECT_TRUE(dst.guardsIntact()) << n << " elements";
        EXPECT_TRUE(work.guardsIntact()) << "work beyond " << 4 * blocks.length << " bytes";
        return dst.values();
    }

    // Element i of the last run within its path's bound.
    testing::AssertionResult close(const std::vector<float>& x, const std::vector<float>& y, std::size_t i) const
    {
        const auto at = static_cast<std::int64_t>(i);
        const bool inBlocks = at >= blocks.from && at < blocks.from + blocks.length;
        return lnFloatClose(x[i], y[i], inBlocks ? blockBoundUlps : fourWideBoundUlps);
    }

    BlockRange blocks{0, 0};
};

TEST_P(LnFloatKernel, WorkedValuesToTheBit)
{
    struct Case
    {
        std::uint32_t input;
        std::uint32_t result;
        int status;
    };
    const Case cases[] = {
        {0x3f800000, 0x00000000, 0},             // 1
        {0x40000000, 0x3f317218, 0},             // 2
        {0x00000000, 0xff800000, zeroFirst},     // +0
        {0x80000000, 0xffc00000, negativeFirst}, // -0
        {0xff800000, 0xffc00000, negativeFirst}, // -inf
        {0xffc00000, 0xffc00000, negativeFirst},
        {0x7f800000, 0x42b17218, 0}, // +inf and the largest float: 128 ln 2
        {0x7f7fffff, 0x42b17218, 0},
        {0x7fc12345, 0x7fc12345, 0}, // a quiet NaN comes back
        {0x7f800001, 0x42b17218, 0}, // a signalling one takes the formula
        {0x00000001, 0xc2b00f34, 0}, // the smallest denormal
        {0x3fb504f2, 0x3eb17214, 0}, // either side of the mantissa's threshold
        {0x3fb504f3, 0x3eb17217, 0},
    };
    for (const Case& c : cases)
    {
        int status = -1;
        const std::vector<float> y = run({std::bit_cast<float>(c.input)}, 0, 0, status);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(y[0]), c.result) << std::hex << c.input;
        EXPECT_EQ(status, c.status) << std::hex << c.input;
    }
    // 574 shares its division with 1 four places on in a block, and has one of its own elsewhere.
    std::vector<float> x(32, 3.0f);
    x[0] = 574;
    x[4] = 1;
    int status = -1;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(run(x, 0, 0, status)[0]), 0x40cb48beu);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(run(x, 4, 8, status)[0]), 0x40cb48bdu);
    x.pop_back();
    EXPECT_EQ(std::bit_cast<std::uint32_t>(run(x, 0, 0, status)[0]), 0x40cb48bdu);
}

// Positive floats spread over the whole range, and every float next to 1 where the results are
// smallest, through both paths; every positive float with MELVORA_VARIANTS_EXHAUSTIVE.
TEST_P(LnFloatKernel, WithinTheBoundOnBothPaths)
{
    const std::uint32_t stride = exhaustive() ? 1 : 8191;
    std::vector<std::uint32_t> bits;
    for (std::uint32_t b = 1; b < 0x7f800000; b += stride)
        bits.push_back(b);
    for (std::uint32_t b = 0x3f7f0000; b < 0x3f810000 && !exhaustive(); b += 3)
        bits.push_back(b);
    constexpr std::size_t chunk = 1 << 16;
    std::vector<float> x;
    for (std::size_t start = 0; start < bits.size(); start += chunk)
    {
        x.clear();
        for (std::size_t i = start; i < std::min(bits.size(), start + chunk); ++i)
            x.push_back(std::bit_cast<float>(bits[i]));
        for (const std::size_t srcOffset : {0u, 4u}) // blocks, then four at a time
        {
            int status = -1;
            const std::vector<float> y = run(x, srcOffset, 0, status);
            ASSERT_EQ(status, 0);
            for (std::size_t i = 0; i < x.size(); ++i)
                ASSERT_TRUE(close(x, y, i)) << (srcOffset == 0 ? "block" : "four-wide") << " path";
        }
    }
}

TEST_P(LnFloatKernel, EveryLengthAndAlignment)
{
    const std::vector<float> values = mixedFloats(longestLength(), 91);
    forEachLnLayout(sizeof(float),
                    [&](std::size_t n, std::size_t srcOffset, std::size_t dstOffset)
                    {
                        const std::vector<float> x(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
                        int expected = 0;
                        for (const float v : x)
                            expected = expected != 0 ? expected : codeOf(v);
                        int status = -1;
                        const std::vector<float> y = run(x, srcOffset, dstOffset, status);
                        ASSERT_EQ(status, expected)
                            << n << " elements, source at " << srcOffset << ", destination at " << dstOffset;
                        for (std::size_t i = 0; i < n; ++i)
                            ASSERT_TRUE(close(x, y, i)) << "element " << i << " of " << n << ", source at " << srcOffset
                                                        << ", destination at " << dstOffset;
                    });
}

// The first invalid input names the status in the head, in every lane of the blocks and in the
// tail, whatever follows it, and every element still gets its result.
TEST_P(LnFloatKernel, StatusNamesTheFirstInvalidInput)
{
    constexpr std::size_t n = 45; // at 8 bytes past 16: a head of 2, five blocks, a tail of 3
    for (const std::size_t srcOffset : {8u, 12u})
        for (std::size_t first = 0; first < n; ++first)
            for (const bool zeroLeads : {true, false})
            {
                std::vector<float> x(n);
                for (std::size_t i = 0; i < n; ++i)
                    x[i] = 1.5f + static_cast<float>(i);
                x[first] = zeroLeads ? 0.0f : -2.0f;
                for (std::size_t later = first + 1; later < n; later += 3)
                    x[later] = zeroLeads ? -0.0f : 0.0f;
                int status = -1;
                const std::vector<float> y = run(x, srcOffset, 8, status);
                ASSERT_EQ(status, zeroLeads ? zeroFirst : negativeFirst)
                    << "first at " << first << ", source at " << srcOffset;
                for (std::size_t i = 0; i < n; ++i)
                    ASSERT_TRUE(close(x, y, i)) << "element " << i << ", first at " << first;
            }
    const float zeroThenNegative[] = {5, 0, -3}, negativeThenZero[] = {5, -3, 0}, positive[] = {5, 3, 0.25f};
    float y[3];
    alignas(16) unsigned char work[32];
    EXPECT_EQ(kernel()(zeroThenNegative, y, 3, work), zeroFirst);
    EXPECT_EQ(kernel()(negativeThenZero, y, 3, work), negativeFirst);
    EXPECT_EQ(kernel()(positive, y, 3, work), 0);
}

TEST_P(LnFloatKernel, EmptyCallsWriteNothing)
{
    Guarded<float> dst(0);
    Guarded<unsigned char> work = workOf(0);
    const float zero = 0;
    EXPECT_EQ(kernel()(&zero, dst.data(), 0, work.data()), 0);
    EXPECT_EQ(kernel()(&zero, dst.data(), -3, work.data()), 0);
    EXPECT_TRUE(dst.guardsIntact());
    EXPECT_TRUE(work.guardsIntact());
}

// The caller's mode comes back as it was, and flushing or treating denormals as zero changes no
// result: inputs are reduced on their bits, and no intermediate is a denormal.
TEST_P(LnFloatKernel, KeepTheControlWordAndIgnoreFlushing)
{
    std::vector<float> x = mixedFloats(77, 92);
    x[40] = std::bit_cast<float>(0x00000001u);
    x[41] = std::bit_cast<float>(0x007fffffu);
    int status = 0;
    const std::vector<float> plain = run(x, 0, 0, status);
    std::vector<float> y(x.size());
    alignas(16) unsigned char work[4 * 80];
    for (const std::size_t shift : {0u, 1u})
        expectControlWordKept([&] { kernel()(x.data() + shift, y.data() + shift, 76, work); });
    const unsigned flushing =
        (_mm_getcsr() & ~0x3Fu) | _MM_FLUSH_ZERO_ON | (cpuHasDenormalsAreZero() != 0 ? 0x40u : 0u);
    std::vector<float> flushed;
    withControlWord(flushing, [&] { flushed = run(x, 0, 0, status); });
    for (std::size_t i = 0; i < x.size(); ++i)
        EXPECT_TRUE(sameValue(flushed[i], plain[i])) << i;
}

INSTANTIATE_TEST_SUITE_P(Builds, LnFloatKernel, testing::ValuesIn(lnF32Rows), caseName<LnF32Kernel>);

// ---- integer inputs under a scale factor ----

// One integer member behind a uniform call on byte arrays: the source (in place: the destination,
// which then holds the input), n, the scale factor (the multiplier members get 2^-sf as a float)
// and the work buffer. `blocks` says whether a layout lets the block range run, `headOnSource`
// whether the head aligns the source rather than the destination.
struct LnIntegerMember
{
    std::size_t inBytes;
    std::size_t outBytes;
    bool inPlace;
    void (*kernel)();
    int (*call)(void (*kernel)(), const void* src, void* dst, std::int64_t n, std::int32_t sf, void* work);
    bool (*blocks)(std::uintptr_t src, std::uintptr_t dst);
    bool headOnSource;
};

#define LN_INTEGER_ROW(name, build, inBytes, outBytes, inPlace, In, Out, invocation, blocks, headOnSource)             \
    KernelCase<LnIntegerMember>                                                                                        \
    {                                                                                                                  \
#name, build,                                                                                                  \
        {                                                                                                              \
            inBytes, outBytes, inPlace, reinterpret_cast<void (*)()>(VARIANT_IN(name, build)),                         \
                [](void (*k)(), const void* source, void* destination, std::int64_t n, std::int32_t sf, void* work)    \
            {                                                                                                          \
                [[maybe_unused]] const auto* src = static_cast<const In*>(source);                                     \
                [[maybe_unused]] auto* dst = static_cast<Out*>(destination);                                           \
                [[maybe_unused]] const float multiplier = std::ldexp(1.0f, -sf);                                       \
                [[maybe_unused]] const std::int32_t scale = sf;                                                        \
                return reinterpret_cast<decltype(VARIANT_CASES(name).front().kernel)>(k) invocation;                   \
            },                                                                                                         \
                [](std::uintptr_t src, [[maybe_unused]] std::uintptr_t dst) { return blocks; }, headOnSource           \
        }                                                                                                              \
    }

#define LN_INTEGER_ROWS(build)                                                                                         \
    LN_INTEGER_ROW(lnKernel_I32_Scaled, build, 4, 4, false, std::int32_t, std::int32_t,                                \
                   (src, dst, n, &multiplier, work), src % 16 == dst % 16 && dst % 4 == 0, false),                     \
        LN_INTEGER_ROW(lnKernel_I32_ScaledInPlace, build, 4, 4, true, std::int32_t, std::int32_t,                      \
                       (dst, n, &multiplier, work), src % 4 == 0, false),                                              \
        LN_INTEGER_ROW(lnKernel_I32toI16_Scaled, build, 4, 2, false, std::int32_t, std::int16_t,                       \
                       (src, dst, n, scale, work), src % 4 == 0, true),                                                \
        LN_INTEGER_ROW(lnKernel_I16_Scaled, build, 2, 2, false, std::int16_t, std::int16_t,                            \
                       (src, dst, n, scale, work), src % 2 == 0 && dst % 2 == 0 && src % 16 == dst % 16, false),       \
        LN_INTEGER_ROW(lnKernel_I16_ScaledInPlace, build, 2, 2, true, std::int16_t, std::int16_t,                      \
                       (dst, n, scale, work), src % 2 == 0, false)

// Build by build, every member; the members share the builds of the first.
std::vector<KernelCase<LnIntegerMember>> lnIntegerRowsOfEveryBuild()
{
    std::vector<KernelCase<LnIntegerMember>> rows;
    for (const auto& first : VARIANT_CASES(lnKernel_I32_Scaled))
    {
        const Build build = first.build;
        const KernelCase<LnIntegerMember> members[] = {LN_INTEGER_ROWS(build)};
        rows.insert(rows.end(), std::begin(members), std::end(members));
    }
    return rows;
}

const std::vector<KernelCase<LnIntegerMember>> lnIntegerRows = lnIntegerRowsOfEveryBuild();

std::int64_t elementAt(const unsigned char* p, std::size_t bytes)
{
    if (bytes == 2)
    {
        std::int16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void putElement(unsigned char* p, std::size_t bytes, std::int64_t value)
{
    if (bytes == 2)
    {
        const auto v = static_cast<std::int16_t>(value);
        std::memcpy(p, &v, 2);
    }
    else
    {
        const auto v = static_cast<std::int32_t>(value);
        std::memcpy(p, &v, 4);
    }
}

std::int64_t lowestOf(std::size_t bytes)
{
    return bytes == 2 ? INT16_MIN : INT32_MIN;
}

// The integer result for input v at scale factor sf: the output's lowest value for zero and
// negatives; otherwise ln of v as a float (32-bit inputs round), times 2^-sf, rounded to an integer
// (clamped to 2147483520 first, saturated to 16 bits where the output has them). Away from ties the
// rounding is exact; within blockBoundUlps + 1 units of the float value of a tie either neighbour.
testing::AssertionResult lnIntegerClose(std::int64_t v, std::int32_t sf, std::size_t outBytes, std::int64_t got)
{
    if (v <= 0)
    {
        if (got == lowestOf(outBytes))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "ln of " << v << " gave " << got;
    }
    const long double exact = std::log(static_cast<long double>(static_cast<float>(v))) * std::ldexp(1.0L, -sf);
    const long double slack = exact == 0 ? 0 : std::ldexp(blockBoundUlps + 1, std::ilogb(exact) - 23);
    const auto rounded = [&](long double y)
    {
        const long double r = std::nearbyint(std::min(y, 2147483520.0L));
        return outBytes == 2 ? std::min(r, 32767.0L) : r;
    };
    if (got >= rounded(exact - slack) && got <= rounded(exact + slack))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "ln of " << v << " at scale factor " << sf << " gave " << got
                                       << ", expected about " << static_cast<double>(rounded(exact));
}

class LnScaledKernels : public PerKernel<LnIntegerMember>
{
protected:
    const LnIntegerMember& member() const { return GetParam().kernel; }

    // One call on `x` with the arrays at the given offsets and a work buffer of exactly the member's
    // need (the header and 4 bytes, in place 8, per element of the block range); checks the guards.
    std::vector<std::int64_t> run(const std::vector<std::int64_t>& x, std::int32_t sf, std::size_t srcOffset,
                                  std::size_t dstOffset, int& status)
    {
        const LnIntegerMember& m = member();
        const auto n = static_cast<std::int64_t>(x.size());
        Guarded<unsigned char> src(x.size() * m.inBytes, m.inPlace ? dstOffset : srcOffset);
        Guarded<unsigned char> dst(x.size() * m.outBytes, dstOffset);
        Guarded<unsigned char>& input = m.inPlace ? dst : src;
        for (std::size_t i = 0; i < x.size(); ++i)
            putElement(input.data() + i * m.inBytes, m.inBytes, x[i]);
        const auto srcAddress = reinterpret_cast<std::uintptr_t>(input.data());
        const auto dstAddress = reinterpret_cast<std::uintptr_t>(dst.data());
        const BlockRange blocks =
            blockRange(n, m.blocks(srcAddress, dstAddress), m.headOnSource ? input.data() : dst.data(),
                       static_cast<std::int64_t>(m.headOnSource ? m.inBytes : m.outBytes));
        Guarded<unsigned char> work = workOf(32 + (m.inPlace ? 8 : 4) * blocks.length);
        status = m.call(m.kernel, input.data(), dst.data(), n, sf, work.data());
        EXPECT_TRUE(dst.guardsIntact()) << n << " elements";
        EXPECT_TRUE(src.guardsIntact());
        EXPECT_TRUE(work.guardsIntact()) << "work beyond " << 32 + (m.inPlace ? 8 : 4) * blocks.length << " bytes";
        std::vector<std::int64_t> y(x.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            y[i] = elementAt(dst.data() + i * m.outBytes, m.outBytes);
        return y;
    }

    // Integers that fit the member's input.
    std::vector<std::int64_t> mixedInputs(std::size_t n, unsigned seed) const
    {
        std::vector<std::int64_t> v;
        if (member().inBytes == 2)
            for (const std::int16_t x : mixedIntegers<std::int16_t>(n, seed))
                v.push_back(x);
        else
            for (const std::int32_t x : mixedIntegers<std::int32_t>(n, seed))
                v.push_back(x);
        return v;
    }
};

TEST_P(LnScaledKernels, WorkedValues)
{
    struct Case
    {
        std::int64_t input;
        std::int32_t sf;
        std::int64_t result;
        int status;
        bool needs32BitInput;
        std::size_t outBytes;
    };
    const Case cases[] = {
        {2147483647, -27, 2147483520, 0, true, 4}, // about 2.884e9, clamped
        {1, -27, 0, 0, false, 4},
        {0, -27, INT32_MIN, zeroFirst, false, 4},
        {-5, -27, INT32_MIN, negativeFirst, false, 4},
        {32767, -10, 10647, 0, false, 2},
        {1000, 0, 7, 0, false, 2},
        {3, 0, 1, 0, false, 2},
        {2, -16, 32767, 0, false, 2}, // about 4.5e4, saturated
        {0, 0, INT16_MIN, zeroFirst, false, 2},
        {-1, 0, INT16_MIN, negativeFirst, false, 2},
    };
    for (const Case& c : cases)
    {
        if (c.outBytes != member().outBytes || (c.needs32BitInput && member().inBytes != 4))
            continue;
        int status = -1;
        EXPECT_EQ(run({c.input}, c.sf, 0, 0, status)[0], c.result) << c.input << " at scale factor " << c.sf;
        EXPECT_EQ(status, c.status) << c.input;
    }
}

// The header holds S = 2^-sf four times, then S ln2 (as floats multiply) four times, at every call.
TEST_P(LnScaledKernels, WorkHeaderAtEveryCall)
{
    const float ln2 = 0x1.62e43p-1f;
    for (const std::int32_t sf : {-127, -27, 0, 3, 126})
        for (const std::int64_t n : {0, -1, 1})
        {
            alignas(16) float header[8] = {};
            std::int64_t output = 0x5a5a5a5a;
            const std::int32_t input = 7;
            member().call(member().kernel, member().inPlace ? static_cast<const void*>(&output) : &input, &output, n,
                          sf, header);
            const float s = std::ldexp(1.0f, -sf);
            for (int lane = 0; lane < 4; ++lane)
            {
                EXPECT_TRUE(sameValue(header[lane], s)) << sf << ", n " << n;
                EXPECT_TRUE(sameValue(header[4 + lane], s * ln2)) << sf << ", n " << n;
            }
            if (n < 1)
            {
                EXPECT_EQ(output, 0x5a5a5a5a) << "n " << n;
            }
        }
}

TEST_P(LnScaledKernels, EveryLengthAndAlignment)
{
    const std::vector<std::int64_t> values = mixedInputs(longestLength(), 93);
    forEachLnLayout(member().inBytes == 2 || member().outBytes == 2 ? 2 : 4,
                    [&](std::size_t n, std::size_t srcOffset, std::size_t dstOffset)
                    {
                        const std::int32_t sf = n % 2 == 0 ? 0 : member().outBytes == 2 ? -10 : -20;
                        const std::vector<std::int64_t> x(values.begin(),
                                                          values.begin() + static_cast<std::ptrdiff_t>(n));
                        int expected = 0;
                        for (const std::int64_t v : x)
                            expected = expected != 0 ? expected : v == 0 ? zeroFirst : v < 0 ? negativeFirst : 0;
                        int status = -1;
                        const std::vector<std::int64_t> y = run(x, sf, srcOffset, dstOffset, status);
                        ASSERT_EQ(status, expected)
                            << n << " elements, source at " << srcOffset << ", destination at " << dstOffset;
                        for (std::size_t i = 0; i < n; ++i)
                            ASSERT_TRUE(lnIntegerClose(x[i], sf, member().outBytes, y[i]))
                                << "element " << i << " of " << n << ", source at " << srcOffset << ", destination at "
                                << dstOffset;
                    });
}

// Every 16-bit input at a few scale factors for the members with 16-bit inputs or results, and a
// spread of inputs at every scale factor of the valid range for all (every 16-bit input at every
// one with MELVORA_VARIANTS_EXHAUSTIVE).
TEST_P(LnScaledKernels, Every16BitInput)
{
    std::vector<std::int64_t> all;
    for (std::int64_t v = INT16_MIN; v <= INT16_MAX; ++v)
        all.push_back(v);
    std::vector<std::int64_t> spread = {0, -1, INT16_MIN, 1, 2, 3, 1000, INT16_MAX};
    for (std::int64_t v = 4; v < INT16_MAX; v = v * 5 / 4 + 1)
        spread.push_back(v);
    for (std::int32_t sf = -127; sf <= 126; ++sf)
    {
        const bool sixteenBits = member().inBytes == 2 || member().outBytes == 2;
        const bool sweep = exhaustive() || (sixteenBits && (sf == 0 || sf == -11 || sf == 3));
        const std::vector<std::int64_t>& x = sweep ? all : spread;
        int status = -1;
        const std::vector<std::int64_t> y = run(x, sf, 0, 0, status);
        ASSERT_EQ(status, x.front() == 0 ? zeroFirst : negativeFirst);
        for (std::size_t i = 0; i < x.size(); ++i)
            ASSERT_TRUE(lnIntegerClose(x[i], sf, member().outBytes, y[i]));
    }
}

TEST_P(LnScaledKernels, StatusNamesTheFirstInvalidInput)
{
    // 45 elements with a head of 2 (32-bit) or 5 (16-bit) before the blocks and a short tail.
    constexpr std::size_t n = 45;
    const std::size_t srcOffset = member().inBytes == 2 ? 6 : 8;
    const std::size_t dstOffset = member().outBytes == 2 ? 6 : 8;
    for (std::size_t first = 0; first < n; ++first)
        for (const bool zeroLeads : {true, false})
        {
            std::vector<std::int64_t> x(n);
            for (std::size_t i = 0; i < n; ++i)
                x[i] = static_cast<std::int64_t>(3 * i + 2);
            x[first] = zeroLeads ? 0 : -7;
            for (std::size_t later = first + 1; later < n; later += 3)
                x[later] = zeroLeads ? -1 : 0;
            int status = -1;
            const std::vector<std::int64_t> y = run(x, -8, srcOffset, dstOffset, status);
            ASSERT_EQ(status, zeroLeads ? zeroFirst : negativeFirst) << "first at " << first;
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_TRUE(lnIntegerClose(x[i], -8, member().outBytes, y[i]))
                    << "element " << i << ", first at " << first;
        }
    for (const auto& [x, expected] : {std::pair{std::vector<std::int64_t>{5, 0, -3}, zeroFirst},
                                      std::pair{std::vector<std::int64_t>{5, -3, 0}, negativeFirst},
                                      std::pair{std::vector<std::int64_t>{5, 3, 1}, 0}})
    {
        int status = -1;
        run(x, 0, 0, 0, status);
        EXPECT_EQ(status, expected);
    }
}

TEST_P(LnScaledKernels, KeepTheControlWord)
{
    const std::vector<std::int64_t> x = mixedInputs(77, 94);
    int status = 0;
    expectControlWordKept(
        [&]
        {
            run(x, -5, 0, 0, status);
            run(x, -5, 4, 2, status);
        });
}

INSTANTIATE_TEST_SUITE_P(Builds, LnScaledKernels, testing::ValuesIn(lnIntegerRows), indexedCaseName<LnIntegerMember>);

// ---- the scale factor as a float ----

using ScaleFactorToF32 = void (*)(std::int32_t, float*);

const std::vector<KernelCase<ScaleFactorToF32>> scaleFactorRows = VARIANT_CASES(scaleFactorToF32);

class LnScaleFactor : public PerKernel<ScaleFactorToF32>
{
};

TEST_P(LnScaleFactor, PowersOfTwoOverTheValidRange)
{
    for (std::int32_t sf = -127; sf <= 126; ++sf)
    {
        float s = -1;
        kernel()(sf, &s);
        EXPECT_EQ(s, std::ldexp(1.0f, -sf)) << sf;
    }
    const std::pair<std::int32_t, float> worked[] = {{0, 1.0f}, {3, 0.125f}, {-10, 1024.0f}, {126, 0x1p-126f}};
    for (const auto& [sf, expected] : worked)
    {
        float s = -1;
        kernel()(sf, &s);
        EXPECT_EQ(s, expected) << sf;
    }
    float s = -1;
    kernel()(127, &s);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(s), 0u);
}

INSTANTIATE_TEST_SUITE_P(Builds, LnScaleFactor, testing::ValuesIn(scaleFactorRows), caseName<ScaleFactorToF32>);
} // namespace ln_f32_test
