// Norm kernels, written once for every build; SSE2 operations only. Included inside a build's
// anonymous namespace after VariantLanes.h.
//
// 16-bit norms are exact integer arithmetic, so their loop order does not matter. Float norms fix
// their order: two vector accumulators A and B from +0; the first vector's address decides the
// head; blocks go half to A, half to B; tails go to A; short loads pad with +0, which the sums and
// maxima then meet like any value. Maxima are p > q ? p : q.

// ---- 16-bit ----

std::int32_t int16Magnitude(std::int16_t x)
{
    return x < 0 ? -std::int32_t{x} : std::int32_t{x};
}

// A running minimum and maximum from 32767 and -32768, each negated when not positive, the larger
// wins: -32768 gives 32768, and so does an empty vector.
void normInf16(const std::int16_t* src, std::uint32_t count, std::int32_t* result)
{
    std::int32_t low = 32767, high = -32768;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        low = src[i] < low ? src[i] : low;
        high = src[i] > high ? src[i] : high;
    }
    low = low <= 0 ? -low : low;
    high = high <= 0 ? -high : high;
    *result = low > high ? low : high;
}

// The low 32 bits of the exact sum.
void normL1_16(const std::int16_t* src, std::uint32_t count, std::int32_t* result)
{
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        sum += static_cast<std::uint32_t>(int16Magnitude(src[i]));
    *result = static_cast<std::int32_t>(sum);
}

void normL2Sq16(const std::int16_t* src, std::uint32_t count, std::int64_t* result)
{
    std::int64_t sum = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        sum += std::int64_t{src[i]} * src[i];
    *result = sum;
}

void normDiffInf16(const std::int16_t* a, const std::int16_t* b, std::uint32_t count, std::int64_t* result)
{
    std::int32_t largest = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::int32_t d = std::int32_t{a[i]} - b[i];
        const std::int32_t distance = d < 0 ? -d : d;
        largest = distance > largest ? distance : largest;
    }
    *result = largest;
}

// 64-bit all the way: exact for every count, not only up to 2^18 elements, where 32-bit lanes of
// distances up to 65535 would wrap.
void normDiffL1_16(const std::int16_t* a, const std::int16_t* b, std::uint32_t count, std::int64_t* result)
{
    std::int64_t sum = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::int64_t d = std::int64_t{a[i]} - b[i];
        sum += d < 0 ? -d : d;
    }
    *result = sum;
}

void normDiffL2Sq16(const std::int16_t* a, const std::int16_t* b, std::uint32_t count, std::int64_t* result)
{
    std::int64_t sum = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::int64_t d = std::int64_t{a[i]} - b[i];
        sum += d * d;
    }
    *result = sum;
}

// ---- float and double: the values each element contributes, with +0 in lanes not loaded ----

__m128 loadFloats(const float* p, std::uint32_t lanes)
{
    if (lanes == 4)
        return _mm_loadu_ps(p);
    if (lanes == 2)
        return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
    return _mm_load_ss(p);
}

__m128d loadDoubles(const double* p, std::uint32_t lanes)
{
    return lanes == 2 ? _mm_loadu_pd(p) : _mm_load_sd(p);
}

__m128 load(const float* p, std::uint32_t lanes) { return loadFloats(p, lanes); }
__m128d load(const double* p, std::uint32_t lanes) { return loadDoubles(p, lanes); }
__m128 absolute(__m128 v) { return clearSign(v); }
__m128d absolute(__m128d v) { return _mm_andnot_pd(_mm_set1_pd(-0.0), v); }
__m128 subtract(__m128 a, __m128 b) { return _mm_sub_ps(a, b); }
__m128d subtract(__m128d a, __m128d b) { return _mm_sub_pd(a, b); }
__m128 multiply(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
__m128d multiply(__m128d a, __m128d b) { return _mm_mul_pd(a, b); }
__m128 add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
__m128d add(__m128d a, __m128d b) { return _mm_add_pd(a, b); }
__m128 larger(__m128 a, __m128 b) { return _mm_max_ps(a, b); }    // a > b ? a : b
__m128d larger(__m128d a, __m128d b) { return _mm_max_pd(a, b); } // a > b ? a : b

enum class Contribution
{
    magnitude,        // |x|
    square,           // x^2
    distance,         // |a - b|
    squaredDistance,  // (a - b)^2
};

template <class T, Contribution contribution>
struct NormSource
{
    const T* a;
    const T* b;

    auto values(std::uint32_t i, std::uint32_t lanes) const
    {
        const auto x = load(a + i, lanes);
        if constexpr (contribution == Contribution::magnitude)
            return absolute(x);
        else if constexpr (contribution == Contribution::square)
            return multiply(x, x);
        else
        {
            const auto d = subtract(x, load(b + i, lanes));
            if constexpr (contribution == Contribution::distance)
                return absolute(d);
            else
                return multiply(d, d);
        }
    }
};

template <bool maximum, class Reg>
Reg step(Reg acc, Reg v)
{
    if constexpr (maximum)
        return larger(acc, v);
    else
        return add(acc, v);
}

template <bool maximum, class Source>
float normF32(const Source& source, std::uint32_t count)
{
    __m128 a = _mm_setzero_ps(), b = _mm_setzero_ps();
    std::uint32_t i = 0;
    const auto address = reinterpret_cast<std::uintptr_t>(source.a);
    if (address % 4 == 0 && address % 16 != 0)
    {
        const std::uint32_t k = static_cast<std::uint32_t>((16 - address % 16) / 4);
        if (count > k)
        {
            if (k >= 2)
            {
                a = step<maximum>(a, source.values(0, 2));
                i = 2;
            }
            if (k != 2)
            {
                a = step<maximum>(a, source.values(i, 1));
                ++i;
            }
        }
    }
    for (; count - i >= 8; i += 8)
    {
        a = step<maximum>(a, source.values(i, 4));
        b = step<maximum>(b, source.values(i + 4, 4));
    }
    if (count - i >= 4)
    {
        a = step<maximum>(a, source.values(i, 4));
        i += 4;
    }
    if (count - i >= 2)
    {
        a = step<maximum>(a, source.values(i, 2));
        i += 2;
    }
    if (count - i >= 1)
        a = step<maximum>(a, source.values(i, 1));
    alignas(16) float s[4];
    _mm_store_ps(s, step<maximum>(a, b));
    if constexpr (maximum)
    {
        const float p0 = s[0] > s[2] ? s[0] : s[2];
        const float p1 = s[1] > s[3] ? s[1] : s[3];
        return p1 > p0 ? p1 : p0;
    }
    else
        return (s[0] + s[2]) + (s[1] + s[3]);
}

// The head element goes first at an address 8 past 16; a count of 0 reads nothing and gives +0.
template <bool maximum, class Source>
double normF64(const Source& source, std::uint32_t count)
{
    __m128d a = _mm_setzero_pd(), b = _mm_setzero_pd();
    std::uint32_t i = 0;
    if (count != 0 && reinterpret_cast<std::uintptr_t>(source.a) % 16 == 8)
    {
        a = step<maximum>(a, source.values(0, 1));
        i = 1;
    }
    for (; count - i >= 4; i += 4)
    {
        a = step<maximum>(a, source.values(i, 2));
        b = step<maximum>(b, source.values(i + 2, 2));
    }
    if (count - i >= 2)
    {
        a = step<maximum>(a, source.values(i, 2));
        i += 2;
    }
    if (count - i >= 1)
        a = step<maximum>(a, source.values(i, 1));
    alignas(16) double s[2];
    _mm_store_pd(s, step<maximum>(a, b));
    if constexpr (maximum)
        return s[0] > s[1] ? s[0] : s[1];
    else
        return s[0] + s[1];
}

template <bool maximum, Contribution contribution, class T>
void normOf(const T* a, const T* b, std::uint32_t count, T* result)
{
    const NormSource<T, contribution> source{a, b};
    if constexpr (sizeof(T) == 4)
        *result = normF32<maximum>(source, count);
    else
        *result = normF64<maximum>(source, count);
}
