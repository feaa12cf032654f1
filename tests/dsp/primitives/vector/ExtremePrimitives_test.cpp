// The maximum and minimum (with and without the index) and the element-wise maximum of every build
// against scalar references.

#include "PrimitiveHarness.h"
#include "dsp/vector/platform/Status.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace
{
using namespace primitiveHarness;

// Holds an extreme and its position; firstExtreme builds the expected one, and the WorkedExamples
// lambdas start it at index -1 so that an unwritten result cannot look valid.
struct Extreme
{
    float value;
    int index;
};

// The first occurrence of the extreme, by strict comparison from element 0.
template <typename Beats>
Extreme firstExtreme(const std::vector<float>& v, Beats beats)
{
    // Starting from element 0 and replacing only on a strict win means ties never move the result,
    // so the first occurrence is kept; v must not be empty. For {1, 5, 5, 2} with a > b, element 1
    // replaces element 0 and nothing replaces element 1, which gives {5, 1}.
    Extreme e{v[0], 0};
    for (std::size_t i = 1; i < v.size(); ++i)
        if (beats(v[i], e.value))
            e = {v[i], static_cast<int>(i)};
    return e;
}

// Few distinct values, so that the extreme usually occurs more than once, with infinities among them.
std::vector<float> valuesWithTies(std::size_t n, unsigned seed)
{
    std::mt19937 engine(seed);
    std::vector<float> v(n);
    for (float& f : v)
    {
        // Of the 64 picks, pick 0 gives +inf and pick 1 gives -inf; the rest give one of 41
        // multiples of 0.75, from -15 to 15, so repeated extremes are common.
        const unsigned pick = engine() % 64;
        f = pick == 0 ? inf : pick == 1 ? -inf : static_cast<float>(static_cast<int>(engine() % 41) - 20) * 0.75f;
    }
    return v;
}

std::vector<std::size_t> extremeLengths()
{
    std::vector<std::size_t> lengths = tableOfLengths();
    // Lengths on either side of 2048 and past 4096, added to the table's lengths.
    for (const std::size_t n : {2047, 2048, 2049, 4113, 5000})
        lengths.push_back(n);
    return lengths;
}

using IndexEntry = int (*)(const float*, int, float*, int*);
using PlainEntry = int (*)(const float*, int, float*);

// The entries are pointers to members, so one test body serves both max and min. beats is the
// strict comparison the reference uses, and d.beats(1, 0) is true only for max, which is how tests
// pick fill values per direction.
struct Direction
{
    const char* name;
    IndexEntry PrimitiveBuild::*withIndex;
    PlainEntry PrimitiveBuild::*plain;
    bool (*beats)(float, float);
};

const Direction directions[] = {
    {"max", &PrimitiveBuild::maxIndex, &PrimitiveBuild::max, [](float a, float b) { return a > b; }},
    {"min", &PrimitiveBuild::minIndex, &PrimitiveBuild::min, [](float a, float b) { return a < b; }},
};

class Extremes : public PerBuild
{
protected:
    // Both entries of a direction on v at one offset: the first extreme, bit for bit.
    void expectFirstExtreme(const Direction& d, const std::vector<float>& v, std::size_t offset)
    {
        const Extreme expected = firstExtreme(v, d.beats);
        const TightFloats array(v, offset);
        const int n = static_cast<int>(v.size());
        float value = 0.0f;
        // Index -1 can never equal an expected index, so a call that leaves it unwritten fails.
        int index = -1;
        ASSERT_EQ((build().*d.withIndex)(array.data(), n, &value, &index), primStatus::ok);
        ASSERT_EQ(index, expected.index) << d.name << " " << expected.value;
        ASSERT_EQ(bits(value), bits(expected.value)) << d.name << " at " << index;
        // Reset so a value left over from the indexed call cannot pass for the plain entry's
        // result.
        value = 0.0f;
        ASSERT_EQ((build().*d.plain)(array.data(), n, &value), primStatus::ok);
        ASSERT_EQ(bits(value), bits(expected.value)) << d.name << " alone";
    }
};

TEST_P(Extremes, FirstExtremeAtEveryLengthAndLayout)
{
    // The seed advances on every call, so each length, offset and direction gets different data.
    unsigned seed = 1;
    for (const std::size_t n : extremeLengths())
        for (const std::size_t offset : {0, 4, 8, 12, 20, 28, 1})
            for (const Direction& d : directions)
            {
                SCOPED_TRACE(testing::Message() << "n " << n << ", offset " << offset);
                expectFirstExtreme(d, valuesWithTies(n, seed++), offset);
                // A fatal assertion inside the helper returns only from the helper, so this check
                // is what stops the loops after the first failure.
                if (HasFatalFailure())
                    return;
            }
}

// The extreme alone in the last element, or only in a vector tail, or at the start of a later block.
TEST_P(Extremes, ExtremeInEveryPosition)
{
    // Every position within 40 of either end is tried, and every 97th one in between.
    for (const std::size_t n : {33, 34, 47, 2048 + 16, 5000})
        for (std::size_t at = 0; at < n; at += (at < 40 || n - at < 40 ? 1 : 97))
            for (const Direction& d : directions)
            {
                SCOPED_TRACE(testing::Message() << "n " << n << ", at " << at);
                // For max the background is -3 with a single 2.5, and for min it is mirrored. For
                // example, with n = 33 and at = 32 the only extreme is the last element.
                std::vector<float> v(n, d.beats(1.0f, 0.0f) ? -3.0f : 3.0f);
                v[at] = d.beats(1.0f, 0.0f) ? 2.5f : -2.5f;
                expectFirstExtreme(d, v, 4);
                if (HasFatalFailure())
                    return;
            }
}

TEST_P(Extremes, WorkedExamples)
{
    const auto maxIndex = [&](const std::vector<float>& v)
    {
        Extreme e{0.0f, -1};
        EXPECT_EQ(build().maxIndex(v.data(), static_cast<int>(v.size()), &e.value, &e.index), primStatus::ok);
        return e;
    };
    const auto minIndex = [&](const std::vector<float>& v)
    {
        Extreme e{0.0f, -1};
        EXPECT_EQ(build().minIndex(v.data(), static_cast<int>(v.size()), &e.value, &e.index), primStatus::ok);
        return e;
    };
    // Each short example also at the end of a longer array of lesser values.
    for (const std::size_t lead : {0, 40, 3000})
    {
        SCOPED_TRACE(lead);
        // The leading zeros are all below the example's values. The first 5 lands at lead + 1, so
        // with lead = 40 the expected index is 41.
        std::vector<float> v(lead, 0.0f);
        v.insert(v.end(), {1.0f, 5.0f, 5.0f, 2.0f});
        EXPECT_EQ(maxIndex(v).value, 5.0f);
        EXPECT_EQ(maxIndex(v).index, static_cast<int>(lead) + 1);
        // The leading 4s are all above the example's values, so the first -1 again lands at lead +
        // 1.
        std::vector<float> w(lead, 4.0f);
        w.insert(w.end(), {3.0f, -1.0f, -1.0f});
        EXPECT_EQ(minIndex(w).value, -1.0f);
        EXPECT_EQ(minIndex(w).index, static_cast<int>(lead) + 1);
    }
    // With all 100 values equal, no element strictly beats element 0, so the index must be 0.
    const std::vector<float> equal(100, 0.625f);
    EXPECT_EQ(maxIndex(equal).index, 0);
    EXPECT_EQ(minIndex(equal).index, 0);

    std::vector<float> twice(5000, 1.0f);
    // The two equal maxima are far apart, and the earlier one, at 10, must win.
    twice[10] = twice[4000] = 9.0f;
    EXPECT_EQ(maxIndex(twice).index, 10);
    std::vector<float> last(5000, 1.0f);
    last[4999] = 9.0f;
    EXPECT_EQ(maxIndex(last).index, 4999);
}

// An array of nothing but the far end of the float line: the result is its own first element, never
// a stand-in value from outside the array.
TEST_P(Extremes, ArraysOfInfinitiesOrTheLargestFloats)
{
    for (const std::size_t n : {1, 5, 16, 33, 34, 100, 2049, 5000})
        for (const Direction& d : directions)
        {
            // For max the array is filled with -inf or -FLT_MAX, the values nothing can fall
            // below. The expected result is therefore element 0, bit for bit.
            const bool isMax = d.beats(1.0f, 0.0f);
            for (const float far : {isMax ? -inf : inf, isMax ? -FLT_MAX : FLT_MAX})
            {
                SCOPED_TRACE(testing::Message() << d.name << " of " << n << " x " << far);
                expectFirstExtreme(d, std::vector<float>(n, far), 4);
            }
        }
}

// NaN results are left open, but the result is an element of the array and its index, and nothing
// outside the array is read.
TEST_P(Extremes, ArraysWithNanGiveOneOfTheirElements)
{
    unsigned seed = 300;
    for (const std::size_t n : {1, 9, 17, 34, 100, 2049, 4113})
        for (const bool allNan : {true, false})
            for (const Direction& d : directions)
            {
                SCOPED_TRACE(testing::Message() << d.name << ", n " << n << (allNan ? ", all NaN" : ""));
                // The all-NaN arrays hold only quiet NaNs with the same bits.
                std::vector<float> v = allNan ? std::vector<float>(n, fromBits(0x7FC00000u)) : mixedValues(n, seed++);
                const TightFloats array(v, 4);
                float value = 0.0f;
                int index = -1;
                ASSERT_EQ((build().*d.withIndex)(array.data(), static_cast<int>(n), &value, &index), primStatus::ok);
                // Only membership is checked: the index lies in [0, n), the value's bits match
                // v[index], and the plain result's bits match some element.
                ASSERT_GE(index, 0);
                ASSERT_LT(index, static_cast<int>(n));
                EXPECT_EQ(bits(value), bits(v[static_cast<std::size_t>(index)]));
                ASSERT_EQ((build().*d.plain)(array.data(), static_cast<int>(n), &value), primStatus::ok);
                bool found = false;
                for (const float f : v)
                    found = found || bits(f) == bits(value);
                EXPECT_TRUE(found) << value;
            }
}

// Pointers first, then the count; a null index output gives the plain extreme and leaves the index
// alone; an error writes nothing.
TEST_P(Extremes, NullIndexAndErrors)
{
    // 7 occurs twice, so max gives 7 and min gives -2.
    const std::vector<float> v = {1.0f, 7.0f, -2.0f, 7.0f};
    for (const Direction& d : directions)
    {
        SCOPED_TRACE(d.name);
        const IndexEntry withIndex = build().*d.withIndex;
        const PlainEntry plain = build().*d.plain;
        float value = 123.0f;
        int index = 55;
        EXPECT_EQ(withIndex(v.data(), 4, &value, nullptr), primStatus::ok);
        EXPECT_EQ(value, d.beats(1.0f, 0.0f) ? 7.0f : -2.0f);

        // Set to 123 again so that any write by the failing calls below shows up in the final
        // checks.
        value = 123.0f;
        EXPECT_EQ(withIndex(v.data(), 4, nullptr, &index), primStatus::nullPointer);
        // A null array with a count of 0 still reports nullPointer, not badSize.
        EXPECT_EQ(withIndex(nullptr, 0, &value, &index), primStatus::nullPointer);
        EXPECT_EQ(withIndex(nullptr, 4, &value, nullptr), primStatus::nullPointer);
        EXPECT_EQ(withIndex(v.data(), 0, &value, &index), primStatus::badSize);
        // The null index output here is allowed, so only the count of -1 makes this call fail.
        EXPECT_EQ(withIndex(v.data(), -1, &value, nullptr), primStatus::badSize);
        EXPECT_EQ(plain(nullptr, 4, &value), primStatus::nullPointer);
        EXPECT_EQ(plain(v.data(), 4, nullptr), primStatus::nullPointer);
        EXPECT_EQ(plain(v.data(), 0, &value), primStatus::badSize);
        EXPECT_EQ(value, 123.0f);
        EXPECT_EQ(index, 55);
    }
    GuardedFloats dst(4, 4);
    // The three failing calls must leave dst equal to v.
    dst.fill(v);
    EXPECT_EQ(build().maxEvery(nullptr, dst.data(), 4), primStatus::nullPointer);
    EXPECT_EQ(build().maxEvery(v.data(), nullptr, 4), primStatus::nullPointer);
    EXPECT_EQ(build().maxEvery(v.data(), dst.data(), 0), primStatus::badSize);
    EXPECT_EQ(dst.values(), v);
}

// dst[i] becomes src[i] only where src[i] is strictly greater: NaN on either side and equal values
// keep dst, bit for bit.
float keepGreater(float s, float d)
{
    // When either side is NaN, s > d is false, and when the two are equal it is also false. In
    // both cases d is returned, so for +0 against -0 dst keeps its own sign.
    return s > d ? s : d;
}

TEST_P(Extremes, ElementwiseMaximumAtEveryLengthAndLayout)
{
    unsigned seed = 700;
    for (const std::size_t n : tableOfLengths())
        for (const std::size_t dstOffset : {0, 4, 12, 20, 28, 1})
            for (const int shift : {-1, 0, 4, 34})
            {
                SCOPED_TRACE(testing::Message()
                             << "n " << n << ", dst offset " << dstOffset << ", source shift " << shift);
                // A shift of -1 means src is dst itself. Otherwise src starts at (dstOffset +
                // shift) % 64; for example, offset 28 with shift 34 gives 62.
                const bool inPlace = shift < 0;
                GuardedFloats dst(n, dstOffset),
                    src(n, inPlace ? 0 : (dstOffset + static_cast<std::size_t>(shift)) % 64);
                dst.fill(mixedValues(n, seed++));
                src.fill(mixedValues(n, seed++));
                // The reference is built from copies taken before the call. In place, the source
                // is dst's own starting values.
                const std::vector<float> d0 = dst.values(), s0 = inPlace ? d0 : src.values();
                ASSERT_EQ(build().maxEvery(inPlace ? dst.data() : src.data(), dst.data(), static_cast<int>(n)),
                          primStatus::ok);
                for (std::size_t i = 0; i < n; ++i)
                    ASSERT_EQ(bits(dst.get(i)), bits(keepGreater(s0[i], d0[i])))
                        << i << ": src " << s0[i] << ", dst " << d0[i];
                ASSERT_TRUE(dst.guardsIntact() && src.guardsIntact());
                // This runs only when src is a separate buffer.
                for (std::size_t i = 0; !inPlace && i < n; ++i)
                    ASSERT_EQ(bits(src.get(i)), bits(s0[i])) << "source changed at " << i;
            }
}

TEST_P(Extremes, ElementwiseMaximumExample)
{
    // 1 against 2 keeps 2, a NaN source keeps 2, and 3 against a NaN destination keeps the NaN,
    // because 3 > NaN is false.
    const float src[] = {1.0f, NAN, 3.0f};
    float dst[] = {2.0f, 2.0f, NAN};
    ASSERT_EQ(build().maxEvery(src, dst, 3), primStatus::ok);
    EXPECT_EQ(dst[0], 2.0f);
    EXPECT_EQ(dst[1], 2.0f);
    EXPECT_TRUE(std::isnan(dst[2]));
}

TEST_P(Extremes, LeaveTheCallersControlBits)
{
    const PrimitiveBuild& b = build();
    const unsigned saved = _mm_getcsr();
    const std::vector<float> x = mixedValues(1031, 3);
    std::vector<float> y = mixedValues(1031, 4);
    for (const unsigned control : callerControlWords)
    {
        // These outputs are only scratch space; the statuses are checked after MXCSR has been
        // restored.
        float value;
        int index;
        _mm_setcsr(control);
        const int statuses[] = {b.maxIndex(x.data(), 1031, &value, &index), b.minIndex(x.data(), 1031, &value, &index),
                                b.max(x.data(), 1031, &value), b.min(x.data(), 1031, &value),
                                b.maxEvery(x.data(), y.data(), 1031)};
        const unsigned after = simdControlBits();
        _mm_setcsr(saved);
        for (const int status : statuses)
            EXPECT_EQ(status, primStatus::ok);
        // The expected word drops the low six bits, the MXCSR exception flags, so only the control
        // fields have to come back unchanged.
        EXPECT_EQ(after, control & ~0x3Fu) << std::hex << "control 0x" << control;
    }
}

// Runs the suite once for each entry of buildCases, with each run named by buildName.
INSTANTIATE_TEST_SUITE_P(Builds, Extremes, testing::ValuesIn(buildCases), buildName);
} // namespace
