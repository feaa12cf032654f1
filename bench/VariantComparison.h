#pragma once

// The comparison that every VectorVariants/<kernel>/<build>/<n> benchmark runs: one kernel of one
// build against a plain scalar loop that computes the same result, both timed in the same run
// over the same data of n elements (complex ones: n complex elements). Counter vsScalar = scalar
// time / kernel time (the kernel's speed-up). Builds this processor lacks are skipped. The arrays
// come from the allocator, 16-byte aligned, so the kernels run their aligned loops. In-place
// kernels see their own output again from the second iteration on (as does their scalar loop): a
// threshold's steady state, where little or nothing changes.

#include "dsp/primitives/variants/vector/VectorVariantKernels.h"
#include "dsp/vector/Dispatch.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace variantComparison
{
using Clock = std::chrono::steady_clock;
using I16 = std::int16_t;
using I32 = std::int32_t;
using I64 = std::int64_t;

// Magnitudes spread around the levels below, so that about half of the elements are selected.
struct Data
{
    explicit Data(int n)
    {
        std::mt19937 generator(static_cast<unsigned>(n));
        std::uniform_real_distribution<double> uniform(-1.2, 1.2);
        const auto size = static_cast<std::size_t>(2 * n);
        for (std::size_t i = 0; i < size; ++i)
        {
            fa.push_back(static_cast<float>(uniform(generator)));
            fb.push_back(static_cast<float>(uniform(generator)));
            da.push_back(uniform(generator));
            db.push_back(uniform(generator));
            sa.push_back(static_cast<I16>(uniform(generator) * 200));
            sb.push_back(static_cast<I16>(uniform(generator) * 200));
            ia.push_back(static_cast<I32>(uniform(generator) * 1e6));
            ib.push_back(static_cast<I32>(uniform(generator) * 1e6));
        }
        fOut = fa;
        dOut = da;
        sOut = sa;
        iOut.resize(size);
        lOut.resize(size);
    }

    std::vector<float> fa, fb, fOut;
    std::vector<double> da, db, dOut;
    std::vector<I16> sa, sb, sOut;
    std::vector<I32> ia, ib, iOut;
    std::vector<I64> lOut;
    double dResult[2] = {};
    float fResult[2] = {};
};

struct Row
{
    const char* kernel;
    const char* build;
    int level;
    void (*run)(Data& d, int n);
    void (*scalar)(Data& d, int n);
};

inline void compare(benchmark::State& state, const Row& row)
{
    if (tvrfChooseLevel(-1) < row.level)
    {
        state.SkipWithError("this processor cannot run the build");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    Data data(n);

    const auto kernelStart = Clock::now();
    for (auto _ : state)
    {
        row.run(data, n);
        benchmark::ClobberMemory();
    }
    const double kernelSeconds = std::chrono::duration<double>(Clock::now() - kernelStart).count();

    const auto scalarStart = Clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
    {
        row.scalar(data, n);
        benchmark::ClobberMemory();
    }
    const double scalarSeconds = std::chrono::duration<double>(Clock::now() - scalarStart).count();
    state.counters["vsScalar"] = scalarSeconds / kernelSeconds;
}

// A kernel's rows: `call` is its argument list over Data d and the count n, `scalar` the loop it
// is timed against.
#define VARIANT_ROW(kernel, suffix, build, level, call, scalar)                                                        \
    Row                                                                                                                \
    {                                                                                                                  \
#kernel, build, level, [](Data & d, int n) { kernel##suffix call; }, scalar                                    \
    }
#define VARIANT_THREE_BUILDS(kernel, call, scalar)                                                                     \
    VARIANT_ROW(kernel, _AVX, "Avx", cpuLevelAvx, call, scalar),                                                       \
        VARIANT_ROW(kernel, _SSE41, "Sse41", cpuLevelSse42, call, scalar),                                             \
        VARIANT_ROW(kernel, _SSE3, "Sse3", cpuLevelSse3, call, scalar)
#define VARIANT_TWO_BUILDS(kernel, call, scalar)                                                                       \
    VARIANT_ROW(kernel, _SSE41, "Sse41", cpuLevelSse42, call, scalar),                                                 \
        VARIANT_ROW(kernel, _SSE3, "Sse3", cpuLevelSse3, call, scalar)
#define VARIANT_SSE3_BUILD(kernel, call, scalar) VARIANT_ROW(kernel, _SSE3, "Sse3", cpuLevelSse3, call, scalar)
// The L23 build is timed wherever SSE3 runs, which covers every set it may be compiled for.
#define VARIANT_L23_BUILD(kernel, call, scalar) VARIANT_ROW(kernel, _L23, "L23", cpuLevelSse3, call, scalar)
#define VARIANT_FOUR_BUILDS(kernel, call, scalar)                                                                      \
    VARIANT_THREE_BUILDS(kernel, call, scalar), VARIANT_L23_BUILD(kernel, call, scalar)
#define VARIANT_SSE_L23_BUILDS(kernel, call, scalar)                                                                   \
    VARIANT_TWO_BUILDS(kernel, call, scalar), VARIANT_L23_BUILD(kernel, call, scalar)

// Registers VectorVariants/<kernel>/<build> at 1024 and 4096 elements for each row.
template <std::size_t count>
bool registerRows(const Row (&rows)[count])
{
    for (const Row& row : rows)
    {
        const std::string name = std::string("VectorVariants/") + row.kernel + "/" + row.build;
        benchmark::RegisterBenchmark(name.c_str(), compare, row)->Arg(1024)->Arg(4096);
    }
    return true;
}
} // namespace variantComparison
