// VectorPrimitives/<operation>/<build>/<n> of the memory, threshold, element-wise and
// complex-spectrum entries (n complex values for magnitude and phase, floats otherwise); see
// PrimitiveComparison.h.

#include "PrimitiveComparison.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
using namespace primitiveComparison;

// Each entry pairs a build's call with the portable table's call for the same work, but the two
// take arguments in different orders: the builds take sources before the destination and the count
// after the pointers, while the table takes the destination first and, for thresholds, the count
// last. Most operations run in place on the same buffers every iteration. MulPackedSpectrum and
// MulAddPacked hand the table n / 2, so at n = 1024 both sides cover the same 512 complex pairs.
const Operation operations[] = {
    {"Zero", [](const PrimitiveBuild& b, Operands& o, int n) { b.zero(o.out.data(), n); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.zero(o.out.data(), n); }},
    {"ThresholdBelow",
     [](const PrimitiveBuild& b, Operands& o, int n) { b.thresholdBelow(o.values.data(), n, 0.0f, 0.0f); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.thresholdBelow(o.values.data(), 0.0f, 0.0f, n); }},
    {"ThresholdAbove",
     [](const PrimitiveBuild& b, Operands& o, int n) { b.thresholdAbove(o.values.data(), n, 2.0f, 2.0f); },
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
    {"AddProduct",
     [](const PrimitiveBuild& b, Operands& o, int n)
     { b.addProduct(o.small.data(), o.signs.data(), o.values.data(), n); },
     [](const tvrfVectorTable& t, Operands& o, int n)
     { t.addProduct(o.values.data(), o.small.data(), o.signs.data(), n); }},
    {"Abs", [](const PrimitiveBuild& b, Operands& o, int n) { b.abs(o.values.data(), n); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.abs(o.values.data(), n); }},
    {"Magnitude", [](const PrimitiveBuild& b, Operands& o, int n) { b.magnitude(o.values.data(), o.out.data(), n); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.magnitude(o.out.data(), o.values.data(), n); }},
    {"Phase", [](const PrimitiveBuild& b, Operands& o, int n) { b.phase(o.values.data(), o.out.data(), n); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.phase(o.out.data(), o.values.data(), n); }},
    {"MulPackedSpectrum",
     [](const PrimitiveBuild& b, Operands& o, int n) { b.mulPackedSpectrum(o.rotations.data(), o.values.data(), n); },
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
     [](const PrimitiveBuild& b, Operands& o, int n)
     {
         // Only the first n of the 2n floats are copied, so exp works on values in ±[0.5, 2] each
         // time, whatever it wrote before.
         std::copy_n(o.values.begin(), n, o.out.begin());
         b.exp(o.out.data(), n);
     },
     [](const tvrfVectorTable& t, Operands& o, int n)
     {
         // The same copy as the build side, so that vsPortable compares copy plus exp with copy
         // plus exp.
         std::copy_n(o.values.begin(), n, o.out.begin());
         t.exp(o.out.data(), n);
     }},
    {"LnFloor",
     [](const PrimitiveBuild& b, Operands& o, int n)
     {
         // The build side spends two passes over out, a floor and then a logarithm, where the
         // portable table does both in one lnFloor call. The buffer starts at zero, so the first
         // pass sets every element to 2.7, and each pass after that does the same to the previous
         // results.
         b.thresholdBelow(o.out.data(), n, 1.0f, 2.7f);
         b.ln(o.out.data(), n);
     },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.lnFloor(o.out.data(), 1.0f, 2.7f, n); }},
};

// One SSE2 build serves every level's table, so the build argument goes unused.
const Operation mulAddPacked = {"MulAddPacked",
                                [](const PrimitiveBuild&, Operands& o, int n)
                                { tvrfMulAddPacked_SSE2(o.out.data(), o.values.data(), o.rotations.data(), n / 2); },
                                [](const tvrfVectorTable& t, Operands& o, int n)
                                { t.mulAddPacked(o.out.data(), o.values.data(), o.rotations.data(), n / 2); }};

// Registering from a static initialiser puts every benchmark in place before the benchmark
// library's main lists them. The bool only gives the lambda something to return.
const bool registered = []
{
    // This gives three benchmarks per operation, for Avx, Sse41 and Sse3, each at 1024 and 4096
    // elements. That is 18 operations, so 54 benchmarks, 108 runs.
    registerForEveryBuild(std::begin(operations), std::end(operations));
    // This is registered apart because its kernel is a single SSE2 function rather than a
    // per-build entry. Gating it at cpuLevelSse2 lets it run on any SSE2 processor. primitivesSse3
    // only fills the PrimitiveBuild parameter that compare requires, since the lambda ignores it.
    benchmark::RegisterBenchmark("VectorPrimitives/MulAddPacked/Sse2", compare, mulAddPacked, primitivesSse3,
                                 cpuLevelSse2)
        ->Arg(1024)
        ->Arg(4096);
    return true;
}();
} // namespace
