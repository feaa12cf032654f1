// Dot products, written once for the SSE3 build. Included inside a build's anonymous namespace
// after VariantLanes.h. The 16-bit products are summed exactly in 64 bits; the others add in the
// fixed order of their accumulators, each a small array of lanes, so the order reads as stated.

using Lanes2 = double[2];

std::uintptr_t addressOf(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

void addTo(double* lanes, double lane0, double lane1)
{
    lanes[0] += lane0;
    lanes[1] += lane1;
}

// ---- exact 16-bit ----

void dotI16I16(const std::int16_t* a, const std::int16_t* b, std::int64_t count, std::int64_t* result)
{
    std::int64_t sum = 0;
    for (std::int64_t i = 0; i < count; ++i)
        sum += std::int64_t{a[i]} * b[i];
    *result = sum;
}

void dotI16CI16(const std::int16_t* a, const std::int16_t* b, std::int64_t count, std::int64_t* result)
{
    std::int64_t re = 0, im = 0;
    for (std::int64_t i = 0; i < count; ++i)
    {
        re += std::int64_t{a[i]} * b[2 * i];
        im += std::int64_t{a[i]} * b[2 * i + 1];
    }
    result[0] = re;
    result[1] = im;
}

void dotCI16CI16(const std::int16_t* a, const std::int16_t* b, std::int64_t count, std::int64_t* result)
{
    std::int64_t re = 0, im = 0;
    for (std::int64_t i = 0; i < count; ++i)
    {
        const std::int64_t ar = a[2 * i], ai = a[2 * i + 1], br = b[2 * i], bi = b[2 * i + 1];
        re += ar * br - ai * bi;
        im += ai * br + ar * bi;
    }
    result[0] = re;
    result[1] = im;
}

// ---- double accumulation of float products (exact) ----

// Blocks of six: elements 0, 1 to A, 2, 3 to B, 4, 5 to A; the rest one by one to lane 0 of B.
void dotF32F32toF64(const float* a, const float* b, std::int64_t count, double* result)
{
    Lanes2 A = {0, 0}, B = {0, 0};
    std::int64_t i = 0;
    const auto term = [&](std::int64_t k) { return static_cast<double>(a[k]) * static_cast<double>(b[k]); };
    for (; count - i >= 6; i += 6)
    {
        addTo(A, term(i), term(i + 1));
        addTo(B, term(i + 2), term(i + 3));
        addTo(A, term(i + 4), term(i + 5));
    }
    for (; i < count; ++i)
        addTo(B, term(i), 0);
    *result = (A[0] + B[0]) + (A[1] + B[1]);
}

// Terms (a br, a bi). With bit 2 of a's address set, element 0 to A first; blocks of four, the
// first and third to A, the second and fourth to B; the rest to B; the result A + B.
void dotF32CF32toCF64(const float* a, const float* b, std::int64_t count, double* result)
{
    Lanes2 A = {0, 0}, B = {0, 0};
    const auto add = [&](double* acc, std::int64_t k) {
        addTo(acc, static_cast<double>(a[k]) * b[2 * k], static_cast<double>(a[k]) * b[2 * k + 1]);
    };
    std::int64_t i = 0;
    if ((addressOf(a) & 4u) != 0 && count >= 1)
        add(A, i++);
    for (; count - i >= 4; i += 4)
    {
        add(A, i);
        add(B, i + 1);
        add(A, i + 2);
        add(B, i + 3);
    }
    for (; i < count; ++i)
        add(B, i);
    result[0] = A[0] + B[0];
    result[1] = A[1] + B[1];
}

// Four running sums in element order; the real part Srr - Sii, the imaginary part Sri + Sir.
template <class T>
void dotComplexRunning(const T* a, const T* b, std::int64_t count, double* result)
{
    double rr = 0, ri = 0, ir = 0, ii = 0;
    for (std::int64_t i = 0; i < count; ++i)
    {
        const double ar = a[2 * i], ai = a[2 * i + 1], br = b[2 * i], bi = b[2 * i + 1];
        rr += ar * br;
        ri += ar * bi;
        ir += ai * br;
        ii += ai * bi;
    }
    result[0] = rr - ii;
    result[1] = ri + ir;
}

// ---- single-precision accumulation ----

// Accumulators A and B of two complex slots; terms (a br, a bi) rounded to float. A pair of
// elements goes to slots 0 and 1 of one accumulator, the pairs of a block in turn to the listed
// accumulators; leftovers to slot 0 of A.
void dotF32CF32toCF32(const float* a, const float* b, std::int64_t count, float* result)
{
    float A[2][2] = {}, B[2][2] = {};
    const auto add = [&](float (*acc)[2], int slot, std::int64_t k) {
        acc[slot][0] += a[k] * b[2 * k];
        acc[slot][1] += a[k] * b[2 * k + 1];
    };
    std::int64_t i = 0;
    bool twelve = addressOf(b) % 16 == 0;
    if (addressOf(b) % 16 == 8 && count >= 1)
    {
        add(A, 0, i++);
        twelve = addressOf(a + 1) % 4 == 0;
    }
    const std::int64_t block = twelve ? 12 : 6;
    for (; count - i >= block; i += block)
        for (std::int64_t pair = 0; pair < block / 2; ++pair)
        {
            auto* acc = pair % 2 == 0 ? A : B;
            add(acc, 0, i + 2 * pair);
            add(acc, 1, i + 2 * pair + 1);
        }
    for (; i < count; ++i)
        add(A, 0, i);
    const float s0re = A[0][0] + B[0][0], s1re = A[1][0] + B[1][0];
    const float s0im = A[0][1] + B[0][1], s1im = A[1][1] + B[1][1];
    result[0] = s0re + s1re;
    result[1] = s0im + s1im;
}

// R and I of two complex slots; element i adds (ar br, ar bi) to R and (ai br, ai bi) to I in slot
// (i - h) mod 2, h = 1 when a head element is taken (neither vector 16-byte aligned, one of them 8
// past 16), the head itself in slot 0. When a is still unaligned after the head, the mixed products change places from then
// on: (ar br, ai br) to R and (ar bi, ai bi) to I. Per slot (R.re - I.im, R.im + I.re), then the sum.
void dotCF32CF32toCF32(const float* a, const float* b, std::int64_t count, float* result)
{
    float R[2][2] = {}, I[2][2] = {};
    const bool head = addressOf(a) % 16 != 0 && addressOf(b) % 16 != 0 && (addressOf(a) % 16 == 8 || addressOf(b) % 16 == 8);
    const bool exchanged = head && addressOf(a + 2) % 16 != 0;
    for (std::int64_t i = 0; i < count; ++i)
    {
        const float ar = a[2 * i], ai = a[2 * i + 1], br = b[2 * i], bi = b[2 * i + 1];
        const int slot = head && i == 0 ? 0 : static_cast<int>((i - (head ? 1 : 0)) % 2);
        if (exchanged && i >= 1)
        {
            R[slot][0] += ar * br;
            R[slot][1] += ai * br;
            I[slot][0] += ar * bi;
            I[slot][1] += ai * bi;
        }
        else
        {
            R[slot][0] += ar * br;
            R[slot][1] += ar * bi;
            I[slot][0] += ai * br;
            I[slot][1] += ai * bi;
        }
    }
    const float re0 = R[0][0] - I[0][1], im0 = R[0][1] + I[0][0];
    const float re1 = R[1][0] - I[1][1], im1 = R[1][1] + I[1][0];
    result[0] = re0 + re1;
    result[1] = im0 + im1;
}

// ---- doubles ----

// Pairs to the accumulators in turn by blocks of `block` elements, then remaining pairs to A and
// a last single to lane 0 of A (eight) or every leftover to lane 0 of A (six).
template <class Term>
void pairsInBlocks(Lanes2* acc, std::int64_t& i, std::int64_t count, std::int64_t block, Term term)
{
    for (; count - i >= block; i += block)
        for (std::int64_t pair = 0; pair < block / 2; ++pair)
            addTo(acc[pair], term(i + 2 * pair), term(i + 2 * pair + 1));
    if (block == 8)
        for (; count - i >= 2; i += 2)
            addTo(acc[0], term(i), term(i + 1));
    for (; i < count; ++i)
        addTo(acc[0], term(i), 0);
}

// Read through memcpy: this kernel also takes doubles that are not 8-byte aligned.
double doubleAt(const double* p)
{
    double d;
    std::memcpy(&d, p, sizeof d);
    return d;
}

void dotF64F64(const double* a, const double* b, std::int64_t count, double* result)
{
    Lanes2 acc[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    const auto term = [&](std::int64_t k) { return doubleAt(a + k) * doubleAt(b + k); };
    std::int64_t i = 0;
    if (addressOf(a) % 16 == 0 && addressOf(b) % 16 == 0)
        pairsInBlocks(acc, i, count, 8, term);
    else
    {
        const bool pickA = addressOf(b) % 8 != 0 && addressOf(a) % 8 == 0;
        const double* p = pickA ? a : b;
        const double* other = pickA ? b : a;
        if (addressOf(p) % 8 != 0)
            for (; i < count; ++i)
                addTo(acc[0], term(i), 0);
        else
        {
            if (addressOf(p) % 16 == 8 && count >= 1)
                addTo(acc[0], term(i++), 0);
            pairsInBlocks(acc, i, count, addressOf(other + i) % 16 == 0 ? 8 : 6, term);
        }
    }
    const double s0 = (acc[0][0] + acc[1][0]) + (acc[2][0] + acc[3][0]);
    const double s1 = (acc[0][1] + acc[1][1]) + (acc[2][1] + acc[3][1]);
    *result = s0 + s1;
}

// Terms (a br, a bi): with b at a 16-byte boundary blocks of four to A, B, C, D; otherwise blocks
// of three to C, D, C; the rest to A; the result (A + B) + (C + D).
void dotF64CF64(const double* a, const double* b, std::int64_t count, double* result)
{
    Lanes2 acc[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    const auto add = [&](int which, std::int64_t k) { addTo(acc[which], a[k] * b[2 * k], a[k] * b[2 * k + 1]); };
    std::int64_t i = 0;
    if (addressOf(b) % 16 == 0)
        for (; count - i >= 4; i += 4)
            for (int e = 0; e < 4; ++e)
                add(e, i + e);
    else
        for (; count - i >= 3; i += 3)
        {
            add(2, i);
            add(3, i + 1);
            add(2, i + 2);
        }
    for (; i < count; ++i)
        add(0, i);
    result[0] = (acc[0][0] + acc[1][0]) + (acc[2][0] + acc[3][0]);
    result[1] = (acc[0][1] + acc[1][1]) + (acc[2][1] + acc[3][1]);
}

// ---- scaled 32-bit results ----

// sum factor: above 2^31 - 1 the cap, below -2^31 or NaN the lowest, otherwise to nearest even
// (the rounding mode is nearest for the call).
std::int32_t scaledSum(double sum, double factor)
{
    const double x = sum * factor;
    if (x > 2147483647.0)
        return 2147483647;
    if (!(x >= -2147483648.0))
        return INT32_MIN;
    return _mm_cvtsd_si32(_mm_set_sd(x));
}

// The caller's rounding control goes back on return; only a mode other than nearest is touched.
class NearestRounding
{
public:
    NearestRounding() : caller(_mm_getcsr())
    {
        if ((caller & _MM_ROUND_MASK) != _MM_ROUND_NEAREST)
            _mm_setcsr(caller & ~_MM_ROUND_MASK);
    }
    NearestRounding(const NearestRounding&) = delete;
    NearestRounding& operator=(const NearestRounding&) = delete;
    ~NearestRounding()
    {
        if ((caller & _MM_ROUND_MASK) != _MM_ROUND_NEAREST)
            _mm_setcsr((_mm_getcsr() & ~_MM_ROUND_MASK) | (caller & _MM_ROUND_MASK));
    }

private:
    unsigned caller;
};

// Blocks of six (pairs to A, B, A) while twelve or more remain, then one by one to lane 0 of A.
void dotI32I32Scaled(const std::int32_t* a, const std::int32_t* b, std::int64_t count, std::int32_t* result, const double* factor)
{
    const NearestRounding nearest;
    Lanes2 A = {0, 0}, B = {0, 0};
    const auto term = [&](std::int64_t k) { return static_cast<double>(a[k]) * static_cast<double>(b[k]); };
    std::int64_t i = 0;
    for (; count - i >= 12; i += 6)
    {
        addTo(A, term(i), term(i + 1));
        addTo(B, term(i + 2), term(i + 3));
        addTo(A, term(i + 4), term(i + 5));
    }
    for (; i < count; ++i)
        addTo(A, term(i), 0);
    *result = scaledSum((A[0] + B[0]) + (A[1] + B[1]), *factor);
}

// Blocks of four (A, B, A, B) while eight or more remain, then the rest to A; the sum A + B.
void dotI32CI32Scaled(const std::int32_t* a, const std::int32_t* b, std::int64_t count, std::int32_t* result, const double* factor)
{
    const NearestRounding nearest;
    Lanes2 A = {0, 0}, B = {0, 0};
    const auto add = [&](double* acc, std::int64_t k) {
        addTo(acc, static_cast<double>(a[k]) * b[2 * k], static_cast<double>(a[k]) * b[2 * k + 1]);
    };
    std::int64_t i = 0;
    for (; count - i >= 8; i += 4)
    {
        add(A, i);
        add(B, i + 1);
        add(A, i + 2);
        add(B, i + 3);
    }
    for (; i < count; ++i)
        add(A, i);
    result[0] = scaledSum(A[0] + B[0], *factor);
    result[1] = scaledSum(A[1] + B[1], *factor);
}

void dotCI32CI32Scaled(const std::int32_t* a, const std::int32_t* b, std::int64_t count, std::int32_t* result, const double* factor)
{
    const NearestRounding nearest;
    double sums[2];
    dotComplexRunning(a, b, count, sums);
    result[0] = scaledSum(sums[0], *factor);
    result[1] = scaledSum(sums[1], *factor);
}

// Singles to lane 0 of A until a is 16-byte aligned (an odd address never gets there), then blocks
// of eight whose pairs go to A, B, A, B, then the rest to lane 0 of A.
void dotI16I32Scaled(const std::int16_t* a, const std::int32_t* b, std::int64_t count, std::int32_t* result, const double* factor)
{
    const NearestRounding nearest;
    Lanes2 A = {0, 0}, B = {0, 0};
    const auto term = [&](std::int64_t k) { return static_cast<double>(a[k]) * static_cast<double>(b[k]); };
    std::int64_t i = 0;
    for (; i < count && addressOf(a + i) % 16 != 0; ++i)
        addTo(A, term(i), 0);
    for (; count - i >= 8; i += 8)
    {
        addTo(A, term(i), term(i + 1));
        addTo(B, term(i + 2), term(i + 3));
        addTo(A, term(i + 4), term(i + 5));
        addTo(B, term(i + 6), term(i + 7));
    }
    for (; i < count; ++i)
        addTo(A, term(i), 0);
    *result = scaledSum((A[0] + B[0]) + (A[1] + B[1]), *factor);
}
