// The element-wise minimum of two float vectors, in place, for the builds its list entry names
// (the same 128-bit code in each). Included inside a build's anonymous namespace after
// FillExtremeLanes.h. The source is the first operand: minps returns its second operand unless the
// first is smaller, so a NaN on either side or equal values keep the destination's element.

namespace fillExtreme
{
void minimumOfOne(const float* src, float* srcDst)
{
    const float s = readOne(src), d = readOne(srcDst);
    writeOne(srcDst, s < d ? s : d);
}

// From an aligned srcDst + i: blocks of 32, then one of 16, 8 and 4 each; returns the index after.
template <bool alignedSource>
std::uint32_t minimumVectors(const float* src, float* srcDst, std::uint32_t i, std::uint32_t count)
{
    const auto four = [&](std::uint32_t at)
    {
        const __m128 s = alignedSource ? _mm_load_ps(src + at) : _mm_loadu_ps(src + at);
        _mm_store_ps(srcDst + at, _mm_min_ps(s, _mm_load_ps(srcDst + at)));
    };
    for (; count - i >= 32; i += 32)
        for (std::uint32_t at = 0; at < 32; at += 4)
            four(i + at);
    for (std::uint32_t piece = 16; piece >= 4; piece /= 2)
        if (count - i >= piece)
        {
            for (std::uint32_t at = 0; at < piece; at += 4)
                four(i + at);
            i += piece;
        }
    return i;
}

void minimumEvery(const float* src, float* srcDst, std::uint32_t count)
{
    if (!alignedTo<4>(srcDst))
    {
        for (std::uint32_t i = 0; i < count; ++i)
            minimumOfOne(src + i, srcDst + i);
        return;
    }
    // The head runs only when the count reaches the boundary; a shorter count has no vector.
    std::uint32_t i = 0;
    const auto head = static_cast<std::uint32_t>((16 - reinterpret_cast<std::uintptr_t>(srcDst) % 16) % 16 / 4);
    if (head <= count)
        for (; i < head; ++i)
            minimumOfOne(src + i, srcDst + i);
    i = alignedTo<16>(src + i) ? minimumVectors<true>(src, srcDst, i, count)
                               : minimumVectors<false>(src, srcDst, i, count);
    if (count - i >= 2)
    {
        const __m128 s = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(src + i));
        const __m128 d = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(srcDst + i));
        _mm_storel_pi(reinterpret_cast<__m64*>(srcDst + i), _mm_min_ps(s, d));
        i += 2;
    }
    if (i < count)
        minimumOfOne(src + i, srcDst + i);
}
} // namespace fillExtreme
