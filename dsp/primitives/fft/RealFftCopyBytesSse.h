// The byte kernels of the SSE builds' large-order transform, one body for both: the zeroing of
// ZeroBytesSse.h (whose largestCacheFromDescriptors the copy reads too) and the copy, which defines
// the build's BuildSettings::copy. Included inside the build's anonymous namespace by the unit body, with
// BuildSettings::streamingFrom (the count from which streaming stores are considered), BuildSettings::touchStride
// (bytes between the reads that pull a piece into the cache ahead of its copy), BuildSettings::cachePerCore (the cache
// size is shared among the package's cores), BuildSettings::copiesBackwards (an aligned source may be copied from the
// end), BuildSettings::shiftedLoads (a source 4 bytes off alignment is read by aligned loads shifted together, which
// needs SSSE3), BuildSettings::crossLineLoads (an unaligned source is read by SSE3's load for loads that cross cache
// lines, where the processor has it) and BuildSettings::smallFromEnd (the form of the copies below 64 bytes). Source
// and destination never overlap; a count of 0 copies nothing.

#include "dsp/primitives/vector/ZeroBytesSse.h"

// Plain arrays, not initializer lists: no library template may be compiled with this build's flags.
constexpr std::size_t wideSmallPieces[] = {32, 16};
constexpr std::size_t narrowSmallPieces[] = {8, 4};

// Below 64 bytes: one piece per bit of the count and the last bytes singly, or words from the end
// (single bytes below 8).
void copySmall(const unsigned char* s, unsigned char* d, std::size_t n)
{
    if constexpr (!BuildSettings::smallFromEnd)
    {
        std::size_t at = 0;
        for (const std::size_t piece : wideSmallPieces)
            if ((n & piece) != 0)
            {
                for (std::size_t q = 0; q < piece; q += 16)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at + q),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at + q)));
                at += piece;
            }
        for (const std::size_t piece : narrowSmallPieces)
            if ((n & piece) != 0)
            {
                std::memcpy(d + at, s + at, piece);
                at += piece;
            }
        for (; at < n; ++at)
            d[at] = s[at];
    }
    else if (n < 8)
    {
        for (std::size_t i = n; i-- > 0;)
            d[i] = s[i];
    }
    else
    {
        // Words from the end; the first one overlaps the second when n is no multiple of 8.
        std::size_t at = n;
        for (; at >= 8; at -= 8)
            std::memcpy(d + at - 8, s + at - 8, 8);
        if (at != 0)
            std::memcpy(d, s, 8);
    }
}

__m128i loadUnaligned16(const unsigned char* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

void storeAligned16(unsigned char* p, __m128i v)
{
    _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
}

// The largest cache that one core may fill, from the descriptors of identification leaf 2; 0 when
// the processor is not an Intel one or reports none of the listed caches.
std::size_t streamingCacheBytes()
{
    std::size_t bytes = largestCacheFromDescriptors();
    if constexpr (BuildSettings::cachePerCore)
        if (bytes != 0 && cpuMaxBasicLeaf() >= 4)
        {
            CpuRegisters r;
            cpuidQuery(r, 4, 0);
            bytes /= (r.eax >> 26) + 1; // cores in the package, less one
        }
    return bytes;
}

constexpr std::size_t streamingPiece = 0x40000; // 256 KiB

// A copy at least half the size of the cache would evict everything the caller keeps there: each
// piece is read into the cache first (one byte a line) and then written past it. d is 16-byte
// aligned. Returns false, having copied nothing, when the copy should stay in the cache.
bool copyStreaming(const unsigned char* s, unsigned char* d, std::size_t n)
{
    const std::size_t cache = streamingCacheBytes();
    if (cache == 0 || n < cache / 2)
        return false;
    while (n >= 16)
    {
        const std::size_t piece = (n < streamingPiece ? n : streamingPiece) & ~std::size_t{15};
        unsigned sum = 0;
        for (std::size_t at = 0; at < piece; at += BuildSettings::touchStride)
            sum += *static_cast<const volatile unsigned char*>(s + at);
        static_cast<void>(sum);
        for (std::size_t at = 0; at < piece; at += 16)
            _mm_stream_si128(reinterpret_cast<__m128i*>(d + at), loadUnaligned16(s + at));
        s += piece;
        d += piece;
        n -= piece;
    }
    _mm_sfence(); // streamed stores are weakly ordered
    copySmall(s, d, n);
    return true;
}

// Whole 64-byte steps into the aligned destination with Load's reads of the source.
template <__m128i (*Load)(const unsigned char*)>
void copyStepsForwards(const unsigned char*& s, unsigned char*& d, std::size_t& n)
{
    for (; n >= 64; n -= 64, s += 64, d += 64)
        for (std::size_t q = 0; q < 64; q += 16)
            storeAligned16(d + q, Load(s + q));
}

__m128i loadAligned16(const unsigned char* p)
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}

// Source and destination both aligned: from the end, 64 bytes a step, then the remainder.
void copyStepsBackwards(const unsigned char* s, unsigned char* d, std::size_t n)
{
    const std::size_t whole = n & ~std::size_t{63};
    for (std::size_t at = whole; at != 0; at -= 64)
        for (std::size_t q = at - 64; q < at; q += 16)
            storeAligned16(d + q, loadAligned16(s + q));
    copySmall(s + whole, d + whole, n - whole);
}

// A source Shift bytes past a 16-byte boundary, read by aligned loads joined in pairs. A step also
// reads the aligned block after its last one, so 16 bytes must stay behind every step.
template <int Shift>
void copyShifted(const unsigned char*& s, unsigned char*& d, std::size_t& n)
{
    const unsigned char* aligned = s - Shift;
    __m128i low = loadAligned16(aligned);
    for (; n >= 80; n -= 64, aligned += 64, d += 64)
        for (std::size_t q = 0; q < 64; q += 16)
        {
            const __m128i high = loadAligned16(aligned + q + 16);
            storeAligned16(d + q, _mm_alignr_epi8(high, low, Shift));
            low = high;
        }
    s = aligned + Shift;
}

// A template only so that the branch of a build without SSSE3 is never compiled.
template <typename Build = BuildSettings>
void copyBytes(const unsigned char* s, unsigned char* d, std::size_t n)
{
    if (n < 64)
    {
        copySmall(s, d, n);
        return;
    }
    bool headRealignedSource = false;
    if (const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(d) % 16; misalignment != 0)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), loadUnaligned16(s));
        s += 16 - misalignment;
        d += 16 - misalignment;
        n -= 16 - misalignment;
        if (n < 64)
        {
            copySmall(s, d, n);
            return;
        }
        headRealignedSource = reinterpret_cast<std::uintptr_t>(s) % 16 == 0;
    }
    if (n >= Build::streamingFrom && !headRealignedSource && copyStreaming(s, d, n))
        return;

    const std::size_t sourceAlignment = reinterpret_cast<std::uintptr_t>(s) % 16;
    if (sourceAlignment == 0)
    {
        // Forwards only where the source runs just ahead of the destination within a page, or
        // far behind it; elsewhere a forward copy's loads may wait on the stores just made.
        const auto distance = static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(s) & 0xFFF) -
                              static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(d) & 0xFFF);
        if (Build::copiesBackwards && !((distance >= 1 && distance <= 160) || distance < -3936))
        {
            copyStepsBackwards(s, d, n);
            return;
        }
        copyStepsForwards<loadAligned16>(s, d, n);
    }
    else if constexpr (Build::crossLineLoads)
    {
        std::uint64_t features = 0;
        if (getCpuFeatureMask(&features, nullptr) == 0 && (features & cpuFeature::sse3) != 0)
        {
            const std::size_t steps = n / 64;
            fftCopyStepsCrossingLines_SSE3(s, d, steps);
            s += 64 * steps;
            d += 64 * steps;
            n -= 64 * steps;
        }
    }
    else if constexpr (Build::shiftedLoads)
    {
        if (sourceAlignment == 4)
            copyShifted<4>(s, d, n);
        else if (sourceAlignment == 8)
            copyShifted<8>(s, d, n);
        else if (sourceAlignment == 12)
            copyShifted<12>(s, d, n);
    }
    copyStepsForwards<loadUnaligned16>(s, d, n);
    copySmall(s, d, n);
}

void* copyBytesEntry(const void* source, void* destination, int bytes)
{
    if (bytes > 0)
        copyBytes(static_cast<const unsigned char*>(source), static_cast<unsigned char*>(destination),
                  static_cast<std::size_t>(bytes));
    return destination;
}

void BuildSettings::copy(const unsigned char* s, unsigned char* d, std::size_t n)
{
    copyBytes(s, d, n);
}
