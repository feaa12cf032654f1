// Helpers shared by the fill, absolute-value, extreme, clipping, complex-product, deviation and
// lookup bodies; SSE2 operations only. Included inside a build's anonymous namespace after
// <immintrin.h> and <cstring>, before those bodies. Their helpers live in namespace fillExtreme so
// that no name can meet another body's.

namespace fillExtreme
{
// Single elements through memcpy: several of these kernels take arrays that are not even aligned
// to their element size.
template <class T>
T readOne(const T* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
void writeOne(T* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// Partial vectors: the low 8 or 4 bytes of a register from or to any address (inline: not every
// build uses them all).
inline __m128i loadLow8(const void* p)
{
    return _mm_loadl_epi64(static_cast<const __m128i*>(p));
}

inline void storeLow8(void* p, __m128i v)
{
    _mm_storel_epi64(static_cast<__m128i*>(p), v);
}

// One double into lane 0 (lane 1 zero) from an address that need not be 8-byte aligned.
inline __m128d loadLowDouble(const double* p)
{
    return _mm_set_sd(readOne(p));
}

inline __m128i loadLow4(const void* p)
{
    std::int32_t bits;
    std::memcpy(&bits, p, sizeof bits);
    return _mm_cvtsi32_si128(bits);
}

inline void storeLow4(void* p, __m128i v)
{
    const std::int32_t bits = _mm_cvtsi128_si32(v);
    std::memcpy(p, &bits, sizeof bits);
}
// Extreme steps with the accumulator first: it stays only when it wins strictly (acc < x ? acc : x,
// acc > x ? acc : x, which is what minpd / maxpd do), so a NaN x replaces it, a NaN accumulator
// gives way to the next x, and of equal values such as +0 and -0 the new one stays.
template <bool greatest>
__m128d stepLanes(__m128d acc, __m128d x)
{
    return greatest ? _mm_max_pd(acc, x) : _mm_min_pd(acc, x);
}

// Lane 0 only; lane 1 of acc stays.
template <bool greatest>
__m128d stepLow(__m128d acc, __m128d x)
{
    return greatest ? _mm_max_sd(acc, x) : _mm_min_sd(acc, x);
}

template <bool greatest>
__m128i step16(__m128i acc, __m128i x)
{
    return greatest ? _mm_max_epi16(acc, x) : _mm_min_epi16(acc, x);
}

// Eight 16-bit lanes folded in halves to lane 0, sign-extended.
template <bool greatest>
std::int32_t fold16(__m128i v)
{
    v = step16<greatest>(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = step16<greatest>(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    v = step16<greatest>(v, _mm_srli_epi32(v, 16));
    return static_cast<std::int16_t>(_mm_cvtsi128_si32(v) & 0xFFFF);
}
} // namespace fillExtreme
