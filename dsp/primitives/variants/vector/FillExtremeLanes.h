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

template <std::size_t alignment, class T>
bool alignedTo(const T* p)
{
    return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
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
} // namespace fillExtreme
