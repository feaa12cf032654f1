// The byte-zero kernels of the AVX build. Included inside its anonymous namespace after the
// intrinsics, <cstddef>, <cstdint>, <cstring> and dsp/vector/platform/CacheSize.h.

// Plain arrays, not initializer lists: no library template may be compiled with this build's flags.
constexpr std::size_t wideDescendingPieces[] = {128, 64, 32};
constexpr std::size_t narrowDescendingPieces[] = {8, 4, 2, 1};

// The lowest four bits of n: one ordinary store per set bit, widest first.
void zeroByLowBits(unsigned char* p, std::size_t n)
{
    for (const std::size_t piece : narrowDescendingPieces)
        if ((n & piece) != 0)
        {
            std::memset(p, 0, piece);
            p += piece;
        }
}

// Fewer than 256 bytes: one store per set bit of the count, widest first.
void zeroBelow256(unsigned char* p, std::size_t n)
{
    const __m256 zero = _mm256_setzero_ps();
    for (const std::size_t piece : wideDescendingPieces)
        if ((n & piece) != 0)
        {
            for (std::size_t at = 0; at < piece; at += 32)
                _mm256_storeu_ps(reinterpret_cast<float*>(p + at), zero);
            p += piece;
        }
    if ((n & 16) != 0)
    {
        _mm_storeu_ps(reinterpret_cast<float*>(p), _mm_setzero_ps());
        p += 16;
    }
    zeroByLowBits(p, n);
}

void zeroBytes_AVX(unsigned char* p, std::size_t n)
{
    if (n < 256)
    {
        zeroBelow256(p, n);
        return;
    }
    const __m256 zero = _mm256_setzero_ps();
    const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(p) % 32;
    if (misalignment != 0)
    {
        _mm256_storeu_ps(reinterpret_cast<float*>(p), zero);
        p += 32 - misalignment;
        n -= 32 - misalignment;
    }

    // Large blocks from the end backwards: the start, which the caller touches next, stays cached.
    if (n >= 0x8000)
    {
        if (n % 64 != 0)
        {
            _mm256_storeu_ps(reinterpret_cast<float*>(p + n - 64), zero);
            _mm256_storeu_ps(reinterpret_cast<float*>(p + n - 32), zero);
            n -= n % 64;
        }
        const __m128 zero4 = _mm_setzero_ps();
        for (std::size_t at = n; at != 0; at -= 64)
        {
            auto* f = reinterpret_cast<float*>(p + at - 64);
            _mm_store_ps(f, zero4);
            _mm_store_ps(f + 4, zero4);
            _mm_store_ps(f + 8, zero4);
            _mm_store_ps(f + 12, zero4);
        }
        return;
    }
    for (; n >= 256; n -= 256, p += 256)
        for (std::size_t at = 0; at < 256; at += 32)
            _mm256_store_ps(reinterpret_cast<float*>(p + at), zero);
    zeroBelow256(p, n);
}

// Above 2 MiB and beyond the largest cache: non-temporal stores, which do not evict the cache.
void zeroBytesStreaming_AVX(unsigned char* p, std::size_t n)
{
    int cache = 0;
    if (n <= 0x200000 || getLargestCacheSize(&cache) != 0 || cache <= 0 || n <= static_cast<std::size_t>(cache))
    {
        zeroBytes_AVX(p, n);
        return;
    }
    const std::size_t head = (64 - reinterpret_cast<std::uintptr_t>(p) % 64) % 64;
    if (head != 0)
    {
        for (std::size_t at = 0; at < 64; at += 16)
            _mm_storeu_ps(reinterpret_cast<float*>(p + at), _mm_setzero_ps());
        p += head;
        n -= head;
    }
    const __m256 zero = _mm256_setzero_ps();
    for (; n >= 64; n -= 64, p += 64)
    {
        _mm256_stream_ps(reinterpret_cast<float*>(p), zero);
        _mm256_stream_ps(reinterpret_cast<float*>(p + 32), zero);
    }
    if ((n & 32) != 0)
    {
        _mm256_stream_ps(reinterpret_cast<float*>(p), zero);
        p += 32;
    }
    if ((n & 16) != 0)
    {
        _mm_stream_ps(reinterpret_cast<float*>(p), _mm_setzero_ps());
        p += 16;
    }
    zeroByLowBits(p, n);
    _mm_sfence(); // streamed stores are weakly ordered
}

void zeroBytes(void* block, std::size_t n)
{
    auto* p = static_cast<unsigned char*>(block);
    if (n <= 0x200000)
        zeroBytes_AVX(p, n);
    else
        zeroBytesStreaming_AVX(p, n);
}
