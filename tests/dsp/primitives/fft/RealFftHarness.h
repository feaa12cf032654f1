#pragma once

// One record of a real FFT build in blocks of exactly the sizes that its size query reports, each
// starting off any alignment, so that the sanitizer sees every access beyond them.

#include "dsp/primitives/fft/RealFftPrimitives.h"
#include "dsp/vector/Dispatch.h"

#include <gtest/gtest.h>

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

// A byte block of exactly `bytes` bytes whose start is `offset` bytes past a 32-byte boundary.
class OddBlock
{
public:
    OddBlock(int bytes, std::size_t offset) : storage(new unsigned char[static_cast<std::size_t>(bytes) + offset + 32])
    {
        auto at = reinterpret_cast<std::uintptr_t>(storage.get());
        at = (at + 31) / 32 * 32 + offset;
        start = reinterpret_cast<unsigned char*>(at);
        if (bytes == 0)
            start = nullptr;
    }

    void* get() const { return start; }

private:
    std::unique_ptr<unsigned char[]> storage;
    unsigned char* start;
};

struct Record
{
    Record(const RealFftBuild& b, int order, int mode = fftScaling::none, std::size_t offset = 3)
        : build(b)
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
} // namespace realFftHarness
