#pragma once

// One record of a real FFT build in blocks of exactly the sizes that its size query reports, each
// starting off any alignment, so that the sanitizer sees every access beyond them.

#include "dsp/primitives/fft/RealFftPrimitives.h"
#include "dsp/vector/Dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace realFftHarness
{
struct BuildCase
{
    const RealFftBuild* build;
    int level; // the lowest processor level that can run it
};

inline const BuildCase buildCases[] = {
    {&realFftAvx, cpuLevelAvx},
    {&realFftSse41, cpuLevelSse42},
    {&realFftSse3, cpuLevelSse2},
};

// Skips the calling test on a processor that cannot run the build.
inline bool runnable(const BuildCase& c)
{
    return tvrfChooseLevel(-1) >= c.level;
}

// A byte block of exactly `bytes` bytes whose start is `offset` bytes past a 32-byte boundary,
// between guard bytes that a stray write would change (the sanitizer cannot see the alignment slack).
class OddBlock
{
public:
    OddBlock(int bytes, std::size_t offset)
        : size(static_cast<std::size_t>(bytes)),
          storage(size + offset + 32 + 2 * guardBytes, guardByte)
    {
        auto at = reinterpret_cast<std::uintptr_t>(storage.data()) + guardBytes;
        at = (at + 31) / 32 * 32 + offset;
        start = reinterpret_cast<unsigned char*>(at);
    }

    void* get() const { return size == 0 ? nullptr : start; }

    bool guardsIntact() const
    {
        const auto head = static_cast<std::size_t>(start - storage.data());
        const auto isGuard = [](unsigned char b) { return b == guardByte; };
        return std::all_of(storage.begin(), storage.begin() + static_cast<std::ptrdiff_t>(head), isGuard) &&
               std::all_of(storage.begin() + static_cast<std::ptrdiff_t>(head + size), storage.end(), isGuard);
    }

private:
    static constexpr std::size_t guardBytes = 64;
    static constexpr unsigned char guardByte = 0xA5;
    std::size_t size;
    std::vector<unsigned char> storage;
    unsigned char* start;
};

struct Record
{
    Record(const RealFftBuild& b, int order, int mode = fftScaling::none, std::size_t offset = 3) : build(b)
    {
        status = b.getSize(order, mode, 1, &recordBytes, &initBytes, &workBytes);
        if (status != fftStatus::ok)
            return;
        recordBlock = std::make_unique<OddBlock>(recordBytes, offset);
        initBlock = std::make_unique<OddBlock>(initBytes, offset + 5);
        workBlock = std::make_unique<OddBlock>(workBytes, offset + 9);
        status = b.init(&spec, order, mode, 1, recordBlock->get(), initBlock->get());
    }

    int forward(const float* src, float* dst) const { return build.forward(src, dst, spec, workBlock->get()); }
    int inverse(const float* src, float* dst) const { return build.inverse(src, dst, spec, workBlock->get()); }

    // Nothing written outside the record block, the init buffer and the work buffer.
    bool guardsIntact() const
    {
        return status != fftStatus::ok ||
               (recordBlock->guardsIntact() && initBlock->guardsIntact() && workBlock->guardsIntact());
    }

    const RealFftBuild& build;
    int status;
    int recordBytes = 0, initBytes = 0, workBytes = 0;
    std::unique_ptr<OddBlock> recordBlock, initBlock, workBlock;
    RealFftSpec* spec = nullptr;
};

inline std::string caseName(const BuildCase& c, int order)
{
    std::string name = c.build->name;
    if (name == "SSE4.1")
        name = "SSE41";
    return name + "_" + std::to_string(order);
}
// x with its low `bits` bits in reverse order.
inline std::size_t reversedIndex(std::size_t x, int bits)
{
    std::size_t r = 0;
    for (int b = 0; b < bits; ++b)
        r |= ((x >> b) & 1) << (bits - 1 - b);
    return r;
}

// The largest absolute difference between a float result and its reference, element by element.
template <class Reference>
double largestDifference(const std::vector<float>& got, const std::vector<Reference>& want)
{
    double worst = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        worst = std::max(worst, std::abs(static_cast<double>(got[i]) - static_cast<double>(want[i])));
    return worst;
}

} // namespace realFftHarness
