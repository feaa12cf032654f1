// The table generators and pass plans against their definitions and the worked examples.

#include "dsp/primitives/variants/fft/FftVariantTables.h"
#include "tests/dsp/primitives/variants/fft/FftVariantHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
using namespace fftVariantHarness;

std::vector<std::int32_t> blockReversal(int order)
{
    std::vector<std::int32_t> t((std::size_t{1} << (order - 2)) + 1, -7);
    fftBuildBlockReversalTable(order, t.data());
    return t;
}

std::vector<std::int32_t> swapPairs(int order)
{
    std::vector<std::int32_t> t((std::size_t{1} << (order - 2)) + 1, -7);
    fftBuildSwapPairTable(order, t.data());
    return t;
}

TEST(BlockReversalTable, MatchesTheExamples)
{
    EXPECT_EQ(blockReversal(2), (std::vector<std::int32_t>{0, 0}));
    EXPECT_EQ(blockReversal(3), (std::vector<std::int32_t>{0, 2, 0}));
    EXPECT_EQ(blockReversal(6),
              (std::vector<std::int32_t>{0, 16, 8, 24, 4, 20, 12, 28, 2, 18, 10, 26, 6, 22, 14, 30, 0}));
}

// Twice the reversed index, then a closing 0 and no other 0 past the first entry, up to order 20.
TEST(BlockReversalTable, HoldsTwiceTheReversedIndex)
{
    for (int order = 2; order <= 20; ++order)
    {
        const auto t = blockReversal(order);
        const std::size_t count = t.size() - 1;
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(t[i], 2 * static_cast<std::int32_t>(reverseBits(static_cast<std::uint32_t>(i), order - 2)))
                << order << " " << i;
        ASSERT_EQ(t[count], 0);
    }
}

TEST(SwapPairTable, MatchesTheExamples)
{
    EXPECT_EQ(swapPairs(2), (std::vector<std::int32_t>{0, 0}));
    EXPECT_EQ(swapPairs(3), (std::vector<std::int32_t>{0, 4, 0}));
    EXPECT_EQ(swapPairs(4), (std::vector<std::int32_t>{4, 8, 0, 12, 0}));
    EXPECT_EQ(swapPairs(5), (std::vector<std::int32_t>{4, 16, 12, 24, 0, 28, 20, 8, 0}));
}

// Read back as the kernels read it, the table names every index i < 2^(order-2) exactly once: in a
// pair with its reversal when they differ (pairs in increasing i), alone when it is its own
// reversal (decreasing i), 0 standing for itself at the end of the pairs.
TEST(SwapPairTable, NamesEveryIndexOnceInTheDefinedOrder)
{
    for (int order = 2; order <= 20; ++order)
    {
        SCOPED_TRACE(order);
        const auto t = swapPairs(order);
        const std::size_t count = t.size() - 1;
        std::vector<int> seen(count, 0);
        std::size_t at = 0;
        std::int32_t previous = 0;
        for (; t[at] != 0; at += 2)
        {
            const auto i = static_cast<std::uint32_t>(t[at] / 4);
            const auto j = static_cast<std::uint32_t>(t[at + 1] / 4);
            ASSERT_TRUE(t[at] % 4 == 0 && t[at + 1] % 4 == 0);
            ASSERT_EQ(j, reverseBits(i, order - 2));
            ASSERT_LT(i, j);
            ASSERT_GT(t[at], previous);
            previous = t[at];
            ++seen[i];
            ++seen[j];
        }
        ++seen[0];
        previous = std::numeric_limits<std::int32_t>::max();
        for (++at; t[at] != 0; ++at)
        {
            const auto i = static_cast<std::uint32_t>(t[at] / 4);
            ASSERT_EQ(i, reverseBits(i, order - 2));
            ASSERT_LT(t[at], previous);
            previous = t[at];
            ++seen[i];
        }
        ASSERT_EQ(at, count);
        ASSERT_EQ(seen, std::vector<int>(count, 1));
    }
}

// The plans as tabled, order 3 to 19 (AVX from 6): radices after the first pass.
TEST(PassPlans, MatchTheTabledPlans)
{
    const std::map<int, std::vector<int>> avx = {{6, {4, 4}},
                                                 {7, {4, 8}},
                                                 {8, {4, 4, 4}},
                                                 {9, {4, 8, 4}},
                                                 {10, {4, 8, 8}},
                                                 {11, {4, 8, 4, 4}},
                                                 {12, {4, 4, 4, 4, 4}},
                                                 {13, {4, 8, 4, 4, 4}},
                                                 {14, {4, 4, 4, 4, 4, 4}},
                                                 {15, {4, 8, 4, 4, 4, 4}},
                                                 {16, {4, 4, 4, 4, 4, 4, 4}},
                                                 {17, {4, 8, 4, 4, 4, 4, 4}},
                                                 {18, {4, 4, 4, 4, 4, 4, 4, 4}},
                                                 {19, {4, 8, 4, 4, 4, 4, 4, 4}}};
    const std::map<int, std::vector<int>> sse41 = {{3, {}},
                                                   {4, {4}},
                                                   {5, {8}},
                                                   {6, {4, 4}},
                                                   {7, {4, 8}},
                                                   {8, {8, 8}},
                                                   {9, {4, 4, 8}},
                                                   {10, {4, 8, 8}},
                                                   {11, {8, 8, 8}},
                                                   {12, {4, 4, 8, 8}},
                                                   {13, {4, 8, 8, 8}},
                                                   {14, {8, 8, 8, 8}},
                                                   {15, {4, 4, 8, 8, 8}},
                                                   {16, {4, 8, 8, 8, 8}},
                                                   {17, {8, 8, 8, 8, 8}},
                                                   {18, {4, 8, 8, 8, 8, 4}},
                                                   {19, {4, 8, 8, 8, 8, 8}}};
    const std::map<int, std::vector<int>> sse3 = {{3, {}},
                                                  {4, {4}},
                                                  {5, {8}},
                                                  {6, {4, 4}},
                                                  {7, {8, 4}},
                                                  {8, {4, 4, 4}},
                                                  {9, {4, 8, 4}},
                                                  {10, {8, 8, 4}},
                                                  {11, {8, 8, 8}},
                                                  {12, {4, 8, 8, 4}},
                                                  {13, {8, 8, 8, 4}},
                                                  {14, {8, 8, 8, 8}},
                                                  {15, {4, 8, 8, 8, 4}},
                                                  {16, {4, 8, 8, 8, 8}},
                                                  {17, {4, 8, 8, 8, 4, 4}},
                                                  {18, {4, 8, 8, 8, 8, 4}},
                                                  {19, {4, 8, 8, 8, 8, 8}}};
    for (const auto& [plan, table] :
         {std::pair{FftPassPlan::avx, avx}, std::pair{FftPassPlan::sse41, sse41}, std::pair{FftPassPlan::sse3, sse3}})
        for (const auto& [order, radices] : table)
        {
            int got[16];
            const int count = fftVariantPassPlan(plan, order, got);
            EXPECT_EQ(std::vector<int>(got, got + count), radices)
                << "plan " << static_cast<int>(plan) << ", order " << order;
        }
}

// Every plan of the builds without an upper limit completes the transform: the radices' bits add up
// to order - 2.
TEST(PassPlans, CoverEveryBitUpToOrder24)
{
    for (const FftPassPlan plan : {FftPassPlan::avx, FftPassPlan::sse3})
        for (int order = plan == FftPassPlan::avx ? 6 : 4; order <= 24; ++order) // order 3 is transformed directly
        {
            int radices[16];
            const int count = fftVariantPassPlan(plan, order, radices);
            int bits = 0;
            for (int p = 0; p < count; ++p)
                bits += radices[p] == 8 ? 3 : 2;
            EXPECT_EQ(bits, order - 2) << static_cast<int>(plan) << " " << order;
        }
}

// Where in a twiddle table a value sits, found by walking the records of the plan: the pass's span
// L, its index j and column c.
struct TwiddleSlot
{
    std::size_t span, j, column;
    bool sine;
};

std::vector<TwiddleSlot> slotsOf(FftPassPlan plan, int order)
{
    int radices[16];
    const int count = fftVariantPassPlan(plan, order, radices);
    std::vector<TwiddleSlot> slots;
    std::size_t columns = 4;
    for (int p = 0; p < count; ++p)
    {
        const auto r = static_cast<std::size_t>(radices[p]);
        const std::size_t group = plan == FftPassPlan::avx && p > 0 ? 8 : 4; // only the span-16 record has 4 columns
        for (std::size_t first = 0; first < columns; first += group)
            for (std::size_t j = 1; j < r; ++j)
                for (const bool sine : {false, true})
                    for (std::size_t c = first; c < first + group; ++c)
                        slots.push_back({r * columns, j, c, sine});
        columns *= r;
    }
    return slots;
}

// The nearest float to x: no float lies closer (checked against both neighbours).
bool nearestFloat(float f, long double x)
{
    const long double error = std::fabs(static_cast<long double>(f) - x);
    return error <= std::fabs(static_cast<long double>(std::nextafter(f, 2.0f)) - x) &&
           error <= std::fabs(static_cast<long double>(std::nextafter(f, -2.0f)) - x);
}

// Size 8 (n - 4) bytes, and every value the nearest float to cos or -sin of its angle (exactly 0
// and +-1 at the quarter turns), in the order of passes, groups, indices j, cosines before sines.
TEST(RadixTwiddleTable, HoldsTheNearestFloatsInPassOrder)
{
    for (const FftPassPlan plan : {FftPassPlan::avx, FftPassPlan::sse41, FftPassPlan::sse3})
        for (int order = plan == FftPassPlan::avx ? 6 : 4; order <= 16; ++order)
        {
            SCOPED_TRACE(testing::Message() << "plan " << static_cast<int>(plan) << ", order " << order);
            const auto slots = slotsOf(plan, order);
            ASSERT_EQ(fftRadixTwiddleFloats(order), slots.size());
            ASSERT_EQ(slots.size() * sizeof(float), 8 * ((std::size_t{1} << order) - 4));
            Guarded<float> table(slots.size());
            fftBuildRadixTwiddleTable(plan, order, table.data());
            ASSERT_TRUE(table.guardsIntact());
            for (std::size_t i = 0; i < slots.size(); ++i)
            {
                const TwiddleSlot& s = slots[i];
                const std::size_t turn = s.j * s.column % s.span;
                const long double angle = 2 * std::numbers::pi_v<long double> * static_cast<long double>(turn) /
                                          static_cast<long double>(s.span);
                const long double exact = s.sine ? -std::sin(angle) : std::cos(angle);
                if (4 * turn % s.span == 0)
                    ASSERT_EQ(table[i], static_cast<float>(std::lround(exact))) << i;
                else
                    ASSERT_TRUE(nearestFloat(table[i], exact)) << i << ": " << table[i] << " for " << exact;
            }
        }
}

// n = 64 with the plan 4, 4: the first record the same in both forms, the second the same values
// grouped by four or by eight columns.
TEST(RadixTwiddleTable, FormsOf64DifferOnlyInTheGrouping)
{
    std::vector<float> four(fftRadixTwiddleFloats(6));
    std::vector<float> eight(four.size());
    ASSERT_EQ(four.size() * sizeof(float), 480u);
    fftBuildRadixTwiddleTable(FftPassPlan::sse41, 6, four.data());
    fftBuildRadixTwiddleTable(FftPassPlan::avx, 6, eight.data());
    EXPECT_TRUE(std::equal(four.begin(), four.begin() + 24, eight.begin()));
    // The first record's j = 1 cosines: of 0, pi/8, pi/4, 3 pi/8.
    EXPECT_EQ(four[0], 1.0f);
    EXPECT_EQ(four[2], static_cast<float>(std::sqrt(0.5)));
    // Second record: column c, index j, cosine or sine at 24 + group (c / G) 6 G + (j - 1) 2 G + sine G + c % G.
    for (std::size_t c = 0; c < 16; ++c)
        for (std::size_t j = 1; j < 4; ++j)
            for (std::size_t sine = 0; sine < 2; ++sine)
            {
                const float a = four[24 + c / 4 * 24 + (j - 1) * 8 + sine * 4 + c % 4];
                const float b = eight[24 + c / 8 * 48 + (j - 1) * 16 + sine * 8 + c % 8];
                EXPECT_EQ(a, b) << c << " " << j << " " << sine;
            }
}
} // namespace
