#include "dsp/engine/PeakPicker.h"

#include "dsp/engine/FloatOrder.h"

#include "tests/dsp/engine/HookLedger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <cmath>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr float infinite = std::numeric_limits<float>::infinity();
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

struct Region
{
    int start, bin, end;
    bool operator==(const Region&) const = default;
};

void PrintTo(const Region& r, std::ostream* os)
{
    *os << "{" << r.start << ", " << r.bin << ", " << r.end << "}";
}

void assign(Vector<float>& v, const std::vector<float>& values)
{
    v.allocate(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        v[static_cast<int>(i)] = values[i];
}

std::vector<Region> regionsOf(PeakPicker& picker)
{
    std::vector<Region> regions;
    auto starts = picker.starts();
    auto bins = picker.peakBins();
    auto ends = picker.ends();
    for (int i = 0; i < picker.getCount(); ++i)
        regions.push_back({starts[i], bins[i], ends[i]});
    return regions;
}

struct PickCase
{
    const char* name;
    int halfWidth;
    std::vector<float> magnitude; // 9 bins: N = 16
    std::vector<Region> expected;
};

void PrintTo(const PickCase& c, std::ostream* os)
{
    *os << c.name;
}

class PeakPickerCases : public testing::TestWithParam<PickCase>
{
};

TEST_P(PeakPickerCases, FindsPeaksAndSplitsAtTheMinimum)
{
    const PickCase& c = GetParam();
    PeakPicker picker;
    ASSERT_TRUE(picker.init(c.halfWidth, 16));
    Vector<float> m;
    assign(m, c.magnitude);
    EXPECT_EQ(picker.pick(m), static_cast<int>(c.expected.size()));
    EXPECT_EQ(regionsOf(picker), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Spectra, PeakPickerCases,
    testing::Values(
        PickCase{"SingleMaximumOwnsAllBins", 1, {0, 1, 2, 5, 3, 2, 1, 0.5f, 0}, {{0, 3, 8}}},
        PickCase{"EqualNeighboursGiveTheLowerBin", 1, {0, 1, 4, 4, 1, 0, 0, 0, 0}, {{0, 2, 8}}},
        PickCase{"PlateauGivesItsLowestBin", 1, {0, 2, 2, 2, 0, 0, 0, 0, 0}, {{0, 1, 8}}},
        PickCase{"FlatZeroHasNone", 1, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {}},
        PickCase{"EndBinsAreNeverPeaks", 1, {9, 0, 0, 0, 0, 0, 0, 0, 9}, {}},
        PickCase{"SplitAtTheMinimumGoesToTheLowerPeak", 1, {0, 3, 1, 0.5f, 2, 6, 2, 1, 0}, {{0, 1, 3}, {4, 5, 8}}},
        PickCase{"EqualMinimaSplitAtTheLowestBin", 1, {0, 3, 1, 1, 5, 0, 0, 0, 0}, {{0, 1, 2}, {3, 4, 8}}},
        PickCase{"FlatShoulderSplitsAtTheLowerPeak", 1, {0, 3, 3, 5, 0, 0, 0, 0, 0}, {{0, 1, 1}, {2, 3, 8}}},
        PickCase{"AlternatingFillsTheCapacity",
                 1,
                 {0, 1, 0, 1, 0, 1, 0, 1, 0},
                 {{0, 1, 2}, {3, 3, 4}, {5, 5, 6}, {7, 7, 8}}},
        PickCase{"WiderHalfWidthNeedsTheWholeWindow", 2, {0, 1, 3, 2, 4, 1, 0, 0, 0}, {{0, 4, 8}}},
        // Nothing between the peaks lies below FLT_MAX: the split stays below the upper peak.
        PickCase{"InfinitiesBetweenPeaksKeepRegionsContiguous",
                 1,
                 {0, infinite, FLT_MAX, infinite, 0, 0, 0, 0, 0},
                 {{0, 1, 2}, {3, 3, 8}}},
        // A NaN beside the upper peak makes that peak the smallest value of the span.
        PickCase{"NanNeverMovesAPeakOutOfItsRegion", 1, {0, 5, notANumber, 3, 0, 0, 0, 0, 0}, {{0, 1, 2}, {3, 3, 8}}}),
    [](const testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

// Random spectra against the definitions written out directly: a peak is above its lower
// neighbour, not below its upper one and above 0; neighbouring regions meet at the first smallest
// value between the peaks; regions are contiguous over 0 .. N/2. Few levels give many ties and
// flat stretches, continuous values (as in audio) almost none.
class PeakPickerRandom : public testing::TestWithParam<int>
{
};

TEST_P(PeakPickerRandom, SpectraMatchTheDefinitions)
{
    constexpr int fftSize = 512;
    constexpr int bins = fftSize / 2 + 1;
    const int levels = GetParam(); // 0: continuous
    PeakPicker picker;
    ASSERT_TRUE(picker.init(1, fftSize));
    EXPECT_EQ(picker.getCapacity(), fftSize / 4);
    std::mt19937 random(2105);
    std::uniform_int_distribution<int> level(0, std::max(levels - 1, 0));
    std::uniform_real_distribution<float> continuous(0.0f, 1.0f);
    Vector<float> m;
    m.allocate(bins);
    for (int trial = 0; trial < 200; ++trial)
    {
        for (int k = 0; k < bins; ++k)
            m[k] = levels == 0 ? continuous(random) : static_cast<float>(level(random)) / static_cast<float>(levels);
        std::vector<int> expectedPeaks;
        for (int k = 1; k + 1 < bins; ++k)
            if (m[k] > m[k - 1] && m[k] >= m[k + 1] && m[k] > 0.0f)
                expectedPeaks.push_back(k);

        const int count = picker.pick(m);
        ASSERT_EQ(count, static_cast<int>(expectedPeaks.size())) << trial;
        if (count == 0)
            continue;
        const std::vector<Region> regions = regionsOf(picker);
        EXPECT_EQ(regions.front().start, 0);
        EXPECT_EQ(regions.back().end, bins - 1);
        for (int j = 0; j < count; ++j)
        {
            ASSERT_EQ(regions[j].bin, expectedPeaks[j]) << trial;
            if (j + 1 == count)
                break;
            int split = regions[j].bin;
            for (int b = regions[j].bin; b <= regions[j + 1].bin; ++b)
                if (m[b] < m[split])
                    split = b;
            ASSERT_EQ(regions[j].end, split) << trial << ", peak " << j;
            ASSERT_EQ(regions[j + 1].start, split + 1) << trial << ", peak " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, PeakPickerRandom, testing::Values(0, 2, 5),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("Continuous") : "Levels" + std::to_string(info.param);
                         });

// fillPeaks orders the peaks as a stable sort by frequency would (NaN last, -0 equal to +0), each
// with its own region, bin, frequency and magnitude, when the frequencies are out of bin order by a
// few places, as instantaneous frequencies are; with ties, signed zeros, infinities and NaN.
TEST(PeakPicker, FillPeaksOrdersAsAStableSortByFrequency)
{
    constexpr int fftSize = 1024;
    constexpr int bins = fftSize / 2 + 1;
    constexpr int peaks = fftSize / 4; // one at every odd bin
    AnalysisFrame frame;
    ASSERT_TRUE(frame.init(fftSize, peaks, 1));
    for (int k = 0; k < bins; ++k)
        frame.magnitude[k] = k % 2 == 1 ? 1.0f + static_cast<float>(k) : 0.0f;
    PeakPicker picker;
    ASSERT_TRUE(picker.init(1, fftSize));
    ASSERT_EQ(picker.pick(frame.magnitude), peaks);
    const std::vector<Region> regions = regionsOf(picker);

    std::mt19937 random(2106);
    for (int reach : {1, 2, 3, 4, 5, 6})
        for (int trial = 0; trial < 20; ++trial)
        {
            // Ascending with ties (-0 among the zeros, NaN last), then each value moved back up to
            // reach - 1 places: never so far out of order that the picker gives up inserting.
            std::vector<float> f(peaks);
            for (int i = 0; i < peaks; ++i)
                f[static_cast<std::size_t>(i)] = static_cast<float>(i / 3);
            f[0] = -infinite;
            f[1] = -0.0f;
            f[peaks - 3] = infinite;
            f[peaks - 2] = notANumber;
            f[peaks - 1] = notANumber;
            for (int i = 0; i < peaks; ++i)
            {
                const int back = std::uniform_int_distribution<int>(0, std::min(reach - 1, i))(random);
                std::rotate(f.begin() + (i - back), f.begin() + i, f.begin() + i + 1);
            }
            for (int i = 0; i < peaks; ++i)
                frame.frequency[regions[static_cast<std::size_t>(i)].bin] = f[static_cast<std::size_t>(i)];

            std::vector<int> expected(peaks);
            for (int i = 0; i < peaks; ++i)
                expected[static_cast<std::size_t>(i)] = i;
            auto fBelow = [&](int a, int b)
            { return isBelow(f[static_cast<std::size_t>(a)], f[static_cast<std::size_t>(b)]); };
            std::stable_sort(expected.begin(), expected.end(), fBelow);
            picker.fillPeaks(frame);
            ASSERT_EQ(frame.peaks.size(), static_cast<std::size_t>(peaks));
            for (int k = 0; k < peaks; ++k)
            {
                const SpectralPeak& p = frame.peaks[static_cast<std::size_t>(k)];
                const Region& r = regions[static_cast<std::size_t>(expected[static_cast<std::size_t>(k)])];
                ASSERT_EQ((Region{p.start, p.bin, p.end}), r) << "reach " << reach << ", trial " << trial << ", " << k;
                ASSERT_EQ(std::bit_cast<std::uint32_t>(p.frequency),
                          std::bit_cast<std::uint32_t>(frame.frequency[r.bin]));
                ASSERT_EQ(p.magnitude, frame.magnitude[r.bin]);
                ASSERT_EQ(p.state, peakStateSteady);
                ASSERT_EQ(p.gain, 1.0f);
            }
        }
}

TEST(PeakPicker, RefusesSizesWithoutRoomAndShortSpectra)
{
    PeakPicker picker;
    EXPECT_FALSE(picker.init(0, 16));
    EXPECT_FALSE(picker.init(1, 3));
    EXPECT_FALSE(picker.init(8, 16));
    ASSERT_TRUE(picker.init(1, 4)); // three bins, one possible peak
    EXPECT_EQ(picker.getCapacity(), 1);
    Vector<float> m;
    assign(m, {0, 1, 0});
    EXPECT_EQ(picker.pick(m), 1);
    assign(m, {0, 1});
    EXPECT_EQ(picker.pick(m), 0);
    EXPECT_EQ(picker.getCount(), 0);
}
TEST(PeakPicker, AFailedReinitFindsNothingRatherThanOverrunning)
{
    // Every allocation of the re-init may fail in turn; the picker must not keep the old sizes
    // over smaller or missing arrays.
    Vector<float> m;
    m.allocate(4096 / 2 + 1);
    for (int k = 1; k < 2048; k += 2)
        m[k] = 1.0f;                              // 1024 peaks, more than the old capacity
    for (int allowed = 0; allowed < 5; ++allowed) // init allocates five arrays
    {
        PeakPicker picker;
        ASSERT_TRUE(picker.init(1, 64));
        {
            ScopedHookLedger ledger(allowed);
            EXPECT_THROW(picker.init(1, 4096), std::bad_alloc);
        }
        EXPECT_EQ(picker.pick(m), 0) << allowed;
        ASSERT_TRUE(picker.init(1, 4096));
        EXPECT_EQ(picker.pick(m), 1024);
    }
}
} // namespace
