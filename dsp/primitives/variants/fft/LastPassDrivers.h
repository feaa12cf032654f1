// The last radix-8 pass of a transform of 8n values: eight SplitComplex4 rows of n-point transforms,
// twiddled and combined column by column into natural order. Included after ComplexPasses.h in a
// four-lane build.

// Interleaved output: value k goes to floats 2k, 2k + 1.
template <bool Aligned>
struct InterleavedSink
{
    float* dst;

    template <class L>
    void put(std::size_t at, Cx<L> x) const
    {
        float* p = dst + 2 * at;
        if constexpr (Aligned)
        {
            L::store(p, L::unpackLow(x.re, x.im));
            L::store(p + 4, L::unpackHigh(x.re, x.im));
        }
        else
        {
            L::storeUnaligned(p, L::unpackLow(x.re, x.im));
            L::storeUnaligned(p + 4, L::unpackHigh(x.re, x.im));
        }
    }
};

// Groups of four columns up to count rounded up, at least one group. Row j is sub-transform j (not
// bit-reversed here); the group's record holds, per j = 1 .. 7, four cosines then four negated sines.
// The source is only read.
template <int S, class Sink>
void lastRadix8Pass(const float* src, std::size_t n, std::int64_t count, const float* twiddles, const Sink& sink)
{
    using N = typename BuildSettings::Narrow;
    const std::int64_t groups = count <= 0 ? 1 : (count + 3) / 4;
    for (std::int64_t g = 0; g < groups; ++g)
    {
        const auto c = static_cast<std::size_t>(4 * g);
        const float* record = twiddles + 56 * static_cast<std::size_t>(g);
        Cx<N> v[8];
        v[0] = {N::load(src + 2 * c), N::load(src + 2 * c + 4)};
        for (std::size_t j = 1; j < 8; ++j)
        {
            const float* x = src + j * 2 * n + 2 * c;
            v[j] = twiddle<N, S>({N::load(x), N::load(x + 4)}, N::load(record + 8 * (j - 1)),
                                 N::load(record + 8 * (j - 1) + 4));
        }
        Cx<N> y[8];
        butterfly8<N, S>(v, y);
        for (std::size_t k = 0; k < 8; ++k)
            sink.template put<N>(k * n + c, y[k]);
    }
}

template <int S>
void lastRadix8Interleaved(const float* src, float* dst, std::int64_t n, std::int64_t count, const float* twiddles)
{
    if (aligned(dst))
        lastRadix8Pass<S>(src, static_cast<std::size_t>(n), count, twiddles, InterleavedSink<true>{dst});
    else
        lastRadix8Pass<S>(src, static_cast<std::size_t>(n), count, twiddles, InterleavedSink<false>{dst});
}

template <int S>
void lastRadix8Split(const float* src, float* dstRe, float* dstIm, std::int64_t n, std::int32_t count,
                     const float* twiddles)
{
    if (aligned(dstRe) && aligned(dstIm))
        lastRadix8Pass<S>(src, static_cast<std::size_t>(n), count, twiddles, SplitSink<true>{dstRe, dstIm});
    else
        lastRadix8Pass<S>(src, static_cast<std::size_t>(n), count, twiddles, SplitSink<false>{dstRe, dstIm});
}
