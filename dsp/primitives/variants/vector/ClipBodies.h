// Clipping of float vectors against one level for the builds their list entries name. Included inside a
// build's anonymous namespace after FillExtremeLanes.h. Mode 1, and only 1, clips from above with
// x < level ? x : level (minps); every other mode from below with x > level ? x : level (maxps).
// The element is the first operand, so a NaN element and an element equal to the level both come
// out as the level.

namespace fillExtreme
{
template <bool fromAbove>
float clipOne(float x, float level)
{
    if constexpr (fromAbove)
        return x < level ? x : level;
    else
        return x > level ? x : level;
}

template <bool fromAbove>
__m128 clipLanes(__m128 x, __m128 level)
{
    return fromAbove ? _mm_min_ps(x, level) : _mm_max_ps(x, level);
}

// The head ends only where dst is 16-byte aligned or the count is used up, so every store after
// it is aligned; src may be dst.
template <bool fromAbove, bool alignedSource>
void clipFromAlignedDestination(float level, const float* src, float* dst, std::int32_t i, std::int32_t count)
{
    const __m128 l = _mm_set1_ps(level);
    const auto four = [&](std::int32_t at)
    {
        const __m128 x = alignedSource ? _mm_load_ps(src + at) : _mm_loadu_ps(src + at);
        _mm_store_ps(dst + at, clipLanes<fromAbove>(x, l));
    };
    for (; count - i >= 8; i += 8)
    {
        four(i);
        four(i + 4);
    }
    if (count - i >= 4)
    {
        four(i);
        i += 4;
    }
    if (count - i >= 2)
    {
        const __m128 x = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(src + i));
        _mm_storel_pi(reinterpret_cast<__m64*>(dst + i), clipLanes<fromAbove>(x, l));
        i += 2;
    }
    if (i < count)
        writeOne(dst + i, clipOne<fromAbove>(readOne(src + i), level));
}

template <bool fromAbove>
void clipEach(float level, const float* src, float* dst, std::int32_t count)
{
    std::int32_t i = 0;
    for (; i < count && !alignedTo<16>(dst + i); ++i)
        writeOne(dst + i, clipOne<fromAbove>(readOne(src + i), level));
    if (alignedTo<16>(src + i))
        clipFromAlignedDestination<fromAbove, true>(level, src, dst, i, count);
    else
        clipFromAlignedDestination<fromAbove, false>(level, src, dst, i, count);
}

void clip(const float* level, const float* src, float* dst, std::int32_t count, std::int32_t mode)
{
    const float l = *level;
    if (mode == 1)
        clipEach<true>(l, src, dst, count);
    else
        clipEach<false>(l, src, dst, count);
}
} // namespace fillExtreme
