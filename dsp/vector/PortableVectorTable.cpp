/*
 * Fills every slot of the vector table with plain scalar loops over float arrays, and publishes
 * them in tvrfVectorTable's member order as tvrfPortableVectorTable. Real-array operations take a
 * float count n. The spectrum operations read the packed layout that packSpectrum writes: element
 * 0 is two real values (DC, Nyquist), and every later pair is one complex bin. complexAdd is the
 * only slot that calls back into the published table instead of computing the result itself.
 */
#include "dsp/vector/platform/AllocHooks.h"
#include "dsp/vector/FftGen.h"
#include "dsp/vector/VectorTable.h"

#include <bit>
#include <cmath>
#include <cstdint>

// The portable implementations are the contract of every slot. Sums accumulate in one float in
// index order, so results are reproducible to the bit whatever the compiler vectorises.
namespace
{
constexpr float pi = 3.1415927f;
constexpr float halfPi = 1.5707964f;
constexpr float twoPi = 6.2831855f;
constexpr float inverseTwoPi = 0.15915494f;

float* allocFloats(int n)
{
    // Requests n * 4 bytes at pointer alignment; a failed allocation throws inside tvrfAlloc, and
    // a negative n gives a negative size that the default hook refuses, so that throws too.
    return static_cast<float*>(tvrfAlloc(n * 4, alignof(void*)));
}

void freeFloats(float** p)
{
    if (*p != nullptr)
        tvrfFree(*p);
    *p = nullptr;
}

void zero(float* v, int n)
{
    for (int i = 0; i < n; ++i)
        v[i] = 0.0f;
}

// With n of 0, or with no element at or above -1e37, the outputs stay -1e37 and 0. Example: {2, 5,
// 5} gives 5 at index 2.
void maxIndex(const float* v, float* max, int* index, int n)
{
    *max = -1e37f;
    *index = 0;
    for (int i = 0; i < n; ++i)
        if (v[i] >= *max) // NaN never qualifies; the last of equal maxima wins
        {
            *max = v[i];
            *index = i;
        }
}

void minIndex(const float* v, float* min, int* index, int n)
{
    *min = 1e37f;
    *index = 0;
    for (int i = 0; i < n; ++i)
        if (v[i] < *min) // strict: the first of equal minima wins
        {
            *min = v[i];
            *index = i;
        }
}

float sum(const float* v, int n)
{
    float s = 0.0f;
    for (int i = 0; i < n; ++i)
        s += v[i];
    return s;
}

void mean(const float* v, float* out, int n)
{
    *out = sum(v, n) / static_cast<float>(n);
}

// Sample deviation, for example {1, 3}: mean 2, squared deviations 1 + 1 = 2, divided by n - 1 =
// 1, result sqrt(2).
void stdDev(const float* v, float* out, int n)
{
    const float m = sum(v, n) / static_cast<float>(n);
    float s = 0.0f;
    for (int i = 0; i < n; ++i)
        s += (v[i] - m) * (v[i] - m);
    *out = std::sqrt(s / static_cast<float>(n - 1));
}

void rms(const float* v, float* out, int n)
{
    float s = 0.0f;
    for (int i = 0; i < n; ++i)
        s += v[i] * v[i];
    *out = std::sqrt(s / static_cast<float>(n));
}

// A NaN in dst makes the comparison false, so it is replaced by src; a NaN in src is copied
// through.
void maxEvery(float* dst, const float* src, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = dst[i] > src[i] ? dst[i] : src[i];
}

void add(float* dst, const float* src, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = src[i] + dst[i];
}

void addConst(float* v, float c, int n)
{
    for (int i = 0; i < n; ++i)
        v[i] = c + v[i];
}

void sub(float* dst, const float* src, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = dst[i] - src[i];
}

void mul(float* dst, const float* src, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = src[i] * dst[i];
}

void mulConst(float* v, float c, int n)
{
    for (int i = 0; i < n; ++i)
        v[i] = c * v[i];
}

void div(float* dst, const float* src, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = dst[i] / src[i];
}

void addProduct(float* dst, const float* a, const float* b, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = a[i] * b[i] + dst[i];
}

void abs(float* v, int n)
{
    // Bitwise, so NaN and -0.0 lose their sign too.
    for (int i = 0; i < n; ++i)
        v[i] = std::bit_cast<float>(std::bit_cast<std::uint32_t>(v[i]) & 0x7FFFFFFFu);
}

void exp(float* v, int n)
{
    for (int i = 0; i < n; ++i)
        v[i] = std::exp(v[i]);
}

void sqrt(float* v, int n)
{
    for (int i = 0; i < n; ++i)
        v[i] = std::sqrt(v[i]);
}

// A NaN never compares below level and is logged as it stands; with positive level and value,
// zeros and negatives become ln(value) instead of -inf or NaN.
void lnFloor(float* v, float level, float value, int n)
{
    for (int i = 0; i < n; ++i)
        v[i] = std::log(v[i] < level ? value : v[i]);
}

void dotProduct(const float* a, const float* b, float* out, int n)
{
    float s = 0.0f;
    for (int i = 0; i < n; ++i)
        s += a[i] * b[i];
    *out = s;
}

void thresholdBelow(float* v, float level, float value, int n)
{
    for (int i = 0; i < n; ++i)
        if (v[i] < level)
            v[i] = value;
}

void thresholdAbove(float* v, float level, float value, int n)
{
    for (int i = 0; i < n; ++i)
        if (v[i] > level)
            v[i] = value;
}

// im is offset by one, so im[k - 1] holds bin k. Example with N = 8: packed is re[0], re[4],
// re[1], im[0], re[2], im[1], re[3], im[2].
void packSpectrum(float* packed, const float* re, const float* im, int N)
{
    packed[0] = re[0];
    packed[1] = re[N / 2];
    for (int k = 1; k < N / 2; ++k)
    {
        packed[2 * k] = re[k];
        packed[2 * k + 1] = im[k - 1];
    }
}

void unpackSpectrum(float* re, float* im, const float* packed, int N)
{
    for (int k = 1; k < N / 2; ++k)
    {
        re[k] = packed[2 * k];
        im[k - 1] = packed[2 * k + 1];
    }
    re[0] = packed[0];
    re[N / 2] = packed[1];
}

void complexAdd(float* dst, const float* src, int count)
{
    // Follows whatever add the published table holds.
    tvrfTable().add(dst, src, 2 * count);
}

// Below one element there is no (DC, Nyquist) pair to touch either.
void mulPacked(float* a, const float* b, int count)
{
    if (count < 1)
        return;
    // DC and Nyquist are real, so element 0 multiplies part by part: (2, 3) times (4, 5) gives (8,
    // 15).
    a[0] = a[0] * b[0];
    a[1] = a[1] * b[1];
    // Each later element is a complex product: (1 + 2i)(3 + 4i) = (3 - 8) + (4 + 6)i = -5 + 10i.
    for (int k = 1; k < count; ++k)
    {
        const float aRe = a[2 * k], aIm = a[2 * k + 1];
        const float bRe = b[2 * k], bIm = b[2 * k + 1];
        a[2 * k] = aRe * bRe - aIm * bIm;
        a[2 * k + 1] = aRe * bIm + aIm * bRe;
    }
}

void nop()
{
}

void phase(float* out, float* packed, int count)
{
    if (count < 1)
        return;
    // Element 0 pairs DC with Nyquist and has no phase of its own.
    out[0] = pi;
    for (int k = 1; k < count; ++k)
    {
        const float x = packed[2 * k];
        const float y = packed[2 * k + 1];
        // A zero real part with a nonzero imaginary part gives halfPi whatever the sign of y;
        // every other case goes to atan2.
        out[k] = x == 0.0f && y != 0.0f ? halfPi : std::atan2(y, x); // also for a NaN y, which compares unequal
    }
}

void mulAddPacked(float* acc, const float* a, const float* b, int count)
{
    if (count < 1)
        return;
    acc[0] = a[0] * b[0] + acc[0];
    acc[1] = a[1] * b[1] + acc[1];
    for (int k = 1; k < count; ++k)
    {
        const float aRe = a[2 * k], aIm = a[2 * k + 1];
        const float bRe = b[2 * k], bIm = b[2 * k + 1];
        acc[2 * k] = aRe * bRe - aIm * bIm + acc[2 * k];
        acc[2 * k + 1] = aIm * bRe + aRe * bIm + acc[2 * k + 1];
    }
}

void magnitude(float* out, float* packed, int count)
{
    if (count < 1)
        return;
    // In place is safe: out[k] lies at or below packed[2k], which is read first.
    out[0] = std::fabs(packed[0]);
    for (int k = 1; k < count; ++k)
    {
        const float re = packed[2 * k];
        const float im = packed[2 * k + 1];
        out[k] = std::sqrt(re * re + im * im);
    }
}

// XOR on the sign bit negates each imaginary part of bins 1 .. N/2 - 1 and turns 0 into -0; floats
// 0 and 1 (DC, Nyquist) are left alone.
void conjugate(float* packed, int N)
{
    for (int k = 1; k < N / 2; ++k)
        packed[2 * k + 1] = std::bit_cast<float>(std::bit_cast<std::uint32_t>(packed[2 * k + 1]) ^ 0x80000000u);
}

// std::floor to the bit, without a branch, so that the loop around it vectorises: only magnitudes
// below 2^23 have a fraction; larger values, infinities and NaN are their own floor.
float floorOf(float v)
{
    const bool hasFraction = std::fabs(v) < 0x1p23f;
    // Casting a float outside int32's range is undefined, so those values are cast as 0 and
    // returned unchanged at the end.
    const float inRange = hasFraction ? v : 0.0f;
    const auto truncated = static_cast<float>(static_cast<std::int32_t>(inRange));
    // Truncation rounds toward zero, so a negative value with a fraction steps down: -2.5
    // truncates to -2, which is above -2.5, giving -3.
    const float down = truncated - (truncated > inRange ? 1.0f : 0.0f);
    return hasFraction ? std::copysign(down, v) : v; // the sign keeps floor(-0) = -0
}

// Shifts by pi, removes whole turns found by floor, then shifts back. Example: 4 gives y = 7.1416,
// y * -1/(2 pi) = -1.137, floor -2, so -12.566 + 7.1416 + 3.1416 = -2.283, which is 4 - 2 pi. -pi
// gives y = 0 and floor(-0) = -0, so it lands on pi.
void wrapPhase(float* dst, const float* src, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const float y = src[i] + pi;
        dst[i] = floorOf(y * -inverseTwoPi) * twoPi + y + pi;
    }
}

void sinCos(float* sinOut, float* cosOut, const float* src, int n)
{
    for (int i = 0; i < n; ++i)
    {
        sinOut[i] = std::sin(src[i]);
        cosOut[i] = std::cos(src[i]);
    }
}

int realIndex(int i)
{
    return 2 * i;
}

int imagIndex(int i)
{
    return 2 * i + 1;
}
} // namespace

// Positional aggregate initialisation: each entry fills the member at the same position, so this
// order must follow the struct's.
const tvrfVectorTable tvrfPortableVectorTable = {
    allocFloats,
    freeFloats,
    zero,
    maxIndex,
    minIndex,
    mean,
    stdDev,
    rms,
    maxEvery,
    add,
    addConst,
    sub,
    mul,
    mulConst,
    div,
    addProduct,
    abs,
    exp,
    sqrt,
    lnFloor,
    dotProduct,
    thresholdBelow,
    thresholdAbove,
    packSpectrum,
    unpackSpectrum,
    complexAdd,
    mulPacked,
    nop,
    phase,
    mulAddPacked,
    magnitude,
    conjugate,
    wrapPhase,
    sinCos,
    realIndex,
    imagIndex,
    CtvrfFFTGen::create,
    CtvrfFFTGen::destroy,
};
