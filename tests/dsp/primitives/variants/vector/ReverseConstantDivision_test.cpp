// A constant divided by every element, floats and unsigned 16-bit integers, SSE4.1 and SSE3 builds.
// Floats: every length and placement (byte addresses off the float grid too) against a model of
// the grouping, under every caller's MXCSR mode. 16-bit: the elements divided alone against exact
// integer rounding in the caller's mode, the blocks against the stated estimate and within an exact
// half of the exact quotient, over every element for a set of constants (every constant with
// MELVORA_VARIANTS_EXHAUSTIVE=1).

#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/DivisionKernelLists.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace reverse_constant_division_test
{
using namespace vectorVariantHarness;

struct ReverseDivisionKernels
{
    std::int32_t (*f32)(const float*, const float*, float*, std::int32_t);
    std::int32_t (*u16)(const std::uint16_t*, std::uint16_t, std::uint16_t*, std::int32_t);
};

std::vector<KernelCase<ReverseDivisionKernels>> reverseDivisionRows()
{
    return bundleCases<ReverseDivisionKernels>("reverseDivision", VARIANT_CASES(divRevConstKernel_F32),
                                               [](Build build) {
                                                   return ReverseDivisionKernels{
                                                       VARIANT_IN(divRevConstKernel_F32, build),
                                                       VARIANT_IN(divRevConstKernel_U16, build)};
                                               });
}

class ReverseConstantDivision : public PerKernel<ReverseDivisionKernels>
{
};

constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr std::uint32_t defaultNan = 0x7FC00000u;

std::uintptr_t address(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

float estimate(float x)
{
    return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x)));
}

// ---- F32 ----

float lanewiseQuotient(float c, float x)
{
    if (x == 0.0f)
        return c > 0.0f ? infinity : c < 0.0f ? -infinity : std::bit_cast<float>(defaultNan);
    if (std::isnan(x))
        return std::bit_cast<float>(defaultNan);
    return c / x;
}

float estimatedQuotient(float c, float x)
{
    const float r = estimate(x);
    const float e = 1.0f - x * r;
    const float q0 = c * r;
    return q0 + (e * q0 + q0) * e;
}

struct ExpectedF32
{
    std::vector<float> values;
    std::int32_t indication = 0;
};

// The groups the kernel forms for these addresses; a group holding a zero divisor divides lane by
// lane, the others take the estimate.
ExpectedF32 modelF32(const std::vector<float>& x, float c, std::uintptr_t srcAddress, std::uintptr_t dstAddress)
{
    const auto n = static_cast<std::int64_t>(x.size());
    ExpectedF32 e;
    e.values.resize(x.size());
    std::int64_t i = 0;
    const auto group = [&](std::int64_t size)
    {
        bool zero = false;
        for (std::int64_t k = i; k < i + size; ++k)
            zero = zero || x[static_cast<std::size_t>(k)] == 0.0f;
        for (std::int64_t k = i; k < i + size; ++k)
        {
            const float divisor = x[static_cast<std::size_t>(k)];
            e.values[static_cast<std::size_t>(k)] = zero ? lanewiseQuotient(c, divisor) : estimatedQuotient(c, divisor);
        }
        if (zero)
            e.indication = 1;
        i += size;
    };
    const auto dstAt = [&] { return dstAddress + 4 * static_cast<std::uintptr_t>(i); };
    if (((srcAddress | dstAddress) & 3u) != 0)
        while (n - i >= 4)
            group(4);
    else
    {
        if ((dstAt() & 4u) != 0)
            group(1);
        if ((dstAt() & 8u) != 0 && n - i >= 1)
            group(n - i >= 2 ? 2 : 1);
        while (n - i >= 4)
            group(4);
    }
    if (n - i >= 2)
        group(2);
    if (n - i >= 1)
        group(1);
    return e;
}

// Floats at any byte offset, read and written through memcpy only.
std::vector<float> readFloats(const Guarded<float>& g)
{
    std::vector<float> v(g.count());
    std::memcpy(v.data(), static_cast<const void*>(g.data()), sizeof(float) * v.size());
    return v;
}

// Every source and destination offset within 16 bytes on the float grid, and 2 bytes off it.
const std::size_t floatOffsets[] = {0, 4, 8, 12, 2};

void checkF32(const ReverseDivisionKernels& k, const std::vector<float>& all, const std::vector<float>& constants,
              const std::vector<std::size_t>& counts)
{
    for (const std::size_t n : counts)
        for (const std::size_t srcOffset : floatOffsets)
            for (const std::size_t dstOffset : floatOffsets)
                for (const float c : constants)
                {
                    const std::vector<float> x(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
                    Guarded<float> src(n, srcOffset), dst(n, dstOffset);
                    src.fill(x);
                    const std::int32_t indication = k.f32(src.data(), &c, dst.data(), static_cast<std::int32_t>(n));
                    const ExpectedF32 expected = modelF32(x, c, address(src.data()), address(dst.data()));
                    const std::vector<float> got = readFloats(dst);
                    for (std::size_t i = 0; i < n; ++i)
                        ASSERT_TRUE(sameValue(got[i], expected.values[i]))
                            << c << " / " << x[i] << ", element " << i << " of " << n << ", source " << srcOffset
                            << ", destination " << dstOffset;
                    ASSERT_EQ(indication, expected.indication)
                        << n << ", source " << srcOffset << ", destination " << dstOffset;
                    ASSERT_TRUE(dst.guardsIntact()) << n << " at " << dstOffset;
                }
}

TEST_P(ReverseConstantDivision, F32MatchesTheModelAtEveryLengthAndPlacement)
{
    const std::vector<float> constants = {1.0f, 0.0f, std::bit_cast<float>(0x7FC00001u), -1e30f};
    for (const unsigned oneIn : {40u, 4u})
        checkF32(kernel(), mostlyNormal<float>(longestLength(), 61 + oneIn, oneIn, 60), constants, lengths());
}

TEST_P(ReverseConstantDivision, F32FollowsTheCallersModeAndKeepsIt)
{
    std::vector<std::size_t> counts;
    for (std::size_t n = 1; n <= 24; ++n)
        counts.push_back(n);
    counts.push_back(67);
    const std::vector<float> x = mostlyNormal<float>(67, 62, 6, 60);
    const primitiveHarness::ScopedMxcsr restore;
    for (const unsigned word : callerControlWords())
    {
        _mm_setcsr(word);
        checkF32(kernel(), x, {0.75f, -1e-30f}, counts);
        ASSERT_EQ(_mm_getcsr() & ~0x3Fu, word) << std::hex << "MXCSR set to " << word;
        if (HasFatalFailure())
            return;
    }
}

// The estimate with its refinement stays within a few units in the last place of the exact
// quotient, whichever processor made the estimate (relative error up to 1.5 * 2^-12).
TEST_P(ReverseConstantDivision, F32EstimateStaysCloseToExact)
{
    const std::vector<float> x = mostlyNormal<float>(4096, 63, 1u << 30, 60);
    const float c = 0.7f;
    std::vector<float> q(x.size());
    ASSERT_EQ(kernel().f32(x.data(), &c, q.data(), static_cast<std::int32_t>(x.size())), 0);
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_LE(ulpDistance(q[i], static_cast<float>(static_cast<double>(c) / x[i])), 3.0) << x[i];
}

TEST_P(ReverseConstantDivision, F32WorkedValues)
{
    Guarded<float> x(4), q(4);
    x.fill({2.0f, 0.0f, 4.0f, -0.0f});
    const float one = 1.0f;
    EXPECT_EQ(kernel().f32(x.data(), &one, q.data(), 4), 1);
    EXPECT_EQ(q.values(), (std::vector<float>{0.5f, infinity, 0.25f, infinity}));

    const float minusThree = -3.0f, zero = 0.0f;
    x.fill({0.0f, 0.0f, 0.0f, 0.0f});
    kernel().f32(x.data(), &minusThree, q.data(), 1);
    EXPECT_EQ(q[0], -infinity);
    EXPECT_EQ(kernel().f32(x.data(), &zero, q.data(), 1), 1);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(q[0]), defaultNan);

    // Two bytes off the float grid: without a zero the same values as an aligned call; a zero
    // makes the rest of its group of four (counted from element 0) exact quotients.
    const std::size_t n = 11;
    std::vector<float> values(n);
    for (std::size_t i = 0; i < n; ++i)
        values[i] = 3.0f + 2.0f * static_cast<float>(i);
    Guarded<float> aligned(n), alignedOut(n), shifted(n, 2), shiftedOut(n, 2);
    aligned.fill(values);
    shifted.fill(values);
    const float c = 10.0f;
    kernel().f32(aligned.data(), &c, alignedOut.data(), static_cast<std::int32_t>(n));
    EXPECT_EQ(kernel().f32(shifted.data(), &c, shiftedOut.data(), static_cast<std::int32_t>(n)), 0);
    EXPECT_EQ(readFloats(shiftedOut), alignedOut.values());
    values[5] = 0.0f;
    shifted.fill(values);
    EXPECT_EQ(kernel().f32(shifted.data(), &c, shiftedOut.data(), static_cast<std::int32_t>(n)), 1);
    const std::vector<float> got = readFloats(shiftedOut);
    for (const std::size_t i : {4u, 6u, 7u})
        EXPECT_EQ(got[i], c / values[i]) << i;
    EXPECT_EQ(got[5], infinity);
}

// A zero at each position of each path (head, blocks, short groups, off-grid groups): reported,
// and its result written.
TEST_P(ReverseConstantDivision, F32ZeroDivisorAtEveryPositionAndPath)
{
    const std::size_t n = 21;
    const float c = -2.0f;
    for (const std::size_t offset : floatOffsets)
        for (std::size_t zeroAt = 0; zeroAt < n; ++zeroAt)
        {
            std::vector<float> values(n, 1.25f);
            values[zeroAt] = 0.0f;
            Guarded<float> x(n, offset), q(n, offset);
            x.fill(values);
            ASSERT_EQ(kernel().f32(x.data(), &c, q.data(), static_cast<std::int32_t>(n)), 1)
                << zeroAt << " at " << offset;
            const std::vector<float> got = readFloats(q);
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_LE(ulpDistance(got[i], i == zeroAt ? -infinity : -1.6f), 3.0) << i << " at " << offset;
        }
}

// ---- U16 ----

enum class Rounding
{
    nearest,
    down,
    up,
    towardZero,
};

Rounding currentRounding()
{
    switch (_mm_getcsr() & _MM_ROUND_MASK)
    {
    case _MM_ROUND_DOWN:
        return Rounding::down;
    case _MM_ROUND_UP:
        return Rounding::up;
    case _MM_ROUND_TOWARD_ZERO:
        return Rounding::towardZero;
    default:
        return Rounding::nearest;
    }
}

// c / x rounded exactly, in integers.
std::uint16_t exactQuotient(std::uint32_t c, std::uint32_t x, Rounding mode)
{
    if (x == 0)
        return 65535;
    const std::uint32_t q = c / x, rest = c % x;
    switch (mode)
    {
    case Rounding::nearest:
        return static_cast<std::uint16_t>(q + (2 * rest > x || (2 * rest == x && q % 2 == 1) ? 1 : 0));
    case Rounding::up:
        return static_cast<std::uint16_t>(q + (rest != 0 ? 1 : 0));
    default:
        return static_cast<std::uint16_t>(q);
    }
}

// The block method in scalar float steps with the processor's estimate, converted in the
// caller's mode and held at 65535.
std::uint16_t blockQuotient(std::uint16_t c, std::uint16_t x)
{
    if (x == 0)
        return 65535;
    const float xf = x, cf = c;
    const float r = estimate(xf);
    const float e = 1.0f - xf * r;
    const float q0 = cf * r;
    const float q1 = q0 + e * q0;
    const int q = _mm_cvtss_si32(_mm_set_ss(q1 + (e * e) * q1));
    return static_cast<std::uint16_t>(std::clamp(q, 0, 65535));
}

const std::vector<std::uint16_t>& everyElement()
{
    static const std::vector<std::uint16_t> all = []
    {
        std::vector<std::uint16_t> v(65536);
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = static_cast<std::uint16_t>(i);
        return v;
    }();
    return all;
}

// Every element divided into c, once through blocks (an aligned destination: all but the last
// few in blocks of 8) and once alone (calls of 7 from an aligned destination), in the caller's mode.
void checkEveryElement(const ReverseDivisionKernels& k, std::uint16_t c)
{
    const std::vector<std::uint16_t>& x = everyElement();
    const Rounding mode = currentRounding();
    Guarded<std::uint16_t> blocks(x.size());
    EXPECT_NE(k.u16(x.data(), c, blocks.data(), static_cast<std::int32_t>(x.size())), 0);
    const std::size_t blockEnd = x.size() / 8 * 8;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const std::uint16_t exact = exactQuotient(c, x[i], mode);
        if (i >= blockEnd)
        {
            ASSERT_EQ(blocks[i], exact) << c << " / " << x[i];
            continue;
        }
        ASSERT_EQ(blocks[i], blockQuotient(c, x[i])) << c << " / " << x[i];
        // Only an exact half may round either way in a block.
        if (mode == Rounding::nearest && blocks[i] != exact)
        {
            ASSERT_TRUE(2 * (c % x[i]) == x[i] && (blocks[i] == exact - 1 || blocks[i] == exact + 1))
                << c << " / " << x[i];
        }
    }
    Guarded<std::uint16_t> alone(7);
    for (std::size_t i = 0; i < x.size(); i += 7)
    {
        const auto count = static_cast<std::int32_t>(std::min<std::size_t>(7, x.size() - i));
        k.u16(x.data() + i, c, alone.data(), count);
        for (std::int32_t j = 0; j < count; ++j)
            ASSERT_EQ(alone[static_cast<std::size_t>(j)], exactQuotient(c, x[i + static_cast<std::size_t>(j)], mode))
                << c << " / " << x[i + j];
    }
    ASSERT_TRUE(blocks.guardsIntact() && alone.guardsIntact());
}

bool exhaustive()
{
    const char* flag = std::getenv("MELVORA_VARIANTS_EXHAUSTIVE");
    return flag != nullptr && std::string(flag) == "1";
}

TEST_P(ReverseConstantDivision, U16EveryElementForEdgeAndSampledConstants)
{
    std::vector<std::uint16_t> constants = {0, 1, 2, 3, 1000, 32767, 32768, 65534, 65535};
    std::mt19937 engine(64);
    for (int i = 0; i < 8; ++i)
        constants.push_back(static_cast<std::uint16_t>(engine()));
    if (exhaustive())
    {
        constants.clear();
        for (std::uint32_t c = 0; c <= 65535; ++c)
            constants.push_back(static_cast<std::uint16_t>(c));
    }
    for (const std::uint16_t c : constants)
    {
        checkEveryElement(kernel(), c);
        if (HasFatalFailure())
            return;
    }
}

// Under flush-to-zero, denormals-are-zero and the directed modes the elements alone round as the
// caller asked and the blocks follow the estimate; the control word comes back as set.
TEST_P(ReverseConstantDivision, U16FollowsTheCallersModeAndKeepsIt)
{
    const primitiveHarness::ScopedMxcsr restore;
    for (const unsigned word : callerControlWords())
    {
        _mm_setcsr(word);
        for (const std::uint16_t c : {std::uint16_t{65535}, std::uint16_t{1000}})
            checkEveryElement(kernel(), c);
        ASSERT_EQ(_mm_getcsr() & ~0x3Fu, word) << std::hex << "MXCSR set to " << word;
        if (HasFatalFailure())
            return;
    }
}

TEST_P(ReverseConstantDivision, U16WorkedValues)
{
    Guarded<std::uint16_t> x(3), q(3);
    x.fill({0, 3, 7});
    EXPECT_NE(kernel().u16(x.data(), 1000, q.data(), 3), 0);
    EXPECT_EQ(q.values(), (std::vector<std::uint16_t>{65535, 333, 143}));

    // 65535 / 1 stays 65535 in a block (no cut at 32767); 65535 / 2 is 32768 alone.
    std::vector<std::uint16_t> ones(16, 1);
    ones[9] = 2;
    Guarded<std::uint16_t> src(16), dst(16);
    src.fill(ones);
    EXPECT_EQ(kernel().u16(src.data(), 65535, dst.data(), 16), 0);
    EXPECT_EQ(dst[0], 65535);
    EXPECT_TRUE(dst[9] == 32767 || dst[9] == 32768);
    EXPECT_EQ(kernel().u16(src.data() + 9, 65535, dst.data(), 1), 0);
    EXPECT_EQ(dst[0], 32768);

    // c = 0: zero for every nonzero element, 65535 for a zero one.
    src[3] = 0;
    EXPECT_NE(kernel().u16(src.data(), 0, dst.data(), 16), 0);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(dst[i], i == 3 ? 65535 : 0) << i;
}

// A zero at each position of the head (destination 2 to 14 bytes past 16), the blocks (from a
// source at another alignment) and the tail: reported, 65535 written there, the others divided.
TEST_P(ReverseConstantDivision, U16ZeroElementAtEveryPositionAndPath)
{
    const std::size_t n = 29;
    for (std::size_t offset = 0; offset < 16; offset += 2)
        for (std::size_t zeroAt = 0; zeroAt < n; ++zeroAt)
        {
            std::vector<std::uint16_t> values(n, 7);
            values[zeroAt] = 0;
            Guarded<std::uint16_t> x(n, (offset + 6) % 16), q(n, offset);
            x.fill(values);
            ASSERT_NE(kernel().u16(x.data(), 700, q.data(), static_cast<std::int32_t>(n)), 0)
                << zeroAt << " at " << offset;
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ(q[i], i == zeroAt ? 65535 : 100) << i << " at " << offset;
        }
}

INSTANTIATE_TEST_SUITE_P(Builds, ReverseConstantDivision, testing::ValuesIn(reverseDivisionRows()),
                         caseName<ReverseDivisionKernels>);
} // namespace reverse_constant_division_test
