#include "dsp/primitives/fft/RealFftShared.h"

#include "dsp/vector/platform/PrimitiveAlloc.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace
{
constexpr int sineTable1024Entries = 257;

std::int64_t roundUp32(std::int64_t bytes)
{
    return (bytes + 31) & ~std::int64_t{31};
}

// x with its low `bits` bits in reverse order.
int reversed(int x, int bits)
{
    int r = 0;
    for (int b = 0; b < bits; ++b)
        r |= ((x >> b) & 1) << (bits - 1 - b);
    return r;
}
} // namespace

const float* fftSineTable1024()
{
    static const std::array<float, sineTable1024Entries> table = []
    {
        std::array<float, sineTable1024Entries> s{};
        for (int j = 0; j < sineTable1024Entries; ++j)
            s[j] = static_cast<float>(std::sin(2.0 * std::numbers::pi * j / 1024.0));
        s[256] = 1.0f; // sin(pi/2) in double is 1 already; exact by construction all the same
        return s;
    }();
    return table.data();
}

void* fftBuildBitReverse(int m, void* destination)
{
    if (m < 2)
        return destination;
    auto* b = static_cast<std::int32_t*>(destination);
    const int count = 1 << (m - 2);
    // Reverse-carry increment: c follows rev(i) without reversing any index bit by bit.
    int c = 0;
    b[0] = 0;
    for (int i = 1; i < count; ++i)
    {
        int d = count >> 1;
        while (c >= d && d > 0)
        {
            c -= d;
            d >>= 1;
        }
        c += d;
        b[i] = 2 * c;
    }
    b[count] = 0; // the terminator
    return fftAlignUp(b + count + 1);
}

void* fftWorkAlloc(int bytes)
{
    return primAlignedAlloc(bytes);
}

void fftWorkFree(void* block)
{
    primAlignedFree(block);
}

bool fftValidScaling(int mode)
{
    return mode == fftScaling::forwardByN || mode == fftScaling::inverseByN || mode == fftScaling::bothBySqrtN ||
           mode == fftScaling::none;
}

int fftRealSizes(const FftBuildOrders& orders, const FftTableBytes& large, int order, int mode, int* recordBytes,
                 int* initBytes, int* workBytes)
{
    if (order < 0 || order > 30)
        return fftStatus::badOrder;
    if (recordBytes == nullptr || initBytes == nullptr || workBytes == nullptr)
        return fftStatus::nullPointer;
    if (!fftValidScaling(mode))
        return fftStatus::badScaling;
    if (order < orders.first || order > orders.last)
        return fftStatus::badOrder;
    constexpr int smallRecordBytes = 168; // the record and its alignment slack, no tables
    if (order <= 4)
    {
        *recordBytes = smallRecordBytes;
        *initBytes = 0;
        *workBytes = 0;
        return fftStatus::ok;
    }
    if (order <= orders.complexLimit)
    {
        // The post- and pre-processing tables alone, N/4 pairs each; no work buffer.
        *recordBytes = static_cast<int>(2 * roundUp32(std::int64_t{2} << order) + 192);
        *initBytes = 0;
        *workBytes = 0;
        return fftStatus::ok;
    }
    // Core twiddles 8M bytes and M/4 + 1 ints of bit-reversal table, or the large orders' tables;
    // the post- and pre-processing tables N/4 pairs each, or in two levels 1024 fine pairs and one
    // coarse pair per 1024 bins; 192 bytes for the record and the alignment slack. In 64 bits: the
    // largest orders' terms pass 2^31 on the way.
    const std::int64_t bigN = std::int64_t{1} << order;
    const std::int64_t bigM = bigN / 2;
    const bool coreOrder = order <= orders.lastCore;
    const std::int64_t tables = coreOrder ? roundUp32(8 * bigM + 8) + roundUp32(bigM + 4) : large.tables;
    const std::int64_t work = coreOrder ? roundUp32(8 * bigM) : large.work;
    const std::int64_t spectrumTable =
        order < orders.twoLevel ? roundUp32(2 * bigN) : roundUp32(8 * (bigN / 4096) + 8 * fftFineEntries);
    const std::int64_t record = tables + 2 * spectrumTable + 192;
    const std::int64_t init = order >= 11 ? roundUp32(bigN + 4) + 32 : 0;
    const std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    if (record > limit || init > limit || work + 32 > limit)
        return fftStatus::noWorkBuffer; // blocks no int can size: nothing written
    *recordBytes = static_cast<int>(record);
    *initBytes = static_cast<int>(init);
    *workBytes = static_cast<int>(work) + 32;
    return fftStatus::ok;
}

void* fftBuildSwapPairs(int bits, void* destination)
{
    auto* table = static_cast<std::int32_t*>(destination);
    const int b = bits - 2;
    const int count = 1 << b;
    int at = 0;
    for (int k = 1; k < count; ++k)
        if (k < reversed(k, b))
        {
            table[at++] = 4 * k;
            table[at++] = 4 * reversed(k, b);
        }
    table[at] = 0;
    int self = count - 1;
    for (int k = 1; k < count; ++k)
        if (k == reversed(k, b))
            table[self--] = 4 * k;
    table[count] = 0;
    return fftAlignUp(table + count + 1);
}

void* fftBuildBitReverse2Level(int m, void* destination)
{
    auto* p = static_cast<std::int32_t*>(destination);
    const int tiles = 1 << (m - 12);
    for (int j = 0; j < tiles; ++j)
        p[j] = 64 * reversed(j, m - 12);
    return fftBuildSwapPairs(12, p + tiles);
}
