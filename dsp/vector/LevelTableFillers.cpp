#include "dsp/vector/LevelTableFillers.h"

#include "dsp/primitives/vector/VectorPrimitives.h"
#include "dsp/vector/platform/AllocHooks.h"
#include "dsp/vector/platform/Status.h"
#include "dsp/vector/Dispatch.h"
#include "dsp/vector/FftPrimitive.h"
#include "dsp/vector/VectorTable.h"

#include <climits>
#include <cmath>

// Adapters from the table's argument orders to the entries'. They drop the entries' status: the
// table reports nothing, and its callers pass valid pointers and counts.
namespace
{
constexpr float pi = 3.1415927f; // 0x40490FDB

template <int Alignment>
float* allocFloats(int n)
{
    return static_cast<float*>(tvrfAlloc(n * 4, Alignment));
}

template <const PrimitiveBuild& B>
void zero(float* v, int n)
{
    B.zero(v, n);
}

template <const PrimitiveBuild& B>
void add(float* dst, const float* src, int n)
{
    B.add(src, dst, n);
}

template <const PrimitiveBuild& B>
void sub(float* dst, const float* src, int n)
{
    B.sub(src, dst, n);
}

template <const PrimitiveBuild& B>
void mul(float* dst, const float* src, int n)
{
    B.mul(src, dst, n);
}

template <const PrimitiveBuild& B>
void addConst(float* v, float c, int n)
{
    B.addConst(c, v, n);
}

template <const PrimitiveBuild& B>
void mulConst(float* v, float c, int n)
{
    B.mulConst(c, v, n);
}

template <const PrimitiveBuild& B>
void addProduct(float* dst, const float* a, const float* b, int n)
{
    B.addProduct(a, b, dst, n);
}

template <const PrimitiveBuild& B>
void abs(float* v, int n)
{
    B.abs(v, n);
}

template <const PrimitiveBuild& B>
void thresholdBelow(float* v, float level, float value, int n)
{
    B.thresholdBelow(v, n, level, value);
}

template <const PrimitiveBuild& B>
void thresholdAbove(float* v, float level, float value, int n)
{
    B.thresholdAbove(v, n, level, value);
}

template <const PrimitiveBuild& B>
void mulPacked(float* a, const float* b, int count)
{
    if (count <= INT_MAX / 2) // 2 * count floats must be an int
        B.mulPackedSpectrum(b, a, 2 * count);
}

// Element 0 of a packed spectrum pairs DC with Nyquist: with Nyquist parked at 0 the kernel's
// element 0 is |DC|. A count below 1 touches neither array.
template <const PrimitiveBuild& B>
void magnitude(float* out, float* packed, int count)
{
    if (count < 1)
        return;
    const float nyquist = packed[1];
    packed[1] = 0.0f;
    B.magnitude(packed, out, count);
    if (out != packed) // in place, packed[1] now holds the magnitude of bin 1
        packed[1] = nyquist;
}

template <const PrimitiveBuild& B>
void phase(float* out, float* packed, int count)
{
    if (count < 1)
        return;
    const float nyquist = packed[1];
    packed[1] = 1.0f; // a harmless finite value: element 0's angle is replaced below
    B.phase(packed, out, count);
    out[0] = pi;
    if (out != packed)
        packed[1] = nyquist;
}

template <const PrimitiveBuild& B>
void maxIndex(const float* v, float* value, int* index, int n)
{
    B.maxIndex(v, n, value, index);
}

template <const PrimitiveBuild& B>
void minIndex(const float* v, float* value, int* index, int n)
{
    B.minIndex(v, n, value, index);
}

template <const PrimitiveBuild& B>
void mean(const float* v, float* out, int n)
{
    B.mean(v, n, out, 1); // the fast summation
}

template <const PrimitiveBuild& B>
void stdDev(const float* v, float* out, int n)
{
    B.stdDev(v, n, out, 1);
}

// Only a norm that was written is scaled: after an error the output is left as the caller had it.
template <const PrimitiveBuild& B>
void rms(const float* v, float* out, int n)
{
    if (B.normL2(v, n, out) == primStatus::ok)
        *out = *out / std::sqrt(static_cast<float>(n));
}

template <const PrimitiveBuild& B>
void maxEvery(float* dst, const float* src, int n)
{
    B.maxEvery(src, dst, n);
}

template <const PrimitiveBuild& B>
void dotProduct(const float* a, const float* b, float* out, int n)
{
    B.dotProduct(a, b, n, out);
}

template <const PrimitiveBuild& B>
void div(float* dst, const float* src, int n)
{
    B.div(src, dst, n);
}

template <const PrimitiveBuild& B>
void sqrt(float* v, int n)
{
    B.sqrt(v, n);
}

template <const PrimitiveBuild& B>
void exp(float* v, int n)
{
    B.exp(v, n);
}

// The entries' floor replaces NaN too, where the portable slot's comparison keeps it.
template <const PrimitiveBuild& B>
void lnFloor(float* v, float level, float value, int n)
{
    B.thresholdBelow(v, n, level, value);
    B.ln(v, n);
}

template <const PrimitiveBuild& B>
void sinCos(float* sinOut, float* cosOut, const float* src, int n)
{
    B.sinCos(src, sinOut, cosOut, n);
}

template <const PrimitiveBuild& B, int Alignment, class Fft>
void fillFrom(tvrfVectorTable& t)
{
    t.allocFloats = allocFloats<Alignment>;
    t.zero = zero<B>;
    t.add = add<B>;
    t.sub = sub<B>;
    t.mul = mul<B>;
    t.addConst = addConst<B>;
    t.mulConst = mulConst<B>;
    t.addProduct = addProduct<B>;
    t.abs = abs<B>;
    t.thresholdBelow = thresholdBelow<B>;
    t.thresholdAbove = thresholdAbove<B>;
    t.mulPacked = mulPacked<B>;
    t.magnitude = magnitude<B>;
    t.phase = phase<B>;
    t.wrapPhase = B.wrapPhase;
    t.createFft = Fft::create;
    t.destroyFft = Fft::destroy;
    t.mulAddPacked = tvrfMulAddPacked_SSE2;

    t.maxIndex = maxIndex<B>;
    t.minIndex = minIndex<B>;
    t.mean = mean<B>;
    t.stdDev = stdDev<B>;
    t.rms = rms<B>;
    t.maxEvery = maxEvery<B>;
    t.dotProduct = dotProduct<B>;
    t.div = div<B>;
    t.sqrt = sqrt<B>;
    t.exp = exp<B>;
    t.lnFloor = lnFloor<B>;
    t.sinCos = sinCos<B>;
}
} // namespace

int tvrfFillAvxTable(tvrfVectorTable& table)
{
    fillFrom<primitivesAvx, 32, CtvrfFFTAVX>(table);
    return cpuLevelAvx;
}

int tvrfFillSse42Table(tvrfVectorTable& table)
{
    fillFrom<primitivesSse41, 16, CtvrfFFTSSE4>(table);
    return cpuLevelSse42;
}

int tvrfFillSse3Table(tvrfVectorTable& table)
{
    fillFrom<primitivesSse3, 16, CtvrfFFTSSE3>(table);
    return cpuLevelSse3;
}

int tvrfFillSse2Table(tvrfVectorTable& table)
{
    table.allocFloats = allocFloats<16>;
    table.createFft = CtvrfFFTSSE2::create;
    table.destroyFft = CtvrfFFTSSE2::destroy;
    table.mulAddPacked = tvrfMulAddPacked_SSE2;
    return cpuLevelSse2;
}
