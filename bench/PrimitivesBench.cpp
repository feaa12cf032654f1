// VectorPrimitives/<operation>/<build>/<n>: each build's entry against the portable table's slot
// for the same operation, both timed in the same run over the same data, for n elements (complex
// values for magnitude and phase, floats otherwise). Builds this processor lacks are skipped.
// Counter vsPortable = portable time / build time (the build's speed-up).

#include "dsp/primitives/vector/VectorPrimitives.h"
#include "dsp/vector/Dispatch.h"
#include "dsp/vector/VectorTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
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

const Operation operations[] = {
    {"Zero", [](const PrimitiveBuild& b, Operands& o, int n) { b.zero(o.out.data(), n); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.zero(o.out.data(), n); }},
    {"ThresholdBelow", [](const PrimitiveBuild& b, Operands& o, int n) { b.thresholdBelow(o.values.data(), n, 0.0f, 0.0f); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.thresholdBelow(o.values.data(), 0.0f, 0.0f, n); }},
    {"ThresholdAbove", [](const PrimitiveBuild& b, Operands& o, int n) { b.thresholdAbove(o.values.data(), n, 2.0f, 2.0f); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.thresholdAbove(o.values.data(), 2.0f, 2.0f, n); }},
    {"AddConst", [](const PrimitiveBuild& b, Operands& o, int n) { b.addConst(1e-6f, o.values.data(), n); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.addConst(o.values.data(), 1e-6f, n); }},
    {"MulConst", [](const PrimitiveBuild& b, Operands& o, int n) { b.mulConst(-1.0f, o.values.data(), n); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.mulConst(o.values.data(), -1.0f, n); }},
    {"Add", [](const PrimitiveBuild& b, Operands& o, int n) { b.add(o.small.data(), o.values.data(), n); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.add(o.values.data(), o.small.data(), n); }},
    {"Sub", [](const PrimitiveBuild& b, Operands& o, int n) { b.sub(o.small.data(), o.values.data(), n); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.sub(o.values.data(), o.small.data(), n); }},
    {"Mul", [](const PrimitiveBuild& b, Operands& o, int n) { b.mul(o.signs.data(), o.values.data(), n); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.mul(o.values.data(), o.signs.data(), n); }},
    {"AddProduct", [](const PrimitiveBuild& b, Operands& o, int n) { b.addProduct(o.small.data(), o.signs.data(), o.values.data(), n); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.addProduct(o.values.data(), o.small.data(), o.signs.data(), n); }},
    {"Abs", [](const PrimitiveBuild& b, Operands& o, int n) { b.abs(o.values.data(), n); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.abs(o.values.data(), n); }},
    {"Magnitude", [](const PrimitiveBuild& b, Operands& o, int n) { b.magnitude(o.values.data(), o.out.data(), n); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.magnitude(o.out.data(), o.values.data(), n); }},
    {"Phase", [](const PrimitiveBuild& b, Operands& o, int n) { b.phase(o.values.data(), o.out.data(), n); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.phase(o.out.data(), o.values.data(), n); }},
    {"MulPackedSpectrum", [](const PrimitiveBuild& b, Operands& o, int n) { b.mulPackedSpectrum(o.rotations.data(), o.values.data(), n); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.mulPacked(o.values.data(), o.rotations.data(), n / 2); }},
    {"WrapPhase", [](const PrimitiveBuild& b, Operands& o, int n) { b.wrapPhase(o.out.data(), o.values.data(), n); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.wrapPhase(o.out.data(), o.values.data(), n); }},
    // Dividing by +-1 and taking roots of positive values keep the operands normal however often
    // they repeat; the exponential starts from a fresh copy each time (the copy is timed on both
    // sides), the logarithm's floor at 1 puts its results (0.99) back to 2.7 each time.
    {"Div", [](const PrimitiveBuild& b, Operands& o, int n) { b.div(o.signs.data(), o.values.data(), n); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.div(o.values.data(), o.signs.data(), n); }},
    {"Sqrt", [](const PrimitiveBuild& b, Operands& o, int n) { b.sqrt(o.small.data(), n); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.sqrt(o.small.data(), n); }},
    {"Exp",
     [](const PrimitiveBuild& b, Operands& o, int n) {
         std::copy_n(o.values.begin(), n, o.out.begin());
         b.exp(o.out.data(), n);
     },
     [](const tvrfVectorTable& t, Operands& o, int n) {
         std::copy_n(o.values.begin(), n, o.out.begin());
         t.exp(o.out.data(), n);
     }},
    {"LnFloor",
     [](const PrimitiveBuild& b, Operands& o, int n) {
         b.thresholdBelow(o.out.data(), n, 1.0f, 2.7f);
         b.ln(o.out.data(), n);
     },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.lnFloor(o.out.data(), 1.0f, 2.7f, n); }},
};

// One SSE2 build serves every level's table, so the build argument goes unused.
const Operation mulAddPacked = {
    "MulAddPacked",
    [](const PrimitiveBuild&, Operands& o, int n) { tvrfMulAddPacked_SSE2(o.out.data(), o.values.data(), o.rotations.data(), n / 2); },
    [](const tvrfVectorTable& t, Operands& o, int n) { t.mulAddPacked(o.out.data(), o.values.data(), o.rotations.data(), n / 2); }};

void compare(benchmark::State& state, const Operation& operation, const PrimitiveBuild& build, int level)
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

const bool registered = [] {
    const struct
    {
        const PrimitiveBuild* build;
        const char* name;
        int level;
    } builds[] = {{&primitivesAvx, "Avx", cpuLevelAvx}, {&primitivesSse41, "Sse41", cpuLevelSse42}, {&primitivesSse3, "Sse3", cpuLevelSse3}};
    for (const Operation& operation : operations)
        for (const auto& b : builds)
        {
            const std::string name = std::string("VectorPrimitives/") + operation.name + "/" + b.name;
            benchmark::RegisterBenchmark(name.c_str(), compare, operation, *b.build, b.level)->Arg(1024)->Arg(4096);
        }
    benchmark::RegisterBenchmark("VectorPrimitives/MulAddPacked/Sse2", compare, mulAddPacked, primitivesSse3, cpuLevelSse2)
        ->Arg(1024)
        ->Arg(4096);
    return true;
}();
} // namespace
