#pragma once

// The comparison that every VectorPrimitives/<operation>/<build>/<n> benchmark runs: a build's
// entry against the portable table's slot for the same operation, both timed in the same run over
// the same data, for n elements. Builds this processor lacks are skipped.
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

namespace primitiveComparison
{
using Clock = std::chrono::steady_clock;

// Operands chosen so that repeating an operation in place never drifts into subnormals or
// overflow, which would time the processor's slow paths instead of the kernels.
struct Operands
{
    explicit Operands(int n)
    {
        std::mt19937 generator(static_cast<unsigned>(n));
        std::uniform_real_distribution<float> uniform(0.5f, 2.0f);
        const auto size = static_cast<std::size_t>(2 * n);
        for (std::size_t i = 0; i < size; ++i)
        {
            values.push_back((i % 2 != 0 ? -1.0f : 1.0f) * uniform(generator));
            small.push_back(1e-6f * uniform(generator));
            signs.push_back(i % 3 != 0 ? 1.0f : -1.0f);
            const float angle = uniform(generator) * 3.0f;
            rotations.push_back(i % 2 == 0 ? std::cos(angle) : std::sin(angle));
        }
        rotations[0] = 1.0f;
        rotations[1] = -1.0f;
        out.resize(size);
    }

    std::vector<float> values, small, signs, rotations, out;
};

struct Operation
{
    const char* name;
    void (*build)(const PrimitiveBuild& b, Operands& o, int n);
    void (*portable)(const tvrfVectorTable& t, Operands& o, int n);
};

inline void compare(benchmark::State& state, const Operation& operation, const PrimitiveBuild& build, int level)
{
    if (tvrfChooseLevel(-1) < level)
    {
        state.SkipWithError("this processor cannot run the build");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    Operands operands(n);

    const auto buildStart = Clock::now();
    for (auto _ : state)
    {
        operation.build(build, operands, n);
        benchmark::ClobberMemory();
    }
    const double buildSeconds = std::chrono::duration<double>(Clock::now() - buildStart).count();

    const tvrfVectorTable& portable = tvrfPortableVectorTable;
    const auto portableStart = Clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
    {
        operation.portable(portable, operands, n);
        benchmark::ClobberMemory();
    }
    const double portableSeconds = std::chrono::duration<double>(Clock::now() - portableStart).count();
    state.counters["vsPortable"] = portableSeconds / buildSeconds;
}

// Registers VectorPrimitives/<operation>/<build> at 1024 and 4096 elements for each build.
inline void registerForEveryBuild(const Operation* begin, const Operation* end)
{
    const struct
    {
        const PrimitiveBuild* build;
        const char* name;
        int level;
    } builds[] = {{&primitivesAvx, "Avx", cpuLevelAvx},
                  {&primitivesSse41, "Sse41", cpuLevelSse42},
                  {&primitivesSse3, "Sse3", cpuLevelSse3}};
    for (const Operation* operation = begin; operation != end; ++operation)
        for (const auto& b : builds)
        {
            const std::string name = std::string("VectorPrimitives/") + operation->name + "/" + b.name;
            benchmark::RegisterBenchmark(name.c_str(), compare, *operation, *b.build, b.level)->Arg(1024)->Arg(4096);
        }
}
} // namespace primitiveComparison
