// VectorPrimitives/SinCos/<build>/<n> and VectorPrimitives/SinCosLarge/<build>/<n>: each build's
// sine-cosine entry against the portable table's slot (the C library's sinf and cosf), both timed in
// the same run on the same n arguments: |x| <= 100 (the blocks' fast path), and magnitudes from
// 10^4 to 10^38 (every block element by element). Builds this processor lacks are skipped.
// Counter vsPortable = portable time / build time (the build's speed-up).

#include "dsp/primitives/vector/VectorPrimitives.h"
#include "dsp/vector/Dispatch.h"
#include "dsp/vector/VectorTable.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

std::vector<float> arguments(int n, bool large)
{
    std::mt19937 generator(static_cast<unsigned>(n));
    std::uniform_real_distribution<double> small(-100.0, 100.0), exponent(4.0, 38.0);
    std::vector<float> x(static_cast<std::size_t>(n));
    for (float& f : x)
        f = static_cast<float>(large ? (generator() % 2 != 0 ? -1.0 : 1.0) * std::pow(10.0, exponent(generator))
                                     : small(generator));
    return x;
}

void compare(benchmark::State& state, const PrimitiveBuild& build, int level, bool large)
{
    if (tvrfChooseLevel(-1) < level)
    {
        state.SkipWithError("this processor cannot run the build");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> x = arguments(n, large);
    std::vector<float> sine(x.size()), cosine(x.size());

    const auto buildStart = Clock::now();
    for (auto _ : state)
    {
        build.sinCos(x.data(), sine.data(), cosine.data(), n);
        benchmark::ClobberMemory();
    }
    const double buildSeconds = std::chrono::duration<double>(Clock::now() - buildStart).count();

    const tvrfVectorTable& portable = tvrfPortableVectorTable;
    const auto portableStart = Clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
    {
        portable.sinCos(sine.data(), cosine.data(), x.data(), n);
        benchmark::ClobberMemory();
    }
    const double portableSeconds = std::chrono::duration<double>(Clock::now() - portableStart).count();
    state.counters["vsPortable"] = portableSeconds / buildSeconds;
}

const bool registered = []
{
    const struct
    {
        const PrimitiveBuild* build;
        const char* name;
        int level;
    } builds[] = {{&primitivesAvx, "Avx", cpuLevelAvx},
                  {&primitivesSse41, "Sse41", cpuLevelSse42},
                  {&primitivesSse3, "Sse3", cpuLevelSse3}};
    for (const bool large : {false, true})
        for (const auto& b : builds)
        {
            const std::string name = std::string("VectorPrimitives/") + (large ? "SinCosLarge/" : "SinCos/") + b.name;
            benchmark::RegisterBenchmark(name.c_str(), compare, *b.build, b.level, large)->Arg(1024)->Arg(4096);
        }
    return true;
}();
} // namespace
