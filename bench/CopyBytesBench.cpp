// VectorPrimitives/CopyBytes/Avx/<bytes>: the AVX build's byte copy against the C library's memcpy,
// both timed in the same run on the same buffers. Below 32768 bytes the copy is copyBytes_AVX,
// from there on moveBytes, the split its callers use. Skipped without AVX.
// Counter vsMemcpy = memcpy time / kernel time.

#include "dsp/primitives/vector/VectorPrimitives.h"
#include "dsp/vector/Dispatch.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

void copyAgainstMemcpy(benchmark::State& state)
{
    if (tvrfChooseLevel(-1) < cpuLevelAvx)
    {
        state.SkipWithError("this processor cannot run the AVX build");
        return;
    }
    const int bytes = static_cast<int>(state.range(0));
    const auto size = static_cast<std::size_t>(bytes);
    std::vector<unsigned char> source(size, 0x3C), destination(size);
    const auto copy = bytes < 32768 ? copyBytes_AVX : moveBytes;

    const auto kernelStart = Clock::now();
    for (auto _ : state)
    {
        copy(source.data(), destination.data(), bytes);
        benchmark::ClobberMemory();
    }
    const double kernelSeconds = std::chrono::duration<double>(Clock::now() - kernelStart).count();

    const auto memcpyStart = Clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
    {
        std::memcpy(destination.data(), source.data(), size);
        benchmark::ClobberMemory();
    }
    const double memcpySeconds = std::chrono::duration<double>(Clock::now() - memcpyStart).count();
    state.counters["vsMemcpy"] = memcpySeconds / kernelSeconds;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
}

// 1024 and 4096 floats, and a block of 1 MiB for the string moves.
BENCHMARK(copyAgainstMemcpy)->Name("VectorPrimitives/CopyBytes/Avx")->Arg(4096)->Arg(16384)->Arg(1 << 20);
} // namespace
