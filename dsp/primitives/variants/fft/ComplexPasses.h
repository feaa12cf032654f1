// The radix-4 and radix-8 passes of the split and column FFT kernels, written once for every
// build. Included inside a build's anonymous namespace after <immintrin.h>, the lane types and
// the build's BuildSettings (of FftVariantsUnit.h; BuildSettings::Narrow: four lanes; BuildSettings::Wide: the
// widest lanes, used by passes whose blocks hold at least as many columns; BuildSettings::areaGroup: values
// per group in the work area).
//
// Between passes the working sequence lies in groups of BuildSettings::areaGroup values, the group's real
// parts then its imaginary parts; a block of four values at a multiple of four is therefore four
// consecutive real parts with the imaginary parts areaGroup floats further, for either lane width.
// S is the sign of the exponent: -1 forward, +1 inverse (the stored twiddles conjugated).

#include "dsp/primitives/fft/FftButterfly.h"

// u times the stored w = c + i t (S < 0) or its conjugate (S > 0), each product rounded before the sum.
template <class L, int S>
Cx<L> twiddle(Cx<L> u, typename L::Reg c, typename L::Reg t)
{
    if constexpr (S < 0)
        return {L::sub(L::mul(u.re, c), L::mul(u.im, t)), L::add(L::mul(u.re, t), L::mul(u.im, c))};
    else
        return {L::add(L::mul(u.re, c), L::mul(u.im, t)), L::sub(L::mul(u.im, c), L::mul(u.re, t))};
}

// The 8-point DFT as even and odd 4-point DFTs: y_k = E_k + f_k O_k, y_(k+4) = E_k - f_k O_k with
// f_k = e^(S 2 pi i k/8); f_1 and f_3 as two products by h each, so no full complex multiply.
template <class L, int S>
void butterfly8(const Cx<L>* v, Cx<L>* y)
{
    Cx<L> e[4];
    Cx<L> o[4];
    butterfly4<L, S>(v[0], v[2], v[4], v[6], e);
    butterfly4<L, S>(v[1], v[3], v[5], v[7], o);
    const typename L::Reg h = L::broadcast(rootHalf);
    const typename L::Reg minusH = L::broadcast(-rootHalf);
    const typename L::Reg p = L::mul(h, o[1].re);
    const typename L::Reg pp = L::mul(h, o[1].im);
    const typename L::Reg g = L::mul(minusH, o[3].re);
    const typename L::Reg gg = L::mul(minusH, o[3].im);
    Cx<L> f[4];
    f[0] = o[0];
    if constexpr (S < 0)
    {
        f[1] = {L::add(p, pp), L::sub(pp, p)};
        f[2] = {o[2].im, L::negate(o[2].re)};
        f[3] = {L::sub(g, gg), L::add(g, gg)};
    }
    else
    {
        f[1] = {L::sub(p, pp), L::add(p, pp)};
        f[2] = {L::negate(o[2].im), o[2].re};
        f[3] = {L::add(g, gg), L::sub(gg, g)};
    }
    for (int k = 0; k < 4; ++k)
    {
        y[k] = add(e[k], f[k]);
        y[k + 4] = sub(e[k], f[k]);
    }
}

// Float offset of the real part of value `at` in a sequence of groups of `group` values.
constexpr std::size_t groupPlace(std::size_t at, std::size_t group)
{
    return at / group * 2 * group + at % group;
}

// The working sequence: groups of BuildSettings::areaGroup values from base (aligned to the widest vector).
struct Area
{
    float* base;

    template <class L>
    Cx<L> load(std::size_t at) const
    {
        const float* p = base + groupPlace(at, BuildSettings::areaGroup);
        return {L::load(p), L::load(p + BuildSettings::areaGroup)};
    }

    template <class L>
    void store(std::size_t at, Cx<L> x) const
    {
        float* p = base + groupPlace(at, BuildSettings::areaGroup);
        L::store(p, x.re);
        L::store(p + BuildSettings::areaGroup, x.im);
    }
};

// Where a last pass puts value k: the same group layout at another base (the column kernels'
// destination), or two separate arrays of real and imaginary parts. Aligned stores when the
// caller found the destination aligned; the values are the same either way.
template <bool Aligned>
struct GroupSink
{
    float* base;

    template <class L>
    void put(std::size_t at, Cx<L> x) const
    {
        float* p = base + groupPlace(at, BuildSettings::areaGroup);
        if constexpr (Aligned)
        {
            L::store(p, x.re);
            L::store(p + BuildSettings::areaGroup, x.im);
        }
        else
        {
            L::storeUnaligned(p, x.re);
            L::storeUnaligned(p + BuildSettings::areaGroup, x.im);
        }
    }
};

template <bool Aligned>
struct SplitSink
{
    float* re;
    float* im;

    template <class L>
    void put(std::size_t at, Cx<L> x) const
    {
        if constexpr (Aligned)
        {
            L::store(re + at, x.re);
            L::store(im + at, x.im);
        }
        else
        {
            L::storeUnaligned(re + at, x.re);
            L::storeUnaligned(im + at, x.im);
        }
    }
};

// Results of a pass that is not the last go back to the area in place.
struct AreaSink
{
    Area area;

    template <class L>
    void put(std::size_t at, Cx<L> x) const
    {
        area.template store<L>(at, x);
    }
};

constexpr std::size_t reversed4[] = {0, 2, 1, 3};
constexpr std::size_t reversed8[] = {0, 4, 2, 6, 1, 5, 3, 7};

// One pass of radix R over the values [begin, begin + count): every block of R m values holds R
// transforms of m values, the j-th sub-transform (samples j mod R) in sub-block rev(j); it becomes
// one transform of R m values in natural order. Every group of L::lanes columns reads its own
// twiddle group from the record: per j, L::lanes cosines then L::lanes negated sines.
template <class L, int R, int S, class Sink>
void radixPass(Area area, std::size_t begin, std::size_t count, std::size_t m, const float* record, const Sink& sink)
{
    constexpr std::size_t V = L::lanes;
    const std::size_t* reversed = R == 4 ? reversed4 : reversed8;
    for (std::size_t run = begin; run < begin + count; run += R * m)
    {
        const float* t = record;
        for (std::size_t c = 0; c < m; c += V, t += 2 * V * (R - 1))
        {
            Cx<L> v[R];
            v[0] = area.template load<L>(run + c);
            for (std::size_t j = 1; j < R; ++j)
            {
                const float* w = t + 2 * V * (j - 1);
                v[j] = twiddle<L, S>(area.template load<L>(run + reversed[j] * m + c), L::load(w), L::load(w + V));
            }
            Cx<L> y[R];
            if constexpr (R == 4)
                butterfly4<L, S>(v[0], v[1], v[2], v[3], y);
            else
                butterfly8<L, S>(v, y);
            for (std::size_t q = 0; q < R; ++q)
                sink.template put<L>(run + q * m + c, y[q]);
        }
    }
}

// A pass of the radix the plan gives, on the widest lanes that its m columns fill.
template <int S, class Sink>
void planPass(int radix, Area area, std::size_t begin, std::size_t count, std::size_t m, const float* record,
              const Sink& sink)
{
    using W = typename BuildSettings::Wide;
    using N = typename BuildSettings::Narrow;
    if (m >= W::lanes)
        radix == 4 ? radixPass<W, 4, S>(area, begin, count, m, record, sink)
                   : radixPass<W, 8, S>(area, begin, count, m, record, sink);
    else
        radix == 4 ? radixPass<N, 4, S>(area, begin, count, m, record, sink)
                   : radixPass<N, 8, S>(area, begin, count, m, record, sink);
}

std::size_t recordFloats(int radix, std::size_t m)
{
    return 2 * static_cast<std::size_t>(radix - 1) * m;
}

// Runs plan passes [first, last) over values [begin, begin + count); the pass `last - 1` writes to
// the sink when toSink, else back to the area. m and record advance past the passes run.
template <int S, class Sink>
void runPasses(const int* radices, int first, int last, Area area, std::size_t begin, std::size_t count, std::size_t& m,
               const float*& record, const Sink& sink, bool toSink)
{
    for (int p = first; p < last; ++p)
    {
        if (toSink && p == last - 1)
            planPass<S>(radices[p], area, begin, count, m, record, sink);
        else
            planPass<S>(radices[p], area, begin, count, m, record, AreaSink{area});
        record += recordFloats(radices[p], m);
        m *= static_cast<std::size_t>(radices[p]);
    }
}

// The first pass on four blocks whose inputs, as vectors over the four blocks (or four columns),
// are a0 .. a3 in time order: the 4-point DFTs, turned by a transpose into one block per vector.
template <int S>
void firstPassTransposed(Cx<typename BuildSettings::Narrow>* a)
{
    using N = typename BuildSettings::Narrow;
    Cx<N> y[4];
    butterfly4<N, S>(a[0], a[1], a[2], a[3], y);
    N::transpose(y[0].re, y[1].re, y[2].re, y[3].re);
    N::transpose(y[0].im, y[1].im, y[2].im, y[3].im);
    for (int k = 0; k < 4; ++k)
        a[k] = y[k];
}

// First pass on input already in bit-reversed order, blocks [firstBlock, endBlock): block i holds,
// at its positions 0, 2, 1, 3, the four samples of one span-4 transform in time order.
template <int S>
void firstPassBitReversed(const float* re, const float* im, Area area, std::size_t firstBlock, std::size_t endBlock)
{
    using N = typename BuildSettings::Narrow;
    for (std::size_t i = firstBlock; i < endBlock; i += 4)
    {
        Cx<N> p[4]; // p[k]: position k of blocks i .. i + 3
        for (std::size_t b = 0; b < 4; ++b)
            p[b] = {N::loadUnaligned(re + 4 * (i + b)), N::loadUnaligned(im + 4 * (i + b))};
        N::transpose(p[0].re, p[1].re, p[2].re, p[3].re);
        N::transpose(p[0].im, p[1].im, p[2].im, p[3].im);
        Cx<N> a[4] = {p[0], p[2], p[1], p[3]};
        firstPassTransposed<S>(a);
        for (std::size_t b = 0; b < 4; ++b)
            area.template store<N>(4 * (i + b), a[b]);
    }
}
