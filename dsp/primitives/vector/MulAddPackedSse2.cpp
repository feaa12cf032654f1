// The vector table's packed-spectrum multiply-add for processor levels 3 to 6, compiled with -msse2
// alone: level 3 runs it on processors without SSE3. As in the other builds, everything but the
// entry lives in an anonymous namespace.

#include "dsp/primitives/vector/VectorPrimitives.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace sse2Build
{
namespace
{
#include "dsp/primitives/vector/SseLanes.h"
using L = SseLanes;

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
    const L::Reg av = Aligned ? L::load(a) : L::loadUnaligned(a);
    const L::Reg accv = Aligned ? L::load(acc) : L::loadUnaligned(acc);
    const L::Reg bv = L::loadUnaligned(b);
    const L::Reg direct = L::mul(av, L::duplicateEven(bv)); // aRe bRe, aIm bRe
    const L::Reg crossed = L::mul(L::swapPairs(av), L::duplicateOdd(bv)); // aIm bIm, aRe bIm
    const L::Reg product = L::evenOdd(L::sub(direct, crossed), L::add(direct, crossed));
    const L::Reg sum = L::add(product, accv);
    if constexpr (Aligned)
        L::store(acc, sum);
    else
        L::storeUnaligned(acc, sum);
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
    const bool aligned = (reinterpret_cast<std::uintptr_t>(acc + 4) | reinterpret_cast<std::uintptr_t>(a + 4)) % 16 == 0;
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
