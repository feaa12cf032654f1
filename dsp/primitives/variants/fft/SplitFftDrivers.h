// The split-array transforms (natural or bit-reversed input, result in two float arrays), written
// once for every build. Included after ComplexPasses.h; besides the settings used there, BuildSettings::plan
// (the build's pass plan), BuildSettings::firstStep (offsets per step of the first pass's table walk: 4 or 8),
// BuildSettings::chunked (passes of span up to chunkValues run chunk by chunk) and BuildSettings::vectorBytes
// (alignment of the widest stores).

// One lane of plain floats: the direct 8-point transform with the same formulas as the passes.
struct ScalarLanes
{
    using Reg = float;
    static float add(float a, float b) { return a + b; }
    static float sub(float a, float b) { return a - b; }
    static float mul(float a, float b) { return a * b; }
    static float negate(float a) { return -a; }
    static float broadcast(float f) { return f; }
};

// n = 8 straight from source to destination: the radix-8 butterfly with every f_k O_k a full
// complex product by f_k = e^(S 2 pi i k/8) (h for sqrt(1/2)). All eight values are read before any
// is written, so the destination may be the source.
template <int S>
void direct8(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm)
{
    using F = ScalarLanes;
    Cx<F> v[8];
    for (int j = 0; j < 8; ++j)
        v[j] = {srcRe[j], srcIm[j]};
    Cx<F> e[4];
    Cx<F> o[4];
    butterfly4<F, S>(v[0], v[2], v[4], v[6], e);
    butterfly4<F, S>(v[1], v[3], v[5], v[7], o);
    const float fRe[4] = {1.0f, rootHalf, 0.0f, -rootHalf};
    const float fIm[4] = {0.0f, -rootHalf, -1.0f, -rootHalf};
    for (int k = 0; k < 4; ++k)
    {
        Cx<F> f;
        if constexpr (S < 0)
            f = {fRe[k] * o[k].re - fIm[k] * o[k].im, fRe[k] * o[k].im + fIm[k] * o[k].re};
        else
            f = {fRe[k] * o[k].re + fIm[k] * o[k].im, fRe[k] * o[k].im - fIm[k] * o[k].re};
        const Cx<F> sum = add(e[k], f);
        const Cx<F> difference = sub(e[k], f);
        dstRe[k] = sum.re;
        dstIm[k] = sum.im;
        dstRe[k + 4] = difference.re;
        dstIm[k + 4] = difference.im;
    }
}

// First pass on input in natural order, fused with the bit reversal: each step of the table walk
// takes BuildSettings::firstStep consecutive offsets s (whose samples s + p n/4 are consecutive in each
// quarter) and writes span-4 transform s to block rev(s). Step u starts at offset
// (firstStep/2) t[firstStep u]; the walk ends at the table's closing 0.
template <int S>
void firstPassNatural(const float* re, const float* im, std::size_t n, const std::int32_t* reversal, Area area)
{
    using N = typename BuildSettings::Narrow;
    constexpr std::size_t step = BuildSettings::firstStep;
    const std::size_t quarter = n / 4;
    const std::size_t stride = n / (4 * step); // blocks between offsets l and l + 1 of a step, reversed
    const std::size_t* reversedLane = step == 4 ? reversed4 : reversed8;
    std::size_t s0 = 0;
    for (std::size_t u = 0;; ++u)
    {
        for (std::size_t sub = 0; sub < step; sub += 4)
        {
            Cx<N> a[4];
            for (std::size_t p = 0; p < 4; ++p)
                a[p] = {N::loadUnaligned(re + s0 + sub + p * quarter), N::loadUnaligned(im + s0 + sub + p * quarter)};
            firstPassTransposed<S>(a);
            for (std::size_t l = 0; l < 4; ++l)
                area.template store<N>(4 * (u + reversedLane[sub + l] * stride), a[l]);
        }
        const std::int32_t next = reversal[step * (u + 1)];
        if (next <= 0)
            break;
        s0 = step / 2 * static_cast<std::size_t>(next);
    }
}

constexpr std::size_t chunkValues = 2048; // 16 KiB of complex floats, where the early passes stay in cache

int orderOf(std::size_t n)
{
    int order = 0;
    while ((std::size_t{1} << order) < n)
        ++order;
    return order;
}

bool aligned(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p) % BuildSettings::vectorBytes == 0;
}

// Every pass after the first into (re, im). firstPassOn(begin, end) runs the first pass on the
// blocks of values [begin, end): per chunk when the build works in chunks, else once over all.
template <int S, class FirstPass>
void splitPasses(Area area, std::size_t n, const float* twiddles, float* re, float* im, FirstPass firstPassOn)
{
    int radices[16];
    const int count = fftVariantPassPlan(BuildSettings::plan, orderOf(n), radices);
    std::size_t m = 4;
    const float* record = twiddles;
    int pass = 0;
    if (BuildSettings::chunked && n > chunkValues)
    {
        // Each chunk holds whole transforms of span chunkValues: their passes run chunk by chunk.
        int chunkPasses = 0;
        std::size_t span = 4 * static_cast<std::size_t>(radices[0]);
        while (span <= chunkValues) // n > chunkValues: some pass goes beyond
            span *= static_cast<std::size_t>(radices[++chunkPasses]);
        for (std::size_t chunk = 0; chunk < n; chunk += chunkValues)
        {
            firstPassOn(chunk, chunk + chunkValues);
            std::size_t chunkM = 4;
            const float* chunkRecord = twiddles;
            runPasses<S>(radices, 0, chunkPasses, area, chunk, chunkValues, chunkM, chunkRecord, AreaSink{area}, false);
            m = chunkM;
            record = chunkRecord;
        }
        pass = chunkPasses;
    }
    else
        firstPassOn(0, n);
    if (aligned(re) && aligned(im))
        runPasses<S>(radices, pass, count, area, 0, n, m, record, SplitSink<true>{re, im}, true);
    else
        runPasses<S>(radices, pass, count, area, 0, n, m, record, SplitSink<false>{re, im}, true);
}

template <int S>
void splitTransform(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, std::int32_t size,
                    const float* twiddles, const std::int32_t* reversal, float* work)
{
    const auto n = static_cast<std::size_t>(size);
    if (BuildSettings::firstStep == 4 && n == 8)
    {
        direct8<S>(srcRe, srcIm, dstRe, dstIm);
        return;
    }
    const Area area{work};
    // The natural-order source feeds every chunk: the first pass runs once, over everything.
    firstPassNatural<S>(srcRe, srcIm, n, reversal, area);
    splitPasses<S>(area, n, twiddles, dstRe, dstIm, [](std::size_t, std::size_t) {});
}

template <int S>
void bitReversedInPlace(float* re, float* im, std::int64_t size, const float* twiddles, float* work)
{
    const auto n = static_cast<std::size_t>(size);
    const Area area{work};
    splitPasses<S>(area, n, twiddles, re, im,
                   [&](std::size_t begin, std::size_t end)
                   { firstPassBitReversed<S>(re, im, area, begin / 4, end / 4); });
}
