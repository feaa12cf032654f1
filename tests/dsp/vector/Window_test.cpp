/*
 * Checks createWindow, reached through a minimal CtvrfFFT_If subclass, against double-precision
 * formulas for window types 0 to 7, and checks how it handles bad lengths and unknown types.
 * WindowProbe backs the inherited window pointer with a vector that has one sentinel guard on each
 * side. make therefore both fills the window and verifies that nothing was written outside it. The
 * tests compare the result with reference, with small windows written out by hand and with known
 * end values.
 */
#include "dsp/vector/FftInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace
{
// Single-precision cosine of a single-precision argument (at most 2 pi, so ~2 pi FLT_EPSILON off)
// against the double formula: a few float ulps of 1.
constexpr double windowTolerance = 1e-6;
// The whole vector is filled with this value, not only the guards, so a window slot that
// createWindow never writes still reads back as the sentinel.
constexpr float sentinel = -123.0f;
constexpr double piDouble = std::numbers::pi;

// An interface object that owns nothing: the test hands it an array and calls createWindow.
class WindowProbe final : public CtvrfFFT_If
{
public:
    // For n of 0 or below only the two guards exist, so any write at all would land on one of
    // them.
    explicit WindowProbe(int n) : CtvrfFFT_If(n, 1), values(n > 0 ? n + 2 : 2, sentinel)
    {
        // window is inherited, not declared here; it is the array createWindow fills.
        window = values.data() + 1; // one guard value on either side
    }

    // Returns the n interior values; for n of 0 or below the guards are adjacent and the result is
    // empty.
    std::vector<float> make(int type)
    {
        createWindow(type);
        EXPECT_EQ(values.front(), sentinel);
        EXPECT_EQ(values.back(), sentinel);
        return {values.begin() + 1, values.end() - 1};
    }

    // The empty overrides only make the class concrete; no test calls them.
    void forward(float*, const float*) override {}
    void inverse(float*, const float*) override {}
    int createSpec() override { return 0; }
    void freeSpec() override {}
    void init() override {}

private:
    std::vector<float> values;
};

// Type 1 (sine) and type 2 (Hann) divide by n + 1 and shift i by one, so neither end is zero. Type
// 3 (Hamming) and type 4 (Blackman) divide by n - 1, so the ends fall on cos 0 and cos 2 pi. Type
// 5 is a triangle peaking at (n - 1) / 2 and type 6 is its square. Type 7 and every other type
// give 0.
double reference(int type, int n, int i)
{
    const double up = n + 1;
    const double down = n - 1;
    switch (type)
    {
    case 0:
        return 1;
    case 1:
        return std::sin(piDouble * (i + 1) / up);
    case 2:
        return 0.5 * (1 - std::cos(2 * piDouble * (i + 1) / up));
    case 3:
        return 0.54 - 0.46 * std::cos(2 * piDouble * i / down);
    case 4:
        return 0.42 - 0.5 * std::cos(2 * piDouble * i / down) + 0.08 * std::cos(4 * piDouble * i / down);
    case 5:
    case 6:
    {
        const double a = 0.5 * down;
        // For n = 4, a = 1.5: i = 0 gives 0 and i = 1 gives 1 - 0.5 / 1.5 = 2/3, matching the
        // small-window test.
        const double t = 1 - std::abs(a - i) / a;
        return type == 5 ? t : t * t;
    }
    default:
        return 0;
    }
}

TEST(Window, EveryTypeMatchesItsFormula)
{
    // Type 7 has no case in reference, so it is expected to be all zeros.
    for (int type = 0; type <= 7; ++type)
        for (int n : {4, 8, 13, 64, 2048})
        {
            SCOPED_TRACE(testing::Message() << "type " << type << " n " << n);
            const auto w = WindowProbe(n).make(type);
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR(w[i], reference(type, n, i), windowTolerance) << i;
        }
}

void expectNear(const std::vector<float>& w, std::initializer_list<double> expected)
{
    ASSERT_EQ(w.size(), expected.size());
    auto e = expected.begin();
    for (std::size_t i = 0; i < w.size(); ++i, ++e)
        EXPECT_NEAR(w[i], *e, windowTolerance) << i;
}

// The denominators of 5 are n + 1 for n = 4.
TEST(Window, SmallWindowsFromTheirDefinitions)
{
    expectNear(WindowProbe(4).make(2),
               {0.5 * (1 - std::cos(2 * piDouble / 5)), 0.5 * (1 - std::cos(4 * piDouble / 5)),
                0.5 * (1 - std::cos(6 * piDouble / 5)), 0.5 * (1 - std::cos(8 * piDouble / 5))});
    expectNear(WindowProbe(4).make(1), {std::sin(piDouble / 5), std::sin(2 * piDouble / 5), std::sin(3 * piDouble / 5),
                                        std::sin(4 * piDouble / 5)});
    expectNear(WindowProbe(4).make(5), {0, 2.0 / 3, 2.0 / 3, 0});
    expectNear(WindowProbe(4).make(6), {0, 4.0 / 9, 4.0 / 9, 0});
    // An odd length has its peak in the middle.
    expectNear(WindowProbe(5).make(5), {0, 0.5, 1, 0.5, 0});
}

TEST(Window, EndValues)
{
    for (int n : {4, 1024, 32768})
    {
        const auto hamming = WindowProbe(n).make(3);
        EXPECT_NEAR(hamming.front(), 0.08, windowTolerance);
        EXPECT_NEAR(hamming.back(), 0.08, windowTolerance);
        const auto blackman = WindowProbe(n).make(4);
        EXPECT_NEAR(blackman.front(), 0.0, windowTolerance);
        EXPECT_NEAR(blackman.back(), 0.0, windowTolerance);
    }
}

// A negative zero compares equal to 0.0f, so the sign bit is checked separately.
TEST(Window, ZeroWindowIsPositiveZero)
{
    for (float v : WindowProbe(12).make(7))
        EXPECT_TRUE(v == 0.0f && !std::signbit(v));
}

// Lengths 0 and -4 leave only the guards, which make checks. With n = 1 the triangle's a is 0, and
// types 5 and 6 are expected to leave the single slot untouched. Types 8 and -1 write nothing,
// unlike type 7, which writes zeros.
TEST(Window, WritesNothingBelowItsLengthOrForUnknownTypes)
{
    for (int type = -1; type <= 8; ++type)
    {
        SCOPED_TRACE(type);
        WindowProbe(0).make(type);
        WindowProbe(-4).make(type);
    }
    EXPECT_EQ(WindowProbe(1).make(5), std::vector<float>{sentinel});
    EXPECT_EQ(WindowProbe(1).make(6), std::vector<float>{sentinel});
    EXPECT_EQ(WindowProbe(4).make(8), std::vector<float>(4, sentinel));
    EXPECT_EQ(WindowProbe(4).make(-1), std::vector<float>(4, sentinel));
}
} // namespace
