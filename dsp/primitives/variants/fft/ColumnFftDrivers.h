// The column transforms: four columns of a matrix of eight-value rows into four SplitComplex4
// spectra. Included after SplitFftDrivers.h in a build whose work area is SplitComplex4
// (BuildSettings::areaGroup 4).

static_assert(BuildSettings::areaGroup == 4, "the column kernels' area and output are SplitComplex4");

// Row r's elements 0 .. 3 as four lanes: from 16 interleaved floats, or from 8 floats of each array.
struct InterleavedRows
{
    const float* src;

    Cx<FftSseLanes> row(std::size_t r) const
    {
        Cx<FftSseLanes> x;
        FftSseLanes::splitComplex(FftSseLanes::loadUnaligned(src + 16 * r),
                                  FftSseLanes::loadUnaligned(src + 16 * r + 4), x.re, x.im);
        return x;
    }
};

struct SplitRows
{
    const float* re;
    const float* im;

    Cx<FftSseLanes> row(std::size_t r) const
    {
        return {FftSseLanes::loadUnaligned(re + 8 * r), FftSseLanes::loadUnaligned(im + 8 * r)};
    }
};

// First pass fused with the bit reversal: step i combines rows r, r + n/4, r + n/2, r + 3n/4 with
// r = t[i]/2 (r = 0 first, then t[1], t[2], ... up to the closing 0), lane s being column s, and
// writes block i of each column's sequence, column s at s 2n floats from area.
template <int S, class Rows>
void columnsFirstPass(const Rows& rows, std::size_t n, const std::int32_t* table, float* area)
{
    std::size_t r = 0;
    for (std::size_t i = 0;; ++i)
    {
        Cx<FftSseLanes> a[4];
        for (std::size_t p = 0; p < 4; ++p)
            a[p] = rows.row(r + p * (n / 4));
        firstPassTransposed<S>(a);
        for (std::size_t s = 0; s < 4; ++s)
            Area{area + s * 2 * n}.template store<FftSseLanes>(4 * i, a[s]);
        const std::int32_t next = table[i + 1];
        if (next <= 0)
            break;
        r = static_cast<std::size_t>(next) / 2;
    }
}

// The remaining passes column by column, each reading the twiddle table from its start; the last
// writes the column's spectrum at s 2n floats from dst.
template <int S, class Sink>
void columnsPasses(float* area, std::size_t n, const float* twiddles, float* dst)
{
    int radices[16];
    const int count = fftVariantPassPlan(BuildSettings::plan, orderOf(n), radices);
    for (std::size_t s = 0; s < 4; ++s)
    {
        std::size_t m = 4;
        const float* record = twiddles;
        runPasses<S>(radices, 0, count, Area{area + s * 2 * n}, 0, n, m, record, Sink{dst + s * 2 * n}, true);
    }
}

// The passes run in dst when it is aligned and not the source, else in the work area.
template <int S>
void columnsInterleaved(const float* src, float* dst, std::int64_t size, const float* twiddles,
                        const std::int32_t* table, float* work)
{
    const auto n = static_cast<std::size_t>(size);
    const bool dstAligned = aligned(dst);
    float* area = dst != src && dstAligned ? dst : work;
    columnsFirstPass<S>(InterleavedRows{src}, n, table, area);
    if (dstAligned)
        columnsPasses<S, GroupSink<true>>(area, n, twiddles, dst);
    else
        columnsPasses<S, GroupSink<false>>(area, n, twiddles, dst);
}

template <int S>
void columnsSplit(const float* srcRe, const float* srcIm, float* dst, std::int64_t size, const float* twiddles,
                  const std::int32_t* table)
{
    const auto n = static_cast<std::size_t>(size);
    columnsFirstPass<S>(SplitRows{srcRe, srcIm}, n, table, dst);
    columnsPasses<S, GroupSink<true>>(dst, n, twiddles, dst);
}
