// Sum kernels and scaled conversion, written once for the builds their list entries name; SSE2
// operations only. Included inside a build's anonymous namespace after VariantLanes.h, with the build's
// floatPairSum and floatPairSumAligned (dsp/primitives/vector/SumDivideServices.h) in scope.
//
// Float sums fix their order: accumulators are pairs of doubles from +0, each step adds a pair lane
// by lane. Integer sums are exact in 64 bits, whatever the order.

// A single double into lane 0, +0 into lane 1.
__m128d lowOnly(const double* p)
{
    return _mm_load_sd(p);
}

// Head: with bit 3 of the address set, element 0 into lane 0 of A. Blocks of 8 into A, B, C, D by pairs,
// then A = (A + B) + (C + D); the rest into A: up to two pairs, a pair, a single into lane 0.
void sumF64(const double* src, std::int32_t count, double* result)
{
    __m128d a = _mm_setzero_pd();
    std::int32_t i = 0;
    if (count >= 1 && (reinterpret_cast<std::uintptr_t>(src) & 8u) != 0)
    {
        a = _mm_add_pd(a, lowOnly(src));
        i = 1;
    }
    if (count - i >= 8)
    {
        __m128d b = _mm_setzero_pd(), c = b, d = b;
        for (; count - i >= 8; i += 8)
        {
            a = _mm_add_pd(a, _mm_loadu_pd(src + i));
            b = _mm_add_pd(b, _mm_loadu_pd(src + i + 2));
            c = _mm_add_pd(c, _mm_loadu_pd(src + i + 4));
            d = _mm_add_pd(d, _mm_loadu_pd(src + i + 6));
        }
        a = _mm_add_pd(_mm_add_pd(a, b), _mm_add_pd(c, d));
    }
    for (; count - i >= 2; i += 2)
        a = _mm_add_pd(a, _mm_loadu_pd(src + i));
    if (count - i >= 1)
        a = _mm_add_pd(a, lowOnly(src + i));
    *result = _mm_cvtsd_f64(_mm_unpackhi_pd(a, a)) + _mm_cvtsd_f64(a);
}

// Pairs of doubles from p: at a 16-byte boundary blocks of four pairs into A, B, C, D, then
// A = (A + C) + (B + D) and the rest into A; elsewhere every pair in order into A.
__m128d sumPairs(const double* p, std::int32_t pairs, __m128d a)
{
    std::int32_t k = 0;
    if (reinterpret_cast<std::uintptr_t>(p) % 16 == 0 && pairs >= 4)
    {
        __m128d b = _mm_setzero_pd(), c = b, d = b;
        for (; pairs - k >= 4; k += 4)
        {
            a = _mm_add_pd(a, _mm_load_pd(p + 2 * k));
            b = _mm_add_pd(b, _mm_load_pd(p + 2 * k + 2));
            c = _mm_add_pd(c, _mm_load_pd(p + 2 * k + 4));
            d = _mm_add_pd(d, _mm_load_pd(p + 2 * k + 6));
        }
        a = _mm_add_pd(_mm_add_pd(a, c), _mm_add_pd(b, d));
    }
    for (; k < pairs; ++k)
        a = _mm_add_pd(a, _mm_loadu_pd(p + 2 * k));
    return a;
}

// With bit 3 of the address set the pairs read straddle elements: the real part of element 0 goes to
// lane 1 first, then each pair holds an imaginary part (lane 0) and the next real part (lane 1),
// and the last imaginary part comes at the end.
void sumCF64(const double* src, std::int32_t count, double* result)
{
    if (count < 1)
    {
        result[0] = result[1] = 0.0;
        return;
    }
    if ((reinterpret_cast<std::uintptr_t>(src) & 8u) != 0)
    {
        __m128d a = _mm_unpacklo_pd(_mm_setzero_pd(), _mm_load_sd(src)); // (0, re0)
        a = _mm_add_pd(_mm_setzero_pd(), a);
        a = sumPairs(src + 1, count - 1, a);
        a = _mm_add_pd(a, lowOnly(src + 2 * count - 1));
        result[0] = _mm_cvtsd_f64(_mm_unpackhi_pd(a, a));
        result[1] = _mm_cvtsd_f64(a);
        return;
    }
    _mm_storeu_pd(result, sumPairs(src, count, _mm_setzero_pd()));
}

__m128d widened(const float* element)
{
    return _mm_cvtps_pd(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(element)));
}

// Every element widened: blocks of four into A, B, C, D, then A + C and B + D; then one each into
// A and B, a last into A; the result A + B.
void sumCF32toCF64(const float* src, std::int64_t count, double* result)
{
    __m128d a = _mm_setzero_pd(), b = a;
    std::int64_t i = 0;
    if (count >= 4)
    {
        __m128d c = a, d = a;
        for (; count - i >= 4; i += 4)
        {
            a = _mm_add_pd(a, widened(src + 2 * i));
            b = _mm_add_pd(b, widened(src + 2 * i + 2));
            c = _mm_add_pd(c, widened(src + 2 * i + 4));
            d = _mm_add_pd(d, widened(src + 2 * i + 6));
        }
        a = _mm_add_pd(a, c);
        b = _mm_add_pd(b, d);
    }
    if (count - i >= 2)
    {
        a = _mm_add_pd(a, widened(src + 2 * i));
        b = _mm_add_pd(b, widened(src + 2 * i + 2));
        i += 2;
    }
    if (count - i >= 1)
        a = _mm_add_pd(a, widened(src + 2 * i));
    _mm_storeu_pd(result, _mm_add_pd(a, b));
}

// Floats one by one into lane 0 of X (lanes swapped after each) until the address is 16-byte
// aligned, then chunks of 32768 floats and one chunk of the rest, possibly empty, through the
// float-pair sum, whose even and odd sums go widened into X's lanes.
void sumCF32toCF64Chunked(const float* src, std::int32_t count, double* result)
{
    constexpr std::int64_t chunk = 32768;
    std::int64_t floats = 2 * std::int64_t{count};
    __m128d x = _mm_setzero_pd();
    bool swapped = false;
    while (floats > 0 && (reinterpret_cast<std::uintptr_t>(src) & 12u) != 0)
    {
        x = _mm_add_pd(x, _mm_cvtss_sd(_mm_setzero_pd(), _mm_load_ss(src)));
        x = _mm_shuffle_pd(x, x, 1);
        swapped = !swapped;
        ++src;
        --floats;
    }
    const bool aligned = reinterpret_cast<std::uintptr_t>(src) % 4 == 0;
    for (;;)
    {
        const std::int64_t length = floats < chunk ? floats : chunk;
        const FloatPairSum s = aligned ? floatPairSumAligned(src, length) : floatPairSum(src, length);
        x = _mm_add_pd(x, _mm_cvtps_pd(_mm_setr_ps(s.even, s.odd, 0.0f, 0.0f)));
        floats -= length;
        if (length < chunk)
            break;
    }
    if (swapped)
        x = _mm_shuffle_pd(x, x, 1);
    _mm_storeu_pd(result, x);
}

// ---- exact 16-bit sums: 32-bit lanes inside chunks short enough that they cannot wrap ----

__m128i load128(const std::int16_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The four 32-bit lanes as one exact 64-bit sum.
std::int64_t lanesSum32(__m128i v)
{
    alignas(16) std::int32_t lane[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lane), v);
    return (std::int64_t{lane[0]} + lane[1]) + (std::int64_t{lane[2]} + lane[3]);
}

// Singles in 32 bits until the source is 16-byte aligned, then chunks of 65536 elements summed by
// multiply-and-add with 1 in blocks of 32 into two accumulators (a lane gets at most 8192 values
// of 2^15 a chunk), then blocks of 32, 16, 8, 4, 2 and a last element. The total is kept in 64 bits.
void sumI16toF64(const std::int16_t* src, double* result, std::int32_t count)
{
    constexpr std::int32_t chunk = 65536;
    const __m128i ones = _mm_set1_epi16(1);
    std::int32_t head = 0;
    std::int32_t i = 0;
    for (; i < count && reinterpret_cast<std::uintptr_t>(src + i) % 16 != 0; ++i)
        head += src[i];
    std::int64_t total = head;
    // Blocks of `elements` (at least 8) while `end` allows.
    const auto blocks = [&](std::int32_t end, std::int32_t elements)
    {
        __m128i p = _mm_setzero_si128(), q = p;
        for (; end - i >= elements; i += elements)
            for (std::int32_t k = 0; k < elements; k += 16)
            {
                p = _mm_add_epi32(p, _mm_madd_epi16(load128(src + i + k), ones));
                if (elements - k >= 16)
                    q = _mm_add_epi32(q, _mm_madd_epi16(load128(src + i + k + 8), ones));
            }
        total += lanesSum32(_mm_add_epi32(p, q));
    };
    while (count - i >= chunk)
        blocks(i + chunk, 32);
    blocks(count, 32);
    blocks(count, 16);
    blocks(count, 8);
    if (count - i >= 4)
    {
        total += lanesSum32(_mm_madd_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i)), ones));
        i += 4;
    }
    for (; i < count; ++i)
        total += src[i];
    *result = static_cast<double>(total);
}

// Complex elements' real and imaginary parts, sign-extended into 32-bit lanes: (re, re, re, re)
// and (im, im, im, im) of four elements.
__m128i realParts16(__m128i v)
{
    return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
}

__m128i imaginaryParts16(__m128i v)
{
    return _mm_srai_epi32(v, 16);
}

// Exact sums of the even and the odd 16-bit values from p, n pairs (n up to 2^31 complex elements
// in 64 bits): chunks of 65536 pairs in 32-bit lanes, blocks of 16 pairs, then pairs one by one.
void sumPairs16(const std::int16_t* p, std::int64_t n, std::int64_t& even, std::int64_t& odd)
{
    constexpr std::int64_t chunk = 65536;
    std::int64_t k = 0;
    while (n - k >= 16)
    {
        const std::int64_t end = n - k >= chunk ? k + chunk : n;
        __m128i evens = _mm_setzero_si128(), odds = evens;
        for (; end - k >= 16; k += 16)
            for (std::int64_t v = 0; v < 4; ++v)
            {
                const __m128i x = load128(p + 2 * k + 8 * v);
                evens = _mm_add_epi32(evens, realParts16(x));
                odds = _mm_add_epi32(odds, imaginaryParts16(x));
            }
        even += lanesSum32(evens);
        odd += lanesSum32(odds);
    }
    for (; k < n; ++k)
    {
        even += p[2 * k];
        odd += p[2 * k + 1];
    }
}

// At an address 2 modulo 4 the real part of element 0 goes first and the pairs read straddle
// elements (an imaginary part, then the next real part), the last imaginary part at the end. At a
// multiple of 4, single elements until the source is 16-byte aligned.
void sumCI16toCF64(const std::int16_t* src, double* result, std::int64_t count)
{
    std::int64_t re = 0, im = 0;
    if (reinterpret_cast<std::uintptr_t>(src) % 4 == 2)
    {
        re += src[0];
        sumPairs16(src + 1, count - 1, im, re);
        im += src[2 * count - 1];
    }
    else
    {
        std::int64_t i = 0;
        for (; i < count && reinterpret_cast<std::uintptr_t>(src + 2 * i) % 16 != 0; ++i)
        {
            re += src[2 * i];
            im += src[2 * i + 1];
        }
        sumPairs16(src + 2 * i, count - i, re, im);
    }
    result[0] = static_cast<double>(re);
    result[1] = static_cast<double>(im);
}

// 2^-sf built as a double's exponent field 1023 - sf, limited to 0 .. 2047: a factor of 0 from
// sf = 1023 on, +inf from sf = -1024 down (in 64 bits, so that no scale factor overflows).
__m128d scaleFactorPower(std::int32_t sf)
{
    std::int64_t exponent = 1023 - std::int64_t{sf};
    exponent = exponent < 0 ? 0 : exponent > 2047 ? 2047 : exponent;
    return _mm_castsi128_pd(_mm_cvtsi64_si128(exponent << 52));
}

// Capped from above at 2^31 - 1 (a NaN passes), then from below at -2^31 (a NaN becomes -2^31),
// then converted in the caller's rounding mode.
std::int32_t scaledToI32(double value, __m128d factor)
{
    __m128d x = _mm_mul_sd(_mm_set_sd(value), factor);
    x = _mm_min_sd(_mm_set_sd(2147483647.0), x);
    x = _mm_max_sd(x, _mm_set_sd(-2147483648.0));
    return _mm_cvtsd_si32(x);
}

std::int32_t scaleToI32(const double* value, std::int32_t sf)
{
    return scaledToI32(*value, scaleFactorPower(sf));
}

void scaleToCI32(const double* value, std::int32_t* result, std::int32_t sf)
{
    const __m128d factor = scaleFactorPower(sf);
    result[0] = scaledToI32(value[0], factor);
    result[1] = scaledToI32(value[1], factor);
}
