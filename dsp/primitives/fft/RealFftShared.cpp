#include "dsp/primitives/fft/RealFftShared.h"

#include "dsp/vector/platform/PrimitiveAlloc.h"

#include <array>
#include <cmath>
#include <numbers>

namespace
{
constexpr int sineTable1024Entries = 257;

int roundUp32(int bytes)
{
    return (bytes + 31) & ~31;
}
} // namespace

const float* fftSineTable1024()
{
    static const std::array<float, sineTable1024Entries> table = [] {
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
    return mode == fftScaling::forwardByN || mode == fftScaling::inverseByN || mode == fftScaling::bothBySqrtN
        || mode == fftScaling::none;
}

int fftRealSizes(const FftBuildOrders& orders, int order, int mode, int* recordBytes, int* initBytes, int* workBytes)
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
    const int n = 1 << order;
    const int m = n / 2;
    if (order <= orders.complexLimit)
    {
        // The post- and pre-processing tables alone, N/4 pairs each; no work buffer.
        *recordBytes = 2 * roundUp32(2 * n) + 192;
        *initBytes = 0;
        *workBytes = 0;
        return fftStatus::ok;
    }
    // Core twiddles 8M bytes and M/4 + 1 ints of bit-reversal table; the post- and pre-processing
    // tables N/4 pairs each, or in two levels 1024 fine pairs and one coarse pair per 1024 bins;
    // 192 bytes for the record and the alignment slack.
    const int tables = roundUp32(8 * m + 8) + roundUp32(m + 4);
    const int spectrumTable = order < orders.twoLevel ? roundUp32(2 * n) : roundUp32(8 * (n / 4096) + 8 * fftFineEntries);
    *recordBytes = tables + 2 * spectrumTable + 192;
    *initBytes = order >= 11 ? roundUp32(n + 4) + 32 : 0;
    *workBytes = roundUp32(8 * m) + 32;
    return fftStatus::ok;
}
