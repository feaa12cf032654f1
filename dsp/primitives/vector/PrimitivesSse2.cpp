// What processor level 3 runs of the vector primitives, compiled with -msse2 alone for processors
// without SSE3: the vector table's packed-spectrum multiply-add (for levels 3 to 6), the magnitude
// and phase of the complex dispatch below the SSE3 level, and the constant multiply of the real
// FFT's build for levels 2 and 3, the other builds' kernels with their bits. As in the other
// builds, everything but the entries lives in an anonymous namespace.

#include "dsp/primitives/vector/VectorPrimitives.h"
#include "dsp/vector/platform/CacheSize.h"
#include "dsp/vector/platform/CpuIdentification.h"
#include "dsp/vector/platform/Status.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sse2Build
{
namespace
{
#include "dsp/primitives/vector/SseLanes.h"
using Lanes = SseLanes;
#include "dsp/primitives/vector/ScalarAccess.h"
#include "dsp/primitives/vector/ZeroBytesSse.h"
#include "dsp/primitives/vector/ElementwiseKernels.h"
#include "dsp/primitives/vector/ComplexSpectrumKernels.h"
#include "dsp/primitives/vector/ScaleEntries.h"

// One complex element in the portable table's order of operations.
void mulAddOne(float* acc, const float* a, const float* b)
{
    const float aRe = a[0], aIm = a[1], bRe = b[0], bIm = b[1];
    acc[0] = aRe * bRe - aIm * bIm + acc[0];
    acc[1] = aIm * bRe + aRe * bIm + acc[1];
}

// Two complex elements with mulAddOne's products, sums and operand order in every lane, so that
// the results agree to the bit.
template <bool Aligned>
void mulAddTwo(float* acc, const float* a, const float* b)
{
    const Lanes::Reg av = Aligned ? Lanes::load(a) : Lanes::loadUnaligned(a);
    const Lanes::Reg accv = Aligned ? Lanes::load(acc) : Lanes::loadUnaligned(acc);
    const Lanes::Reg bv = Lanes::loadUnaligned(b);
    const Lanes::Reg direct = Lanes::mul(av, Lanes::duplicateEven(bv));                   // aRe bRe, aIm bRe
    const Lanes::Reg crossed = Lanes::mul(Lanes::swapPairs(av), Lanes::duplicateOdd(bv)); // aIm bIm, aRe bIm
    const Lanes::Reg product = Lanes::evenOdd(Lanes::sub(direct, crossed), Lanes::add(direct, crossed));
    const Lanes::Reg sum = Lanes::add(product, accv);
    if constexpr (Aligned)
        Lanes::store(acc, sum);
    else
        Lanes::storeUnaligned(acc, sum);
}

template <bool Aligned>
void mulAddPairs(float* acc, const float* a, const float* b, std::size_t pairs)
{
    for (std::size_t i = 0; i < pairs; ++i)
        mulAddTwo<Aligned>(acc + 4 * i, a + 4 * i, b + 4 * i);
}

// Element 0 holds two reals (DC, Nyquist). Element 1 alone puts the pairs on float 4, which is
// 16-byte aligned in the levels' own allocations; an odd element left over goes alone too, so
// nothing past count elements is read or written.
void mulAddPacked(float* acc, const float* a, const float* b, int count)
{
    if (count < 1)
        return;
    acc[0] = a[0] * b[0] + acc[0];
    acc[1] = a[1] * b[1] + acc[1];
    if (count < 2)
        return;
    mulAddOne(acc + 2, a + 2, b + 2);

    const std::size_t rest = static_cast<std::size_t>(count) - 2;
    const bool aligned =
        (reinterpret_cast<std::uintptr_t>(acc + 4) | reinterpret_cast<std::uintptr_t>(a + 4)) % 16 == 0;
    if (aligned)
        mulAddPairs<true>(acc + 4, a + 4, b + 4, rest / 2);
    else
        mulAddPairs<false>(acc + 4, a + 4, b + 4, rest / 2);
    if (rest % 2 != 0)
    {
        const std::size_t last = 2 * static_cast<std::size_t>(count) - 2;
        mulAddOne(acc + last, a + last, b + last);
    }
}
} // namespace
} // namespace sse2Build

void tvrfMulAddPacked_SSE2(float* acc, const float* a, const float* b, int count)
{
    sse2Build::mulAddPacked(acc, a, b, count);
}

int vecMagnitude_SSE2(const float* src, float* dst, int n)
{
    return sse2Build::spectrumEntry<sse2Build::magnitudeKernel>(src, dst, n);
}

int vecPhase_SSE2(const float* src, float* dst, int n)
{
    return sse2Build::spectrumEntry<sse2Build::phaseKernel>(src, dst, n);
}

int vecMulConst_SSE2(float c, float* p, int n)
{
    return sse2Build::mulConstEntry(c, p, n);
}
