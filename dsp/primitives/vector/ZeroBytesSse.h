// The byte-zero kernel of the SSE builds (the same code in SSE4.1 and SSE3). Included inside the
// build's anonymous namespace after the intrinsics, <cstddef>, <cstdint>, <cstring>,
// dsp/vector/platform/CacheSize.h and dsp/vector/platform/CpuIdentification.h.

// A plain array, not an initializer list: no library template may be compiled with this build's flags.
constexpr std::size_t ascendingPieces[] = {1, 2, 4, 8};

// Fewer than 16 bytes: two overlapping stores of 8 or of 4, or single bytes.
void zeroBelowSixteen(unsigned char* p, std::size_t n)
{
    if (n >= 8)
    {
        std::memset(p, 0, 8);
        std::memset(p + n - 8, 0, 8);
    }
    else if (n >= 4)
    {
        std::memset(p, 0, 4);
        std::memset(p + n - 4, 0, 4);
    }
    else
    {
        for (std::size_t i = 0; i < n; ++i)
            p[i] = 0;
    }
}

// Largest cache from the leaf-2 descriptors, read again on every call; 0 when not determined. The
// descriptors known here start at 512 KiB: a smaller match means none of them was reported.
std::size_t largestCacheFromDescriptors()
{
    if (cpuHasCpuid() == 0 || cpuMaxBasicLeaf() < 2 || cpuIsGenuineIntel() == 0)
        return 0;
    const int bytes = cpuLookupCacheDescriptor(cacheDescriptorTable);
    return bytes >= 0x80000 ? static_cast<std::size_t>(bytes) : 0;
}

void zeroBytes(void* block, std::size_t n)
{
    auto* p = static_cast<unsigned char*>(block);
    if (n < 16)
    {
        zeroBelowSixteen(p, n);
        return;
    }
    const std::size_t head = (16 - reinterpret_cast<std::uintptr_t>(p) % 16) % 16;
    for (const std::size_t piece : ascendingPieces)
        if ((head & piece) != 0)
        {
            std::memset(p, 0, piece);
            p += piece;
        }
    n -= head;

    const __m128 zero = _mm_setzero_ps();
    // A block at least as large as the largest cache would only evict everything else on its way.
    if (n > 0x80000)
    {
        const std::size_t cache = largestCacheFromDescriptors();
        if (cache != 0 && n >= cache)
        {
            for (; n >= 16; n -= 16, p += 16)
                _mm_stream_ps(reinterpret_cast<float*>(p), zero);
            _mm_sfence(); // streamed stores are weakly ordered
            zeroBelowSixteen(p, n);
            return;
        }
    }
    for (; n >= 64; n -= 64, p += 64)
    {
        auto* f = reinterpret_cast<float*>(p);
        _mm_store_ps(f, zero);
        _mm_store_ps(f + 4, zero);
        _mm_store_ps(f + 8, zero);
        _mm_store_ps(f + 12, zero);
    }
    for (; n >= 16; n -= 16, p += 16)
        _mm_store_ps(reinterpret_cast<float*>(p), zero);
    zeroBelowSixteen(p, n);
}
