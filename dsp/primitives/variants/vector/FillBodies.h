// Fill kernels with 32-byte stores, for the build their list entries name. Included inside its
// anonymous namespace after FillExtremeLanes.h.
// The shape is the byte-zeroing kernel's: one store per set bit of a short length, 256-byte blocks
// of aligned stores below 32 KiB, above that aligned 16-byte stores from the end backwards. The
// value's bytes repeat with the element's period, so every store that starts on an element
// boundary writes whole elements.

namespace fillExtreme
{
struct FillPattern
{
    __m256i wide;
    std::uint64_t narrow; // the same bytes, for the stores below 16
};

template <class T>
FillPattern fillPattern(std::int32_t value)
{
    const T element = static_cast<T>(value); // the argument's low bits
    std::uint64_t narrow = 0;
    for (std::size_t at = 0; at < sizeof narrow; at += sizeof(T))
        std::memcpy(reinterpret_cast<unsigned char*>(&narrow) + at, &element, sizeof(T));
    return {_mm256_set1_epi64x(static_cast<long long>(narrow)), narrow};
}

void storeWide(unsigned char* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Fewer than 256 bytes from an element boundary: one store per set bit, widest first. A length
// of whole elements has no bits below the element size, so the narrowest store is one element.
void fillBelow256(unsigned char* p, std::size_t bytes, const FillPattern& pattern)
{
    for (std::size_t piece = 128; piece >= 32; piece /= 2)
        if ((bytes & piece) != 0)
        {
            for (std::size_t at = 0; at < piece; at += 32)
                storeWide(p + at, pattern.wide);
            p += piece;
        }
    if ((bytes & 16) != 0)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(pattern.wide));
        p += 16;
    }
    for (std::size_t piece = 8; piece != 0; piece /= 2)
        if ((bytes & piece) != 0)
        {
            std::memcpy(p, &pattern.narrow, piece);
            p += piece;
        }
}

// Fills 32768 bytes or more from a 32-byte boundary: two stores that end on the final byte cover
// an uneven tail, then 64-byte steps walk back down to p.
void fillBackwards(unsigned char* p, std::size_t bytes, const FillPattern& pattern)
{
    if (bytes % 64 != 0)
    {
        storeWide(p + bytes - 64, pattern.wide);
        storeWide(p + bytes - 32, pattern.wide);
        bytes -= bytes % 64;
    }
    const __m128i v = _mm256_castsi256_si128(pattern.wide);
    for (std::size_t at = bytes; at != 0; at -= 64)
    {
        auto* block = reinterpret_cast<__m128i*>(p + at - 64);
        _mm_store_si128(block, v);
        _mm_store_si128(block + 1, v);
        _mm_store_si128(block + 2, v);
        _mm_store_si128(block + 3, v);
    }
}

// A count below 1 writes nothing: a stray element before the array's end would land in memory
// the caller never gave.
template <class T>
T* fillElements(std::int32_t value, T* dst, std::int32_t count)
{
    if (count < 1)
        return dst;
    if (!alignedTo<sizeof(T)>(dst))
    {
        const T element = static_cast<T>(value);
        for (std::int32_t i = 0; i < count; ++i)
            writeOne(dst + i, element);
        return dst;
    }
    const FillPattern pattern = fillPattern<T>(value);
    auto* p = reinterpret_cast<unsigned char*>(dst);
    std::size_t bytes = static_cast<std::size_t>(count) * sizeof(T);
    if (bytes < 256)
    {
        fillBelow256(p, bytes, pattern);
        return dst;
    }
    // One unaligned store covers the way to the next 32-byte boundary; the overlap gets the same bytes.
    if (const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(p) % 32; misalignment != 0)
    {
        storeWide(p, pattern.wide);
        p += 32 - misalignment;
        bytes -= 32 - misalignment;
    }
    if (bytes >= 32768)
    {
        fillBackwards(p, bytes, pattern);
        return dst;
    }
    for (; bytes >= 256; bytes -= 256, p += 256)
        for (std::size_t at = 0; at < 256; at += 32)
            _mm256_store_si256(reinterpret_cast<__m256i*>(p + at), pattern.wide);
    fillBelow256(p, bytes, pattern);
    return dst;
}
} // namespace fillExtreme
