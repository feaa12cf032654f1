// VectorPrimitives/<operation>/<build>/<n> of the statistics and extreme-value entries, n floats;
// see PrimitiveComparison.h. The norm is timed against the portable root mean square, which adds
// one division.

#include "PrimitiveComparison.h"

#include <iterator>

namespace
{
using namespace primitiveComparison;

// Reductions write their results to out[0] and out[1].
const Operation operations[] = {
    {"Mean", [](const PrimitiveBuild& b, Operands& o, int n) { b.mean(o.values.data(), n, o.out.data(), 1); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.mean(o.values.data(), o.out.data(), n); }},
    {"StdDev", [](const PrimitiveBuild& b, Operands& o, int n) { b.stdDev(o.values.data(), n, o.out.data(), 1); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.stdDev(o.values.data(), o.out.data(), n); }},
    {"DotProduct",
     [](const PrimitiveBuild& b, Operands& o, int n)
     { b.dotProduct(o.values.data(), o.rotations.data(), n, o.out.data()); },
     [](const tvrfVectorTable& t, Operands& o, int n)
     { t.dotProduct(o.values.data(), o.rotations.data(), o.out.data(), n); }},
    {"NormL2", [](const PrimitiveBuild& b, Operands& o, int n) { b.normL2(o.values.data(), n, o.out.data()); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.rms(o.values.data(), o.out.data(), n); }},
    {"MaxIndex",
     [](const PrimitiveBuild& b, Operands& o, int n)
     {
         // The build's maxIndex returns its index through the int pointer it is given, so i holds
         // the index once the call returns. The index is then stored as a float in out[1], beside
         // whatever the call wrote to out[0].
         int i;
         b.maxIndex(o.values.data(), n, o.out.data(), &i);
         o.out[1] = static_cast<float>(i);
     },
     [](const tvrfVectorTable& t, Operands& o, int n)
     {
         int i;
         // The portable table orders the same arguments differently from the build. It takes
         // source, value result, index result, then count, where the build takes source, count,
         // value result, index result. Keep each lambda's order matched to its own signature.
         t.maxIndex(o.values.data(), o.out.data(), &i, n);
         o.out[1] = static_cast<float>(i);
     }},
    {"MinIndex",
     [](const PrimitiveBuild& b, Operands& o, int n)
     {
         // Same pattern as MaxIndex: the int index comes back through &i and is copied into out[1]
         // as a float.
         int i;
         b.minIndex(o.values.data(), n, o.out.data(), &i);
         o.out[1] = static_cast<float>(i);
     },
     [](const tvrfVectorTable& t, Operands& o, int n)
     {
         int i;
         t.minIndex(o.values.data(), o.out.data(), &i, n);
         o.out[1] = static_cast<float>(i);
     }},
    {"MaxEvery",
     [](const PrimitiveBuild& b, Operands& o, int n) { b.maxEvery(o.rotations.data(), o.values.data(), n); },
     [](const tvrfVectorTable& t, Operands& o, int n) { t.maxEvery(o.values.data(), o.rotations.data(), n); }},
};

// Registration runs while this file's statics are initialised, before the benchmark runner starts;
// the bool only gives the lambda a place to run.
const bool registered = []
{
    registerForEveryBuild(std::begin(operations), std::end(operations));
    return true;
}();
} // namespace
