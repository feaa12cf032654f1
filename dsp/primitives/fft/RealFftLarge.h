// The large-order complex transform, written once for every build: the bit-reversal permutation,
// then each level's rows (block kernels, or an inner level) and its cross stages, column group by
// column group in the work buffer. Included after RealFftCore.h, RealFftLargeSetup.h and
// RealFftPermutation.h.

// Pass 1 of a block kernel: every four consecutive values (a, b, c, d) of a bit-reversed block
// carry the exponents 0, 2, 1, 3 of one 4-point DFT, written to the same places of the area as one
// split group of four: (a + b) + (c + d), (a - b) + S i (c - d), (a + b) - (c + d), (a - b) - S i (c - d).
// This is the only pass that reads memory the kernel has not touched yet, so each step of
// BuildSettings::firstPassStep values first asks for BuildSettings::prefetchLines lines from
// BuildSettings::prefetchAhead bytes on.
template <int S>
void bitReversedFirstPass(const float* block, float* area, std::size_t n)
{
    using Four = FftSseLanes;
    using Reg4 = Four::Reg;
    const Reg4 turnSigns = S < 0 ? Four::setLanes(0.0f, -0.0f, -0.0f, 0.0f) : Four::setLanes(-0.0f, 0.0f, 0.0f, -0.0f);
    const Reg4 upperNegated = Four::setLanes(0.0f, 0.0f, -0.0f, -0.0f);
    for (std::size_t step = 0; step < n; step += BuildSettings::firstPassStep)
    {
        // Addresses past the block's end are fine to prefetch, but not to form as pointers.
        const std::uintptr_t ahead = reinterpret_cast<std::uintptr_t>(block + 2 * step) + BuildSettings::prefetchAhead;
        for (std::size_t line = 0; line < BuildSettings::prefetchLines; ++line)
            Four::prefetch(ahead + 64 * line);
        for (std::size_t t = step; t < step + BuildSettings::firstPassStep; t += 4)
        {
            const Reg4 ab = Four::loadUnaligned(block + 2 * t);
            const Reg4 cd = Four::loadUnaligned(block + 2 * t + 4);
            const Reg4 ac = Four::shuffle<_MM_SHUFFLE(1, 0, 1, 0)>(ab, cd);
            const Reg4 bd = Four::shuffle<_MM_SHUFFLE(3, 2, 3, 2)>(ab, cd);
            const Reg4 sums = Four::add(ac, bd);        // a + b, c + d
            const Reg4 differences = Four::sub(ac, bd); // a - b, c - d
            const Reg4 y02 =
                Four::add(Four::lowHalves(sums, sums), Four::flipSigns(Four::highHalves(sums, sums), upperNegated));
            const Reg4 cdSwapped = Four::shuffle<_MM_SHUFFLE(2, 3, 2, 3)>(differences, differences);
            const Reg4 y13 =
                Four::add(Four::lowHalves(differences, differences), Four::flipSigns(cdSwapped, turnSigns));
            const Reg4 low = Four::unpackLow(y02, y13);   // y0.re, y1.re, y0.im, y1.im
            const Reg4 high = Four::unpackHigh(y02, y13); // y2.re, y3.re, y2.im, y3.im
            Four::store(area + 2 * t, Four::lowHalves(low, high));
            Four::store(area + 2 * t + 4, Four::highHalves(low, high));
        }
    }
}

// Output mode of the block kernels that asks for interleaved values; any other leaves split groups.
constexpr int interleavedOutput = 1;

// In place on a bit-reversed block of n values (n >= 64; with eight lanes n >= 4096): its DFT in
// natural order, as interleaved values or in split groups of V by the output mode. Works in the
// block when it is aligned for the area, else in work (8n bytes), and the last pass writes the
// block. The eight-lane build's settings bring its pass 2 (Build::widenPass), from groups of 4 to
// groups of 8; there pass 1 and pass 2 run chunk by chunk with the other early passes, so that a
// chunk goes through them all while it is in the cache.
template <int S, typename Build = BuildSettings>
void blockKernel(float* block, std::size_t n, const float* twiddles, float* work, int outputMode)
{
    const bool aligned = reinterpret_cast<std::uintptr_t>(block) % BuildSettings::areaAlignment == 0;
    float* area = aligned ? block : work;
    const PassStore last = outputMode == interleavedOutput ? PassStore::interleaved
                           : aligned                       ? PassStore::area
                                                           : PassStore::split;
    int radices[16];
    const int count = passPlan(log2Of(n), radices);
    if constexpr (Build::widensGroups)
    {
        const float* afterWidening = twiddles + segmentFloats(radices[0], 4);
        twiddledPasses<S>(area, n, radices, count, 1, 4 * static_cast<std::size_t>(radices[0]), afterWidening, block,
                          last,
                          [&](std::size_t chunk)
                          {
                              bitReversedFirstPass<S>(block + 2 * chunk, area + 2 * chunk, chunkValues);
                              Build::template widenPass<S>(area + 2 * chunk, chunkValues, twiddles);
                          });
    }
    else
    {
        bitReversedFirstPass<S>(block, area, n);
        twiddledPasses<S>(area, n, radices, count, 0, 4, twiddles, block, last, [](std::size_t) {});
    }
}

// The last cross stage: radix 4, one group of 4 l values. The table holds T1 and T2 of the
// positions below l/2; the upper positions, n/8 further on, turn by T1 e^(-i pi/4) and T2 (-i).
// T3 = T1 T2 is never formed.
template <int S>
void lastCrossStep(float* area, std::size_t l, std::size_t j, Reg c1, Reg s1, Reg c2, Reg s2)
{
    const Cx<Lanes> x0 = loadGroup(area + 2 * j);
    const Cx<Lanes> x1 = loadGroup(area + 2 * (j + l));
    const Cx<Lanes> x2 = loadGroup(area + 2 * (j + 2 * l));
    const Cx<Lanes> x3 = twiddle<S>(loadGroup(area + 2 * (j + 3 * l)), c2, s2);
    const Cx<Lanes> b2 = twiddle<S>(x1, c2, s2);
    const Cx<Lanes> f = twiddle<S>(add(x2, x3), c1, s1);
    const Cx<Lanes> u = twiddle<S>(sub(x2, x3), c1, s1);
    const Cx<Lanes> a = add(x0, b2);
    const Cx<Lanes> e = sub(x0, b2);
    storeGroup(area + 2 * j, add(a, f));
    storeGroup(area + 2 * (j + 2 * l), sub(a, f));
    if constexpr (S < 0)
    {
        storeGroup(area + 2 * (j + l), {Lanes::add(e.re, u.im), Lanes::sub(e.im, u.re)});
        storeGroup(area + 2 * (j + 3 * l), {Lanes::sub(e.re, u.im), Lanes::add(e.im, u.re)});
    }
    else
    {
        storeGroup(area + 2 * (j + l), {Lanes::sub(e.re, u.im), Lanes::add(e.im, u.re)});
        storeGroup(area + 2 * (j + 3 * l), {Lanes::add(e.re, u.im), Lanes::sub(e.im, u.re)});
    }
}

constexpr float crossRootHalf = 0x1.6a09e6p-1f; // the nearest float to sqrt(1/2)

template <int S>
void lastCrossStage(float* area, std::size_t l, const float* twiddles)
{
    const Reg rho = Lanes::broadcast(crossRootHalf);
    for (std::size_t j = 0; j < l / 2; j += V, twiddles += 4 * V)
    {
        const Reg c1 = Lanes::load(twiddles);
        const Reg s1 = Lanes::load(twiddles + V);
        const Reg c2 = Lanes::load(twiddles + 2 * V);
        const Reg s2 = Lanes::load(twiddles + 3 * V);
        lastCrossStep<S>(area, l, j, c1, s1, c2, s2);
        lastCrossStep<S>(area, l, j + l / 2, Lanes::mul(Lanes::add(c1, s1), rho), Lanes::mul(Lanes::sub(s1, c1), rho),
                         s2, Lanes::negate(c2));
    }
}

// One cross stage of h groups of R l values in the column buffer. The last radix-4 stage (h = 1)
// derives half of its twiddles.
template <int S>
void crossRadix4(float* area, std::size_t l, std::size_t h, const float* twiddles)
{
    if (h == 1)
        lastCrossStage<S>(area, l, twiddles);
    else
        radixPass<4, S, PassStore::area>(area, 4 * h * l, l, twiddles, nullptr);
}

template <int S>
void crossRadix8(float* area, std::size_t l, std::size_t h, const float* twiddles)
{
    radixPass<8, S, PassStore::area, crossRootHalf>(area, 8 * h * l, l, twiddles, nullptr);
}

constexpr auto fftCrossRadix4Forward = crossRadix4<-1>;
constexpr auto fftCrossRadix4Inverse = crossRadix4<1>;
constexpr auto fftCrossRadix8Forward = crossRadix8<-1>;
constexpr auto fftCrossRadix8Inverse = crossRadix8<1>;

// A row of the outer level too long for one block kernel, transformed as a level of its own.
void fftLargeLevelForward(const RealFftSpec* record, float* data, int m, float* work);
void fftLargeLevelInverse(const RealFftSpec* record, float* data, int m, float* work);

// One level of 2^m values in place, its rows in bit-reversed order: the outer level (depth 0)
// returns interleaved values in natural order, the inner one (depth 1; the split tables never need
// a third) its row in split groups. Each leaf is scaled when the record's flag of the direction is
// set.
template <int S, int Depth>
void largeLevel(const RealFftSpec* record, float* data, int m, float* work)
{
    const bool scaled = (S < 0 ? record->scaleForward : record->scaleInverse) != 0;
    constexpr auto crossStage4 = S < 0 ? fftCrossRadix4Forward : fftCrossRadix4Inverse;
    constexpr auto crossStage8 = S < 0 ? fftCrossRadix8Forward : fftCrossRadix8Inverse;
    const int c = BuildSettings::rowBits(m);
    const std::size_t rows = std::size_t{1} << c;
    const std::size_t d = std::size_t{1} << (m - c);
    const std::size_t f = std::size_t{1} << (BuildSettings::tileBits(m) - c);
    for (std::size_t r = 0; r < rows; ++r)
    {
        float* row = data + 2 * r * d;
        if constexpr (Depth == 0)
        {
            if (m - c > BuildSettings::leafLimit)
            {
                constexpr auto innerLevel = S < 0 ? fftLargeLevelForward : fftLargeLevelInverse;
                innerLevel(record, row, m - c, work);
                continue;
            }
        }
        blockKernel<S>(row, d, record->coreTwiddles, work, 0);
        if (scaled)
            BuildSettings::mulConst(record->scale, row, static_cast<int>(2 * d));
    }

    int radices[4];
    const int count = crossPlan(c, radices);
    const float* t = record->levelTwiddles[Depth];
    for (std::size_t g = 0; g < d; g += f)
    {
        fftGatherTile(data + 2 * g, work, static_cast<int>(d), static_cast<int>(rows), static_cast<int>(f));
        std::size_t l = f;
        std::size_t h = rows;
        for (int s = 0; s < count; ++s)
        {
            h /= static_cast<std::size_t>(radices[s]);
            if (radices[s] == 4)
                crossStage4(work, l, h, t);
            else
                crossStage8(work, l, h, t);
            t += s == count - 1 ? 2 * l : segmentFloats(radices[s], l);
            l *= static_cast<std::size_t>(radices[s]);
        }
        // The outer level hands back interleaved values; an inner one leaves split groups for the
        // stages of the level above.
        fftScatterTile(data + 2 * g, work, static_cast<int>(d), static_cast<int>(rows), static_cast<int>(f),
                       Depth == 0 ? 1 : 0);
    }
}

void fftLargeLevelForward(const RealFftSpec* record, float* data, int m, float* work)
{
    largeLevel<-1, 1>(record, data, m, work);
}

void fftLargeLevelInverse(const RealFftSpec* record, float* data, int m, float* work)
{
    largeLevel<1, 1>(record, data, m, work);
}

// The unnormalised DFT of 2^m interleaved values with the exponent's sign S, src to dst (which
// may be one buffer) in natural order; every value times the record's scale when its flag of the
// direction is set.
template <int S>
void largeTransform(const RealFftSpec* record, const float* src, float* dst, int m, float* work)
{
    bitReversePermutation(src, dst, m, record->bitReverse, work);
    largeLevel<S, 0>(record, dst, m, work);
}

constexpr auto fftLargeForward = largeTransform<-1>;
constexpr auto fftLargeInverse = largeTransform<1>;
