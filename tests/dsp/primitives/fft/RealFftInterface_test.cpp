// The real FFT builds' sizes, status codes, records and tables.

#include "RealFftHarness.h"

#include "dsp/primitives/fft/RealFftShared.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

using namespace realFftHarness;

namespace
{
constexpr int badMode = 3;

class RealFftInterface : public testing::TestWithParam<BuildCase>
{
protected:
    void SetUp() override
    {
        if (!runnable(GetParam()))
            GTEST_SKIP() << "this processor cannot run the " << GetParam().build->name << " build";
    }

    const RealFftBuild& build() const { return *GetParam().build; }
};

struct Sizes
{
    int order;
    int record;
    int init;
    int work;
};

// The same in every build for the orders that all of them compute.
constexpr Sizes commonSizes[] = {
    {11, 17664, 2112, 8224},    {12, 35072, 4160, 16416},    {13, 69888, 8256, 32800},
    {14, 139520, 16448, 65568}, {15, 278784, 32832, 131104},
};

TEST_P(RealFftInterface, SizeQueryReportsTheLayoutsSizes)
{
    for (const Sizes& s : commonSizes)
        for (const int mode :
             {fftScaling::none, fftScaling::forwardByN, fftScaling::inverseByN, fftScaling::bothBySqrtN})
        {
            int record = -1, init = -1, work = -1;
            ASSERT_EQ(build().getSize(s.order, mode, 0, &record, &init, &work), fftStatus::ok);
            EXPECT_EQ(record, s.record) << s.order;
            EXPECT_EQ(init, s.init) << s.order;
            EXPECT_EQ(work, s.work) << s.order;
        }
    // The small orders: the record alone, then the record and the spectrum tables of a complex
    // kernel's order; order 7 is a complex kernel's in the AVX build, the direct core's in the others.
    const bool avx = std::string(build().name) == "AVX";
    const Sizes smallSizes[] = {
        {0, 168, 0, 0}, {4, 168, 0, 0}, {5, 320, 0, 0}, {7, avx ? 704 : 1344, 0, avx ? 0 : 544}, {8, 2432, 0, 1056},
    };
    for (const Sizes& s : smallSizes)
    {
        int record = -1, init = -1, work = -1;
        ASSERT_EQ(build().getSize(s.order, fftScaling::forwardByN, 1, &record, &init, &work), fftStatus::ok);
        EXPECT_EQ(record, s.record) << s.order;
        EXPECT_EQ(init, s.init) << s.order;
        EXPECT_EQ(work, s.work) << s.order;
    }
}

// The first large order of each build, and every order up to 29 answered in ints.
TEST_P(RealFftInterface, SizeQueryReportsTheLargeOrdersSizes)
{
    const std::string name = build().name;
    const Sizes first = name == "AVX"      ? Sizes{20, 2384640, 1048640, 262176}
                        : name == "SSE4.1" ? Sizes{19, 3539200, 524352, 131104}
                                           : Sizes{18, 1769728, 262208, 65568};
    int record = -1, init = -1, work = -1;
    ASSERT_EQ(build().getSize(first.order, fftScaling::none, 1, &record, &init, &work), fftStatus::ok);
    EXPECT_EQ(record, first.record);
    EXPECT_EQ(init, first.init);
    EXPECT_EQ(work, first.work);
    for (int order = first.order; order <= 29; ++order)
    {
        ASSERT_EQ(build().getSize(order, fftScaling::none, 1, &record, &init, &work), fftStatus::ok) << order;
        // The post- and pre-processing tables and the twiddles of the outer level alone take 2^order bytes.
        EXPECT_GT(record, 1 << order) << order;
        EXPECT_EQ(init, ((1 << order) + 4 + 31) / 32 * 32 + 32) << order;
        EXPECT_GT(work, 0) << order;
    }
}

TEST_P(RealFftInterface, SizeQueryChecksInItsOrder)
{
    int size = 0;
    struct Check
    {
        int order;
        bool nullOut;
        int mode;
        int status;
    };
    const Check checks[] = {
        {-1, true, badMode, fftStatus::badOrder},
        {31, false, fftScaling::none, fftStatus::badOrder},
        {30, true, badMode, fftStatus::nullPointer},
        {30, false, badMode, fftStatus::badScaling},
        {30, false, fftScaling::none, fftStatus::badOrder},
        {11, true, fftScaling::none, fftStatus::nullPointer},
        {11, false, 0, fftStatus::badScaling},
        {build().lastOrder + 1, false, fftScaling::none, fftStatus::badOrder},
    };
    for (const Check& c : checks)
        EXPECT_EQ(build().getSize(c.order, c.mode, 1, &size, c.nullOut ? nullptr : &size, &size), c.status)
            << "order " << c.order << " mode " << c.mode;
}

TEST_P(RealFftInterface, InitialisationChecksInItsOrder)
{
    const Record valid(build(), 11);
    ASSERT_EQ(valid.status, fftStatus::ok);
    RealFftSpec* spec = nullptr;
    void* block = valid.recordBlock->get();
    void* init = valid.initBlock->get();
    EXPECT_EQ(build().init(nullptr, 30, badMode, 1, nullptr, nullptr), fftStatus::nullPointer);
    EXPECT_EQ(build().init(&spec, 30, fftScaling::none, 1, block, init), fftStatus::badOrder);
    EXPECT_EQ(build().init(&spec, -1, fftScaling::none, 1, block, init), fftStatus::badOrder);
    EXPECT_EQ(build().init(&spec, 11, fftScaling::none, 1, nullptr, init), fftStatus::nullPointer);
    EXPECT_EQ(spec, nullptr);

    // An order this build does not compute yet is refused before the block is touched.
    std::vector<unsigned char> untouched(64, 0xAB);
    EXPECT_EQ(build().init(&spec, build().lastOrder + 1, fftScaling::none, 1, untouched.data(), nullptr),
              fftStatus::badOrder);
    EXPECT_EQ(untouched, std::vector<unsigned char>(64, 0xAB));
    EXPECT_EQ(spec, nullptr);
}

// A failed initialisation leaves a record that every transform refuses, and no pointer to it.
TEST_P(RealFftInterface, FailedInitialisationLeavesNoValidRecord)
{
    const Record valid(build(), 11);
    ASSERT_EQ(valid.status, fftStatus::ok);
    std::vector<float> x(2048, 1.0f);
    std::vector<float> y(2048, 0.0f);
    auto* record = fftAlignUp(static_cast<RealFftSpec*>(valid.recordBlock->get()));
    ASSERT_EQ(record, valid.spec);
    struct Failure
    {
        int mode;
        bool initBuffer;
        int status;
    };
    for (const Failure f :
         {Failure{badMode, true, fftStatus::badScaling}, Failure{fftScaling::none, false, fftStatus::nullPointer}})
    {
        RealFftSpec* spec = nullptr;
        EXPECT_EQ(build().init(&spec, 11, f.mode, 1, valid.recordBlock->get(),
                               f.initBuffer ? valid.initBlock->get() : nullptr),
                  f.status);
        EXPECT_EQ(spec, nullptr);
        EXPECT_EQ(record->id, 0);
        EXPECT_EQ(build().forward(x.data(), y.data(), record, nullptr), fftStatus::badRecord);
        EXPECT_EQ(build().inverse(x.data(), y.data(), record, nullptr), fftStatus::badRecord);
    }
    EXPECT_EQ(y, std::vector<float>(2048, 0.0f));
}

TEST_P(RealFftInterface, TransformsCheckInTheirOrder)
{
    const Record r(build(), 11);
    ASSERT_EQ(r.status, fftStatus::ok);
    std::vector<float> x(2048, 1.0f);
    std::vector<float> y(2048, 0.0f);
    RealFftSpec stranger{};
    stranger.id = 5;
    for (const FftTransformEntry entry : {build().forward, build().inverse})
    {
        EXPECT_EQ(entry(nullptr, nullptr, nullptr, nullptr), fftStatus::nullPointer);
        EXPECT_EQ(entry(nullptr, nullptr, &stranger, nullptr), fftStatus::badRecord);
        EXPECT_EQ(entry(nullptr, y.data(), r.spec, nullptr), fftStatus::nullPointer);
        EXPECT_EQ(entry(x.data(), nullptr, r.spec, nullptr), fftStatus::nullPointer);
    }
    EXPECT_EQ(y, std::vector<float>(2048, 0.0f));
}

TEST_P(RealFftInterface, RecordHoldsTheScaling)
{
    struct Expected
    {
        int mode;
        int forward;
        int inverse;
        double scale;
    };
    const double n = 4096;
    for (const Expected& e :
         {Expected{fftScaling::none, 0, 0, 0.0}, Expected{fftScaling::forwardByN, 1, 0, 1 / n},
          Expected{fftScaling::inverseByN, 0, 1, 1 / n}, Expected{fftScaling::bothBySqrtN, 1, 1, 1 / std::sqrt(n)}})
    {
        const Record r(build(), 12, e.mode);
        ASSERT_EQ(r.status, fftStatus::ok);
        EXPECT_EQ(r.spec->id, validRecordId);
        EXPECT_EQ(r.spec->order, 12);
        EXPECT_EQ(r.spec->hint, 1);
        EXPECT_EQ(r.spec->scaleForward, e.forward);
        EXPECT_EQ(r.spec->scaleInverse, e.inverse);
        // The estimate and one Newton step reach about 22 bits.
        EXPECT_NEAR(r.spec->scale, e.scale, 1e-6 * e.scale);
        EXPECT_EQ(r.spec->workBytes, 8 * 2048);
    }
}

// Order 11: the sine table of the order in the init buffer, the bit-reversal table of 2^10 complex
// values behind the record, and the first post- and pre-processing entries in the build's layout.
TEST_P(RealFftInterface, TablesOfOrder11)
{
    const Record r(build(), 11);
    ASSERT_EQ(r.status, fftStatus::ok);
    const float* sine = fftAlignUp(static_cast<const float*>(r.initBlock->get()));
    EXPECT_EQ(sine[0], 0.0f);
    EXPECT_EQ(sine[256], static_cast<float>(std::sin(std::numbers::pi / 4)));
    EXPECT_EQ(sine[512], 1.0f);

    const std::int32_t* b = r.spec->bitReverse;
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(b),
              reinterpret_cast<const unsigned char*>(r.spec) + sizeof(RealFftSpec));
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], 256);
    EXPECT_EQ(b[2], 128);
    EXPECT_EQ(b[255], 510);
    EXPECT_EQ(b[256], 0);

    const bool blocked = std::string(build().name) == "SSE3";
    const int ks[] = {2, 1, 4, 3};
    for (int pos = 0; pos < 4; ++pos)
    {
        const double angle = 2 * std::numbers::pi * ks[pos] / 2048;
        const int firstAt = blocked ? pos : 2 * pos;
        const int secondAt = blocked ? 4 + pos : 2 * pos + 1;
        EXPECT_FLOAT_EQ(r.spec->postTwiddles[firstAt], 0.5 * std::cos(angle)) << pos;
        EXPECT_FLOAT_EQ(r.spec->postTwiddles[secondAt], 0.5 - 0.5 * std::sin(angle)) << pos;
        EXPECT_FLOAT_EQ(r.spec->preTwiddles[firstAt], std::cos(angle)) << pos;
        EXPECT_FLOAT_EQ(r.spec->preTwiddles[secondAt], -std::sin(angle)) << pos;
    }
}

TEST(RealFftTables, ConstantSineTable)
{
    const float* s = fftSineTable1024();
    EXPECT_EQ(s[0], 0.0f);
    EXPECT_EQ(s[256], 1.0f);
    EXPECT_EQ(s[128], static_cast<float>(std::sin(std::numbers::pi / 4)));
}

// AVX order 8 (2^7 complex values, passes 4, 4, 8): the radix-4 pass from blocks of 4 keeps runs of
// 4 columns (3 x 8 floats), the radix-8 pass runs of 8 columns.
TEST(RealFftTables, AvxCoreTwiddlesOfOrder8)
{
    if (!runnable(buildCases[0]))
        GTEST_SKIP() << "no AVX";
    const Record r(realFftAvx, 8);
    ASSERT_EQ(r.status, fftStatus::ok);
    const float* w = r.spec->coreTwiddles;
    for (int q = 1; q <= 3; ++q)
        for (int k = 0; k < 4; ++k)
        {
            const double angle = 2 * std::numbers::pi * q * k / 16;
            EXPECT_NEAR(w[8 * (q - 1) + k], std::cos(angle), 1e-7);
            EXPECT_NEAR(w[8 * (q - 1) + 4 + k], -std::sin(angle), 1e-7);
        }
    const float* radix8 = w + 24;
    for (int run = 0; run < 2; ++run)
        for (int q = 1; q <= 7; ++q)
            for (int k = 0; k < 8; ++k)
            {
                const double angle = 2 * std::numbers::pi * q * (8 * run + k) / 128;
                const float* at = radix8 + 16 * (7 * run + q - 1);
                EXPECT_NEAR(at[k], std::cos(angle), 1e-7);
                EXPECT_NEAR(at[8 + k], -std::sin(angle), 1e-7);
            }
    EXPECT_EQ(r.spec->postTwiddles, r.spec->coreTwiddles + 2 * 128); // 8 bytes per complex value reserved
}

// AVX order 19: both spectrum tables in two levels, 1024 fine entries and 2^19/4096 = 128 coarse
// ones, coarse entry j being (cos, -sin) of 2 pi 1024 j/N.
TEST(RealFftTables, AvxTwoLevelSpectrumTablesOfOrder19)
{
    if (!runnable(buildCases[0]))
        GTEST_SKIP() << "no AVX";
    const Record r(realFftAvx, 19);
    ASSERT_EQ(r.status, fftStatus::ok);
    EXPECT_EQ(r.spec->preTwiddles, r.spec->postTwiddles + 2 * (1024 + 128));
    for (const float* table : {r.spec->postTwiddles, r.spec->preTwiddles})
    {
        const float* coarse = table + 2 * 1024;
        EXPECT_EQ(coarse[0], 1.0f);
        EXPECT_EQ(coarse[1], 0.0f);
        EXPECT_NEAR(coarse[2 * 64], std::cos(std::numbers::pi / 4), 1e-7);
        EXPECT_NEAR(coarse[2 * 64 + 1], -std::sin(std::numbers::pi / 4), 1e-7);
        EXPECT_NEAR(table[0], std::cos(2 * std::numbers::pi * 2 / (1 << 19)), 1e-7); // fine entry k = 2, unhalved
    }
}

// The guard bytes of the test blocks see a byte written just past a block or just before it.
TEST(RealFftHarness, GuardsSeeAStrayByte)
{
    for (const std::ptrdiff_t stray : {-1, 40})
    {
        OddBlock block(40, 3);
        EXPECT_TRUE(block.guardsIntact());
        static_cast<unsigned char*>(block.get())[stray] = 0;
        EXPECT_FALSE(block.guardsIntact()) << stray;
    }
}

int reverseBits(int x, int bits)
{
    int r = 0;
    for (int b = 0; b < bits; ++b)
        r = (r << 1) | ((x >> b) & 1);
    return r;
}

// AVX order 20 (2^19 complex values, 16 rows of 2^15): the blocked bit-reversal table (tile bases,
// then the tile table), the rows' core twiddles right behind it, one level table behind those.
TEST(RealFftTables, AvxRecordOfOrder20)
{
    if (!runnable(buildCases[0]))
        GTEST_SKIP() << "no AVX";
    const Record r(realFftAvx, 20);
    ASSERT_EQ(r.status, fftStatus::ok);
    const std::int32_t* bases = r.spec->bitReverse;
    ASSERT_EQ(static_cast<const void*>(bases), static_cast<const void*>(r.spec + 1));
    for (int j = 0; j < 128; ++j)
        EXPECT_EQ(bases[j], 64 * reverseBits(j, 7)) << j;
    const std::int32_t* tiles = bases + 128;
    int at = 0;
    for (int k = 1; k < 1024; ++k)
        if (k < reverseBits(k, 10))
        {
            EXPECT_EQ(tiles[at], 4 * k);
            EXPECT_EQ(tiles[at + 1], 4 * reverseBits(k, 10));
            at += 2;
        }
    EXPECT_EQ(at, 992);
    EXPECT_EQ(tiles[992], 0);
    for (int k = 1023, position = 993; k >= 1; --k)
    {
        if (k == reverseBits(k, 10))
        {
            EXPECT_EQ(tiles[position++], 4 * k) << k;
        }
    }
    EXPECT_EQ(tiles[1024], 0);

    EXPECT_EQ(static_cast<const void*>(r.spec->coreTwiddles), fftAlignUp(static_cast<const void*>(tiles + 1025)));
    EXPECT_EQ(r.spec->levelTwiddles[0], r.spec->coreTwiddles + 2 * 32768);
    EXPECT_EQ(r.spec->levelTwiddles[1], nullptr);
    EXPECT_EQ(r.spec->workBytes, 262144);
    // Column group 0, stage 1 (radix 4 over 16 rows of 2^15, partial length 2^17): the first run's
    // q = 1 turns of positions j = 0 .. 7, cos 0 first and its sine 0 eight floats on.
    const float* level = r.spec->levelTwiddles[0];
    for (int j = 0; j < 8; ++j)
    {
        EXPECT_NEAR(level[j], std::cos(2 * std::numbers::pi * j / (1 << 17)), 1e-7) << j;
        EXPECT_NEAR(level[8 + j], -std::sin(2 * std::numbers::pi * j / (1 << 17)), 1e-7) << j;
    }
    EXPECT_EQ(level[0], 1.0f);
    EXPECT_EQ(level[8], 0.0f);
    EXPECT_EQ(r.spec->postTwiddles, fftAlignUp(level + (1 << 19)));
}

// SSE3 order 18 (2^17 complex values, 16 rows of 2^13): the direct core's bit-reversal table, and
// the work of the 4096-value column buffer or the rows, whichever is larger.
TEST(RealFftTables, Sse3RecordOfOrder18)
{
    const Record r(realFftSse3, 18);
    ASSERT_EQ(r.status, fftStatus::ok);
    const std::int32_t* b = r.spec->bitReverse;
    EXPECT_EQ(b[1], 2 * reverseBits(1, 15));
    EXPECT_EQ(b[1 << 15], 0);
    EXPECT_EQ(r.spec->workBytes, 65536);
    EXPECT_EQ(r.spec->levelTwiddles[0][0], 1.0f);
    EXPECT_EQ(r.spec->levelTwiddles[0][4], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Builds, RealFftInterface, testing::ValuesIn(buildCases),
                         [](const testing::TestParamInfo<BuildCase>& info)
                         { return caseName(info.param, 0).substr(0, caseName(info.param, 0).size() - 2); });
} // namespace
