/*
 * Sends complex-array add, subtract, magnitude and phase to the build picked by the published
 * dispatch index, and supplies the SSE2 element-wise add and subtract behind most add and subtract
 * entries. A complex count is checked, doubled into a float count and handed to vecAddInto or
 * vecSubInto, which check pointers and size before running elementwiseKernel. The kernel does
 * short arrays one float at a time and a destination that is not 4-byte aligned with unaligned
 * vectors. Otherwise it peels floats up to the destination's 16-byte boundary, runs eight floats
 * per step (streamed for large arrays) and finishes the tail one float at a time.
 */
#include "dsp/vector/ComplexDispatch.h"

#include "dsp/primitives/vector/VectorPrimitives.h"
#include "dsp/vector/platform/Status.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
struct Add
{
    static float scalar(float a, float b) { return a + b; }
    static __m128 vector(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
};

struct Sub
{
    // The operand order is reversed on purpose, so the subtract entries give dst = b - a; swapping
    // it would negate every result.
    static float scalar(float a, float b) { return b - a; }
    static __m128 vector(__m128 a, __m128 b) { return _mm_sub_ps(b, a); }
};

// Single floats go through memcpy, so a dst that is not even 4-byte aligned is still read and
// written without undefined behaviour.
template <typename Op>
void oneAtATime(const float* a, const float* b, float* dst, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i)
    {
        float x, y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        const float result = Op::scalar(x, y);
        std::memcpy(dst + i, &result, sizeof result);
    }
}

// With Aligned set, p must be 16-byte aligned, because _mm_load_ps faults otherwise.
template <bool Aligned>
__m128 load(const float* p)
{
    if constexpr (Aligned)
        return _mm_load_ps(p);
    else
        return _mm_loadu_ps(p);
}

// steps of eight floats into a 16-byte aligned dst.
template <typename Op, bool SourcesAligned, bool NonTemporal>
void eightPerStep(const float* a, const float* b, float* dst, std::size_t steps)
{
    for (std::size_t i = 0; i < 8 * steps; i += 8)
    {
        const __m128 low = Op::vector(load<SourcesAligned>(a + i), load<SourcesAligned>(b + i));
        const __m128 high = Op::vector(load<SourcesAligned>(a + i + 4), load<SourcesAligned>(b + i + 4));
        if constexpr (NonTemporal)
        {
            _mm_stream_ps(dst + i, low);
            _mm_stream_ps(dst + i + 4, high);
        }
        else
        {
            _mm_store_ps(dst + i, low);
            _mm_store_ps(dst + i + 4, high);
        }
    }
}

template <typename Op>
void elementwiseKernel(const float* a, const float* b, float* dst, std::size_t n)
{
    // Up to 3 peeled floats plus one step of 8.
    if (n < 11)
    {
        oneAtATime<Op>(a, b, dst, 0, n);
        return;
    }

    const auto address = reinterpret_cast<std::uintptr_t>(dst);
    // Whole-float steps can never bring such a dst to a 16-byte boundary, so every access is
    // unaligned. For example, n = 13 gives end = 8, and floats 8 to 12 go one at a time.
    if (address % 4 != 0)
    {
        const std::size_t end = n / 8 * 8;
        for (std::size_t i = 0; i < end; i += 8)
        {
            _mm_storeu_ps(dst + i, Op::vector(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i)));
            _mm_storeu_ps(dst + i + 4, Op::vector(_mm_loadu_ps(a + i + 4), _mm_loadu_ps(b + i + 4)));
        }
        oneAtATime<Op>(a, b, dst, end, n);
        return;
    }

    // The number of floats before dst's 16-byte boundary. An address ending in 8 gives (16 - 8) %
    // 16 / 4 = 2, and an aligned dst gives 0.
    const std::size_t peel = (16 - address % 16) % 16 / 4;
    oneAtATime<Op>(a, b, dst, 0, peel);
    const float* const a16 = a + peel;
    const float* const b16 = b + peel;
    float* const dst16 = dst + peel;
    // This is at least 1, since n >= 11 and peel <= 3.
    const std::size_t steps = (n - peel) / 8;
    // The sources reach alignment only if they share dst's offset; otherwise every step uses
    // unaligned loads, with the same results.
    const bool sourcesAligned =
        (reinterpret_cast<std::uintptr_t>(a16) | reinterpret_cast<std::uintptr_t>(b16)) % 16 == 0;

    // From 10923 steps of 32 bytes on, the three arrays exceed 1 MiB together and dst would only
    // push the sources out of the cache: stream it past.
    if (steps > 10922)
    {
        if (sourcesAligned)
            eightPerStep<Op, true, true>(a16, b16, dst16, steps);
        else
            eightPerStep<Op, false, true>(a16, b16, dst16, steps);
        _mm_sfence(); // streamed stores are weakly ordered
    }
    else if (sourcesAligned)
    {
        eightPerStep<Op, true, false>(a16, b16, dst16, steps);
    }
    else
    {
        eightPerStep<Op, false, false>(a16, b16, dst16, steps);
    }
    // Fewer than 8 floats remain here. The index is taken from the unshifted pointers, so it runs
    // from peel + 8 * steps to n.
    oneAtATime<Op>(a, b, dst, peel + 8 * steps, n);
}

void addIntoKernel(const float* a, const float* b, float* dst, int n)
{
    elementwiseKernel<Add>(a, b, dst, static_cast<std::size_t>(n));
}

void subIntoKernel(const float* a, const float* b, float* dst, int n)
{
    elementwiseKernel<Sub>(a, b, dst, static_cast<std::size_t>(n));
}

using BinaryEntry = int (*)(const float* a, const float* b, float* dst, int count);

// Entries 0, 2 and 5 run. Entries 1 to 4 repeat entry 0: the kernels behind it are plain SSE2 code.
constexpr BinaryEntry addEntries[6] = {complexAddEntry, complexAddEntry, complexAddEntry,
                                       complexAddEntry, complexAddEntry, complexAddEntry_AVX};
constexpr BinaryEntry subEntries[6] = {complexSubEntry, complexSubEntry, complexSubEntry,
                                       complexSubEntry, complexSubEntry, complexSubEntry_AVX};
// Entries 0 and 1 hold the SSE2 builds, which processors without SSE3 run, 2 and 3 the SSE3 builds,
// 4 the SSE4.1 and 5 the AVX builds.
using SpectrumEntry = int (*)(const float* src, float* dst, int count);
// The index arrives unchecked from the published dispatch, so it has to lie in 0 to 5 for these
// six-entry tables.
constexpr SpectrumEntry magnitudeEntries[6] = {vecMagnitude_SSE2, vecMagnitude_SSE2,  vecMagnitude_SSE3,
                                               vecMagnitude_SSE3, vecMagnitude_SSE41, vecMagnitude_AVX};
constexpr SpectrumEntry phaseEntries[6] = {vecPhase_SSE2, vecPhase_SSE2,  vecPhase_SSE3,
                                           vecPhase_SSE3, vecPhase_SSE41, vecPhase_AVX};

int entryIndex()
{
    return tvrfPublishedDispatch().complexDispatchIndex;
}

bool validComplexCount(int count)
{
    // The upper bound keeps 2 * count an int: count = 1073741823 gives 2147483646.
    return count >= 1 && count <= std::numeric_limits<int>::max() / 2;
}
} // namespace

int vecAddInto(const float* a, const float* b, float* dst, int n)
{
    // Null pointers are reported before a bad size, and nothing is written on either error.
    if (a == nullptr || b == nullptr || dst == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;
    addIntoKernel(a, b, dst, n);
    return primStatus::ok;
}

int vecSubInto(const float* a, const float* b, float* dst, int n)
{
    if (a == nullptr || b == nullptr || dst == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;
    subIntoKernel(a, b, dst, n);
    return primStatus::ok;
}

int complexAddEntry(const float* a, const float* b, float* dst, int count)
{
    // The count is checked before vecAddInto looks at any pointer, so a bad count with null
    // pointers gives badSize, not nullPointer.
    return validComplexCount(count) ? vecAddInto(a, b, dst, 2 * count) : primStatus::badSize;
}

int complexSubEntry(const float* a, const float* b, float* dst, int count)
{
    return validComplexCount(count) ? vecSubInto(a, b, dst, 2 * count) : primStatus::badSize;
}

int dispatchComplexAdd(const float* a, const float* b, float* dst, int count)
{
    // The index is read again on every call, so each call follows whatever the dispatch currently
    // publishes.
    return addEntries[entryIndex()](a, b, dst, count);
}

int dispatchComplexSub(const float* a, const float* b, float* dst, int count)
{
    return subEntries[entryIndex()](a, b, dst, count);
}

int dispatchComplexMagnitude(const float* src, float* dst, int count)
{
    return magnitudeEntries[entryIndex()](src, dst, count);
}

int dispatchComplexPhase(const float* src, float* dst, int count)
{
    return phaseEntries[entryIndex()](src, dst, count);
}
