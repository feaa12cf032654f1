// Standard deviations in the SSE4.1 and SSE3 builds: doubles against a reference that sums lane by
// lane in the documented order at every length and alignment; 16-bit inputs against exact integer
// sums at every byte address, scale factor and rounding mode, across the points where the 32-bit
// partial sums are emptied and, with MELVORA_VARIANTS_EXHAUSTIVE set, at the largest count.

#include "FillExtremeHarness.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace standard_deviation_test
{
using namespace vectorVariantHarness;
using fillExtremeHarness::sameBits;

using Lanes = std::array<double, 2>;

double deviation(double s, double q, double n)
{
    double v = q * n - s * s;
    v = v > 0 ? v : 0;
    return std::sqrt(v / (n * (n - 1)));
}

// Pairs p0 .. p3 of each block of 8: sums to A, B, A, B; p0 p0 + p1 p1 to QA, p2 p2 + p3 p3 to QB.
// The peel takes element 0 when the kernel's array lies at an address with bit 3 set.
double orderedDeviation(const double* x, std::int32_t n, bool peel)
{
    Lanes sa{}, sb{}, qa{}, qb{};
    std::int32_t i = 0;
    if (n > 0 && peel)
    {
        sa[0] += x[0];
        qa[0] += x[0] * x[0];
        i = 1;
    }
    for (; n - i >= 8; i += 8)
        for (std::size_t j = 0; j < 2; ++j)
        {
            const double* p = x + i + j;
            sa[j] += p[0];
            sb[j] += p[2];
            sa[j] += p[4];
            sb[j] += p[6];
            qa[j] += p[0] * p[0] + p[2] * p[2];
            qb[j] += p[4] * p[4] + p[6] * p[6];
        }
    if (n - i >= 4)
    {
        for (std::size_t j = 0; j < 2; ++j)
        {
            sa[j] += x[i + j];
            sb[j] += x[i + 2 + j];
            qa[j] += x[i + j] * x[i + j];
            qb[j] += x[i + 2 + j] * x[i + 2 + j];
        }
        i += 4;
    }
    if (n - i >= 2)
    {
        for (std::size_t j = 0; j < 2; ++j)
        {
            sa[j] += x[i + j];
            qa[j] += x[i + j] * x[i + j];
        }
        i += 2;
    }
    if (n - i == 1)
    {
        sa[0] += x[i];
        qa[0] += x[i] * x[i];
    }
    const double q = (qa[0] + qb[0]) + (qa[1] + qb[1]);
    const double s = (sa[0] + sb[0]) + (sa[1] + sb[1]);
    return deviation(s, q, n);
}

// Random magnitudes over a wide range, so that a wrong order shows in the last bits.
std::vector<double> roughValues(std::size_t n, unsigned seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::vector<double> v(n);
    for (double& d : v)
        d = std::ldexp(mantissa(engine), exponent(engine)) * (engine() % 3 == 0 ? -1.0 : 1.0);
    return v;
}

TEST_P(FillExtremeSseBuilds, DeviationOfDoublesInTheDocumentedOrder)
{
    const std::vector<double> rough = roughValues(longestLength(), 101), mixed = mixedDoubles(longestLength(), 102);
    for (const std::vector<double>& input : {rough, mixed})
        for (const std::size_t n : lengths())
            // Offsets 4 and 12 leave the blocks unaligned, without and with the peel.
            for (const std::size_t offset : {0u, 8u, 16u, 24u, 4u, 12u})
            {
                Guarded<unsigned char> bytes(n * sizeof(double), offset);
                std::memcpy(bytes.data(), input.data(), n * sizeof(double));
                double got = -1;
                kernel().stdDevF64(reinterpret_cast<const double*>(bytes.data()), static_cast<std::int32_t>(n), &got);
                ASSERT_TRUE(
                    sameValue(got, orderedDeviation(input.data(), static_cast<std::int32_t>(n), (offset & 8) != 0)))
                    << n << " at " << offset;
            }
    double out;
    expectControlWordKept([&] { kernel().stdDevF64(rough.data(), 37, &out); });
}

TEST_P(FillExtremeSseBuilds, DeviationOfDoublesWorkedValues)
{
    const double values[] = {1, 2, 3, 4};
    double out = 0;
    kernel().stdDevF64(values, 4, &out);
    EXPECT_EQ(out, 1.2909944487358056);
    kernel().stdDevF64(values, 1, &out);
    EXPECT_TRUE(std::isnan(out));
}

// Exact sums, then the double arithmetic of the result in the caller's rounding mode.
std::int32_t referenceDeviation16(std::int64_t s, std::int64_t q, std::int32_t n, std::int32_t sf)
{
    const double root = deviation(static_cast<double>(s), static_cast<double>(q), n);
    const double factor = sf >= 1023    ? 0.0
                          : sf <= -1024 ? std::numeric_limits<double>::infinity()
                                        : std::ldexp(1.0, -sf);
    const double scaled = root * factor;
    return static_cast<std::int32_t>(std::nearbyint(scaled <= 2147483647.0 ? scaled : 2147483647.0));
}

std::int32_t referenceDeviation16(const std::int16_t* x, std::int32_t n, std::int32_t sf)
{
    std::int64_t s = 0, q = 0;
    for (std::int32_t i = 0; i < n; ++i)
    {
        s += x[i];
        q += std::int64_t{x[i]} * x[i];
    }
    return referenceDeviation16(s, q, n, sf);
}

std::int32_t deviation16(const fillExtremeHarness::SseBuildKernels& k, const void* src, std::int32_t n, std::int32_t sf)
{
    std::int32_t out = -12345;
    k.stdDevI16(static_cast<const std::int16_t*>(src), n, &out, sf);
    return out;
}

TEST_P(FillExtremeSseBuilds, DeviationOfShortsAtEveryByteAddressAndScale)
{
    const std::vector<std::int16_t> input = mixedIntegers<std::int16_t>(longestLength(), 103);
    for (const std::size_t n : lengths())
        for (std::size_t offset = 0; offset < 16; ++offset)
        {
            Guarded<unsigned char> bytes(2 * n, offset); // odd offsets too: the kernel allows them
            std::memcpy(bytes.data(), input.data(), 2 * n);
            for (const std::int32_t sf : {0, -3, 9})
                ASSERT_EQ(deviation16(kernel(), bytes.data(), static_cast<std::int32_t>(n), sf),
                          referenceDeviation16(input.data(), static_cast<std::int32_t>(n), sf))
                    << n << " at " << offset << ", scale factor " << sf;
        }
    expectControlWordKept([&] { deviation16(kernel(), input.data(), 37, -2); });
}

TEST_P(FillExtremeSseBuilds, DeviationOfShortsScaleFactorsCapAndRounding)
{
    const std::int16_t small[] = {1, 2, 3, 4}; // root sqrt(20 / 12) = 1.29...
    struct Case
    {
        std::int32_t sf, expected;
    };
    const auto rootTimes2To30 = static_cast<std::int32_t>(std::nearbyint(std::sqrt(20.0 / 12.0) * 0x1p30));
    for (const Case c :
         {Case{0, 1}, Case{-1, 3}, Case{-4, 21}, Case{1, 1}, Case{1022, 0}, Case{1023, 0}, Case{INT32_MAX, 0},
          Case{-1024, INT32_MAX}, Case{INT32_MIN, INT32_MAX}, Case{-31, INT32_MAX}, Case{-30, rootTimes2To30}})
        EXPECT_EQ(deviation16(kernel(), small, 4, c.sf), c.expected) << "scale factor " << c.sf;
    // A root of 0 times infinity is NaN, which also goes to the cap; so does a single element.
    const std::int16_t flat[] = {7, 7, 7};
    EXPECT_EQ(deviation16(kernel(), flat, 3, -1024), INT32_MAX);
    EXPECT_EQ(deviation16(kernel(), flat, 3, 0), 0);
    EXPECT_EQ(deviation16(kernel(), flat, 1, 0), INT32_MAX);
    // 2.58... under the caller's rounding mode.
    const unsigned control = _mm_getcsr() & ~0x3Fu & ~_MM_ROUND_MASK;
    std::int32_t down = 0, up = 0;
    withControlWord(control | _MM_ROUND_DOWN, [&] { down = deviation16(kernel(), small, 4, -1); });
    withControlWord(control | _MM_ROUND_UP, [&] { up = deviation16(kernel(), small, 4, -1); });
    EXPECT_EQ(down, 2);
    EXPECT_EQ(up, 3);
}

// Pairs of -32768 square to 2^31 together, which must count as unsigned; over 5 * 65536 + 5
// elements the 32-bit partial sums are emptied five times, and without that they would wrap.
TEST_P(FillExtremeSseBuilds, DeviationOfShortsAcrossTheirPartialSums)
{
    std::vector<std::int16_t> pairs(64);
    for (std::size_t i = 0; i < pairs.size(); ++i)
        pairs[i] = i % 4 < 2 ? std::int16_t{-32768} : std::int16_t{0};
    Guarded<std::int16_t> aligned(pairs.size(), 0);
    aligned.fill(pairs);
    EXPECT_EQ(deviation16(kernel(), aligned.data(), 64, 0), referenceDeviation16(pairs.data(), 64, 0));
    EXPECT_GT(referenceDeviation16(pairs.data(), 64, 0), 0);

    const std::int32_t n = 5 * 65536 + 5;
    const std::vector<std::int16_t> lowest(static_cast<std::size_t>(n), -32768);
    EXPECT_EQ(deviation16(kernel(), lowest.data(), n, -20), 0);
    const std::vector<std::int16_t> mixed = mixedIntegers<std::int16_t>(static_cast<std::size_t>(n) + 1, 104);
    for (const std::size_t shift : {0u, 3u})
        EXPECT_EQ(deviation16(kernel(), mixed.data() + shift, n - 3, -8),
                  referenceDeviation16(mixed.data() + shift, n - 3, -8))
            << shift;
}

// Every 16-bit value once: S = -32768, and Q exact in 64 bits.
TEST_P(FillExtremeSseBuilds, DeviationOfEveryShortValue)
{
    const std::vector<std::int16_t> values = fillExtremeHarness::everyShort(106);
    const auto n = static_cast<std::int32_t>(values.size());
    for (const std::size_t offset : {0u, 1u, 10u})
    {
        Guarded<unsigned char> bytes(2 * values.size(), offset);
        std::memcpy(bytes.data(), values.data(), bytes.count());
        for (const std::int32_t sf : {0, -15, 3})
            EXPECT_EQ(deviation16(kernel(), bytes.data(), n, sf), referenceDeviation16(values.data(), n, sf))
                << offset << ", " << sf;
    }
}

// count elements that repeat one block: the block's pages mapped again and again, so that even
// 2^31 - 1 elements take only the block's memory.
class RepeatedBlock
{
public:
    RepeatedBlock(const std::vector<std::int16_t>& block, std::size_t count)
    {
        const std::size_t blockBytes = block.size() * sizeof(std::int16_t);
        bytes = (count * sizeof(std::int16_t) + blockBytes - 1) / blockBytes * blockBytes;
        const int fd = memfd_create("repeated-block", 0);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(blockBytes)) != 0 ||
            write(fd, block.data(), blockBytes) != static_cast<ssize_t>(blockBytes))
            return;
        void* reserved = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (reserved != MAP_FAILED)
        {
            base = static_cast<unsigned char*>(reserved);
            for (std::size_t at = 0; at < bytes && base != nullptr; at += blockBytes)
                if (mmap(base + at, blockBytes, PROT_READ, MAP_SHARED | MAP_FIXED, fd, 0) == MAP_FAILED)
                    base = nullptr;
            if (base == nullptr)
                munmap(reserved, bytes);
        }
        close(fd);
    }
    RepeatedBlock(const RepeatedBlock&) = delete;
    RepeatedBlock& operator=(const RepeatedBlock&) = delete;
    ~RepeatedBlock()
    {
        if (base != nullptr)
            munmap(base, bytes);
    }

    const std::int16_t* data() const { return reinterpret_cast<const std::int16_t*>(base); }

private:
    unsigned char* base = nullptr;
    std::size_t bytes = 0;
};

TEST_P(FillExtremeSseBuilds, DeviationOfShortsAtTheLargestCount)
{
    if (std::getenv("MELVORA_VARIANTS_EXHAUSTIVE") == nullptr)
        GTEST_SKIP() << "set MELVORA_VARIANTS_EXHAUSTIVE=1 to sum 2^31 - 1 elements";
    constexpr std::int32_t n = INT32_MAX;
    constexpr std::size_t blockLength = std::size_t{1} << 19; // 1 MiB
    for (const bool extremes : {true, false})
    {
        std::vector<std::int16_t> block = mixedIntegers<std::int16_t>(blockLength, 105);
        if (extremes)
            std::fill(block.begin(), block.end(), std::int16_t{-32768});
        const RepeatedBlock view(block, n);
        ASSERT_NE(view.data(), nullptr) << "could not map the repeated block";
        // Exact sums over the whole blocks and the part of the last one.
        std::int64_t blockSum = 0, blockSquares = 0, partSum = 0, partSquares = 0;
        const std::size_t whole = n / blockLength, part = n % blockLength;
        for (std::size_t i = 0; i < blockLength; ++i)
        {
            const std::int64_t x = block[i];
            blockSum += x;
            blockSquares += x * x;
            if (i < part)
            {
                partSum += x;
                partSquares += x * x;
            }
        }
        const std::int64_t s = static_cast<std::int64_t>(whole) * blockSum + partSum;
        const std::int64_t q = static_cast<std::int64_t>(whole) * blockSquares + partSquares;
        const std::int32_t got = deviation16(kernel(), view.data(), n, -4);
        EXPECT_EQ(got, referenceDeviation16(s, q, n, -4)) << (extremes ? "-32768" : "mixed");
        EXPECT_TRUE(!extremes || got == 0) << "a constant vector deviates by " << got;
    }
}
} // namespace standard_deviation_test
