// Absolute-value kernels in the SSE4.1 and SSE3 builds: every length and alignment, out of place
// and in place, against a saturating absolute value computed here in a wider type, and a double's
// sign bit cleared with every other bit kept.

#include "FillExtremeHarness.h"
#include "dsp/primitives/variants/vector/FillExtremeKernels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace absolute_test
{
using namespace vectorVariantHarness;
using fillExtremeHarness::sameBits;

// Clears only bit 63 of the double's bit pattern, so every other bit survives: -0.0 becomes +0.0,
// -inf becomes +inf, and a NaN keeps its payload and changes only its sign bit, which sameBits
// then requires of the kernel.
double referenceAbsolute(double x)
{
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) & ~(std::uint64_t{1} << 63));
}

// Negates in 32 bits so the most negative short has room: -32768 becomes 32768, which the clamp
// brings down to 32767, while -5 gives 5 and 32767 stays as it is.
std::int16_t referenceAbsolute(std::int16_t x)
{
    const std::int32_t wide = x < 0 ? -std::int32_t{x} : x;
    return static_cast<std::int16_t>(wide > 32767 ? 32767 : wide);
}

// The same in 64 bits for 32-bit values: INT32_MIN negates to 2147483648, which clamps to
// INT32_MAX.
std::int32_t referenceAbsolute(std::int32_t x)
{
    const std::int64_t wide = x < 0 ? -std::int64_t{x} : x;
    return static_cast<std::int32_t>(wide > INT32_MAX ? INT32_MAX : wide);
}

template <class T>
std::vector<T> absoluteInput()
{
    if constexpr (std::is_same_v<T, double>)
        return mixedDoubles(longestLength(), 91);
    else
    {
        std::vector<T> v = mixedIntegers<T>(longestLength(), 92);
        // The neighbours of the extremes, which a wrong saturation would get wrong.
        const T min = std::numeric_limits<T>::min();
        // From index 5, every seventh element takes one of the two neighbours by the parity of its
        // index: 5 and 19 get min + 1, 12 and 26 get max - 1.
        for (std::size_t i = 5; i < v.size(); i += 7)
            v[i] = static_cast<T>(i % 2 ? min + 1 : std::numeric_limits<T>::max() - 1);
        return v;
    }
}

template <class T>
void checkEveryLayout(void (*k)(const T*, T*, std::int32_t))
{
    const std::vector<T> input = absoluteInput<T>();
    // Each layout is run twice, first with separate source and destination, then with the
    // destination holding the input so that the kernel reads and writes the same array.
    for (const bool inPlace : {false, true})
        forEveryLayout<T>(
            sizeof(T),
            [&](T* dst, const Layout& layout)
            {
                auto src = sourceArray(input, layout);
                if (inPlace)
                    std::memcpy(dst, input.data(), sizeof(T) * layout.n);
                // In place the source argument is dst itself; the array from sourceArray is built
                // either way but only passed out of place.
                k(inPlace ? dst : src.data(), dst, static_cast<std::int32_t>(layout.n));
            },
            [&](std::size_t i, T got) { return sameBits(got, referenceAbsolute(input[i])); });
    std::vector<T> dst(37);
    // A further 37-element call, outside the layout loop, is checked by expectControlWordKept.
    expectControlWordKept([&] { k(input.data(), dst.data(), 37); });
}

TEST_P(FillExtremeSseBuilds, AbsoluteValuesAtEveryLayoutInAndOutOfPlace)
{
    checkEveryLayout(kernel().absF64);
    checkEveryLayout(kernel().absI16);
    checkEveryLayout(kernel().absI32);
}

// The extremes where each build's instructions differ, in the head, the vector blocks and a tail.
TEST_P(FillExtremeSseBuilds, AbsoluteValuesSaturateTheMostNegative)
{
    // Five values repeated over 40 elements, so each lands at several positions across head,
    // blocks and tail; only -32768 needs saturating, to 32767.
    const std::int16_t pattern16[] = {-32768, -32767, -1, 0, 32767};
    const std::int16_t expected16[] = {32767, 32767, 1, 0, 32767};
    Guarded<std::int16_t> src16(40, 2), dst16(40, 2);
    for (std::size_t i = 0; i < 40; ++i)
        src16[i] = pattern16[i % 5];
    kernel().absI16(src16.data(), dst16.data(), 40);
    for (std::size_t i = 0; i < 40; ++i)
        EXPECT_EQ(dst16[i], expected16[i % 5]) << i;

    const std::int32_t pattern32[] = {INT32_MIN, -2147483647, -1, 0};
    const std::int32_t expected32[] = {INT32_MAX, INT32_MAX, 1, 0};
    // 23 elements with a period of 4 are five full periods and three more, so the pattern also
    // continues past the last full group.
    Guarded<std::int32_t> src32(23, 4), dst32(23, 4);
    for (std::size_t i = 0; i < 23; ++i)
        src32[i] = pattern32[i % 4];
    kernel().absI32(src32.data(), dst32.data(), 23);
    for (std::size_t i = 0; i < 23; ++i)
        EXPECT_EQ(dst32[i], expected32[i % 4]) << i;
}
TEST_P(FillExtremeSseBuilds, AbsoluteOfEveryShortValue)
{
    const std::vector<std::int16_t> input = fillExtremeHarness::everyShort(93);
    // Only the destination moves, through offsets 0, 2 and 14; the input stays where its vector
    // put it, and ASSERT_EQ stops at the first wrong value.
    for (const std::size_t offset : {0u, 2u, 14u})
    {
        Guarded<std::int16_t> dst(input.size(), offset);
        kernel().absI16(input.data(), dst.data(), static_cast<std::int32_t>(input.size()));
        for (std::size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ(dst[i], referenceAbsolute(input[i])) << input[i] << " at " << offset;
    }
}
} // namespace absolute_test
