// The set-up of the large-order transform, written once for every build: the split of each level
// into rows, the sizes the size query reports and the tables the initialisation lays out. Included
// after RealFftTables.h; besides Lanes it uses BuildSettings: BuildSettings::rowBits(m) and BuildSettings::tileBits(m)
// (the build's split table), BuildSettings::leafLimit (the largest row order a block kernel transforms) and
// BuildSettings::blockedFrom (the first complex order of the blocked bit reversal).
//
// A level of 2^m values is R = 2^c rows of D = 2^(m-c) values; cross stages combine the rows F =
// 2^(t-c) columns at a time. Rows above the leaf limit are split again, once at most.

constexpr std::int64_t roundUp32(std::int64_t bytes)
{
    return (bytes + 31) & ~std::int64_t{31};
}

constexpr std::int64_t pow2(int e)
{
    return std::int64_t{1} << e;
}

constexpr std::int64_t blockedPermutationWork = 65536; // two tiles of 4096 values

// The cross stages' radices for c row bits: radix 4 when 2, 4 or 6 bits remain, else radix 8, so
// the last is always radix 4. Returns their count.
int crossPlan(int c, int* radices)
{
    int count = 0;
    for (int remaining = c; remaining > 0;)
    {
        const bool four = remaining == 2 || remaining == 4 || remaining == 6;
        radices[count++] = four ? 4 : 8;
        remaining -= four ? 2 : 3;
    }
    return count;
}

// The level of order m with its inner levels: each reserves 8 2^(m-1) bytes of twiddles and needs
// a column buffer of 8 2^t bytes; the innermost rows take the direct core's twiddles of their order.
// In 64 bits: at order 29 the sums pass 2^30.
FftTableBytes fftSplitSizesLevel(int m)
{
    const int d = m - BuildSettings::rowBits(m);
    FftTableBytes s = d <= BuildSettings::leafLimit ? FftTableBytes{roundUp32(8 * pow2(d) + 8), roundUp32(8 * pow2(d))}
                                                    : fftSplitSizesLevel(d);
    s.tables += 8 * pow2(m - 1);
    s.work = std::max(s.work, 8 * pow2(BuildSettings::tileBits(m)));
    return s;
}

FftTableBytes fftSplitSizes(int m)
{
    FftTableBytes s = fftSplitSizesLevel(m);
    if (m >= BuildSettings::blockedFrom)
    {
        s.tables += 4 * pow2(m - 12) + 4128; // the tile bases and the 1025 entries of the tile table
        s.work = std::max(s.work, blockedPermutationWork);
    }
    else
        s.tables += roundUp32(pow2(m) + 4); // the direct core's table
    return s;
}

// Twiddles of a level of 2^m values: for each column group g, for each cross stage s (radix R_s,
// l_s = F R_1 .. R_(s-1) positions j standing for index kappa(j) = g + j mod F + D floor(j/F) of a
// partial transform of L_s = D R_1 .. R_s values), per run of V positions and q = 1 .. R_s - 1: V
// cosines then V negated sines of 2 pi q kappa/L_s. The last stage keeps q = 1, 2 of the positions
// below l_s/2 only; it derives the rest.
void buildLevelTwiddles(int m, const SineTable& sine, float* w)
{
    const int c = BuildSettings::rowBits(m);
    const std::size_t d = std::size_t{1} << (m - c);
    const std::size_t f = std::size_t{1} << (BuildSettings::tileBits(m) - c);
    const std::size_t full = std::size_t{1} << sine.order;
    int radices[4];
    const int count = crossPlan(c, radices);
    for (std::size_t g = 0; g < d; g += f)
    {
        std::size_t positions = f;
        std::size_t length = d;
        for (int s = 0; s < count; ++s)
        {
            const auto radix = static_cast<std::size_t>(radices[s]);
            length *= radix;
            const bool last = s == count - 1;
            const std::size_t stride = sine.stride(log2Of(length));
            for (std::size_t j0 = 0; j0 < (last ? positions / 2 : positions); j0 += V)
                for (std::size_t q = 1; q <= (last ? 2 : radix - 1); ++q, w += 2 * V)
                    for (std::size_t lane = 0; lane < V; ++lane)
                    {
                        const std::size_t j = j0 + lane;
                        const std::size_t kappa = g + j % f + d * (j / f);
                        const std::size_t angle = (q * kappa * stride) & (full - 1);
                        w[lane] = sine.cosAt(angle);
                        w[V + lane] = 0.0f - sine.sinAt(angle);
                    }
            positions *= radix;
        }
    }
}

// The level's rows first (the innermost ones' direct-core twiddles at start, or the inner level),
// then its own twiddles behind them; returns the end of its reservation.
float* fftSplitInitLevel(RealFftSpec* record, int m, const SineTable& sine, int depth, float* start, std::int64_t& work)
{
    const int d = m - BuildSettings::rowBits(m);
    float* table = nullptr;
    if (d <= BuildSettings::leafLimit)
    {
        record->coreTwiddles = start;
        table = fftBuildCoreTwiddles(d, sine, start);
        work = std::max(work, roundUp32(8 * pow2(d)));
    }
    else
        table = fftSplitInitLevel(record, d, sine, depth + 1, start, work);
    record->levelTwiddles[depth] = table;
    buildLevelTwiddles(m, sine, table);
    work = std::max(work, 8 * pow2(BuildSettings::tileBits(m)));
    return table + pow2(m); // 8 2^(m-1) bytes
}

// The bit-reversal table at the first byte behind the record, then the levels; sets bitReverse,
// coreTwiddles, levelTwiddles and workBytes and returns the 32-byte boundary behind them all.
float* fftSplitInit(RealFftSpec* record, int m, const SineTable& sine)
{
    auto* bitReverse = reinterpret_cast<std::int32_t*>(record + 1);
    void* end =
        m >= BuildSettings::blockedFrom ? fftBuildBitReverse2Level(m, bitReverse) : fftBuildBitReverse(m, bitReverse);
    record->bitReverse = bitReverse;
    std::int64_t work = 0;
    float* after = fftSplitInitLevel(record, m, sine, 0, static_cast<float*>(end), work);
    if (m >= BuildSettings::blockedFrom)
        work = std::max(work, blockedPermutationWork);
    record->workBytes = static_cast<std::int32_t>(work);
    return fftAlignUp(after);
}
