// The direct complex core: the pass plan of the build and the driver that runs pass 1 and the
// twiddled passes. Included after RealFftPasses.h and the build's BuildSettings:
// BuildSettings::plan (the build's rule), BuildSettings::areaAlignment (bytes a destination needs to serve as the work
// area) and BuildSettings::widensGroups (pass 2 turns groups of 4 into groups of 8; the build then defines
// firstTwoPasses<S, Windowed>, passes 1 and 2 in one, before including this file).

constexpr std::size_t chunkValues = 2048; // 16 KiB of complex floats: the early passes stay in L1

// The radices of the twiddled passes for n = 2^e complex values; returns their count.
int passPlan(int e, int* radices)
{
    int count = 0;
    int remaining = e - 2; // pass 1 does two bits
    auto push = [&](int radix)
    {
        radices[count++] = radix;
        remaining -= radix == 8 ? 3 : 2;
    };
    // 4 remaining bits end as 4, 4; 3 as 8; 2 as 4.
    auto smallSizeTail = [&]
    {
        while (remaining > 4)
            push(8);
        while (remaining > 0)
            push(remaining == 3 ? 8 : 4);
    };
    if constexpr (BuildSettings::plan == PlanRule::avx)
    {
        push(4);
        if (e <= 11)
            smallSizeTail();
        else
        {
            if (e % 2 != 0)
                push(8);
            while (remaining > 0)
                push(4);
        }
    }
    else if constexpr (BuildSettings::plan == PlanRule::sse41)
    {
        while (remaining % 3 != 0)
            push(4);
        while (remaining > 0)
            push(8);
    }
    else
    {
        push(e == 7 || e == 10 || e == 11 || e == 13 || e == 14 ? 8 : 4);
        smallSizeTail();
    }
    return count;
}

int log2Of(std::size_t n)
{
    int e = 0;
    while ((std::size_t{1} << e) < n)
        ++e;
    return e;
}

std::size_t segmentFloats(int radix, std::size_t m)
{
    return 2 * static_cast<std::size_t>(radix - 1) * m;
}

template <int R, int S>
void radixPassTo(PassStore store, float* area, std::size_t values, std::size_t m, const float* twiddles, float* dst)
{
    if (store == PassStore::interleaved)
        radixPass<R, S, PassStore::interleaved>(area, values, m, twiddles, dst);
    else if (store == PassStore::split)
        radixPass<R, S, PassStore::split>(area, values, m, twiddles, dst);
    else
        radixPass<R, S, PassStore::area>(area, values, m, twiddles, dst);
}

template <int S>
void twiddledPass(int radix, PassStore store, float* area, std::size_t values, std::size_t m, const float* twiddles,
                  float* dst)
{
    if (radix == 4)
        radixPassTo<4, S>(store, area, values, m, twiddles, dst);
    else
        radixPassTo<8, S>(store, area, values, m, twiddles, dst);
}

// The twiddled passes from pass `pass` on (blocks of m values, twiddle segment t) over the n values
// of the area; the AVX build runs every pass whose blocks stay within a chunk chunk by chunk, after
// chunkStart(first value of the chunk). The last pass stores its results as lastStore says (dst
// for the interleaved and split forms).
template <int S, typename ChunkStart>
void twiddledPasses(float* area, std::size_t n, const int* radices, int count, int pass, std::size_t m, const float* t,
                    float* dst, PassStore lastStore, ChunkStart&& chunkStart)
{
    if (BuildSettings::plan == PlanRule::avx && n > chunkValues)
    {
        // Every pass whose blocks stay within a chunk runs chunk by chunk, rereading its twiddles.
        int chunkPasses = pass;
        std::size_t chunkM = m;
        const float* chunkT = t;
        for (; chunkM * static_cast<std::size_t>(radices[chunkPasses]) <= chunkValues; ++chunkPasses)
        {
            chunkT += segmentFloats(radices[chunkPasses], chunkM);
            chunkM *= static_cast<std::size_t>(radices[chunkPasses]);
        }
        for (std::size_t chunk = 0; chunk < n; chunk += chunkValues)
        {
            chunkStart(chunk);
            std::size_t cm = m;
            const float* ct = t;
            for (int i = pass; i < chunkPasses; ++i)
            {
                twiddledPass<S>(radices[i], PassStore::area, area + 2 * chunk, chunkValues, cm, ct, nullptr);
                ct += segmentFloats(radices[i], cm);
                cm *= static_cast<std::size_t>(radices[i]);
            }
        }
        pass = chunkPasses;
        m = chunkM;
        t = chunkT;
    }
    for (; pass < count; ++pass)
    {
        twiddledPass<S>(radices[pass], pass == count - 1 ? lastStore : PassStore::area, area, n, m, t, dst);
        t += segmentFloats(radices[pass], m);
        m *= static_cast<std::size_t>(radices[pass]);
    }
}

// The unnormalised DFT of n interleaved complex values with the exponent's sign S, src (times
// window, element by element, when window is not null) to dst in natural order. The passes work
// in dst when it is aligned and distinct from src, else in work (8n bytes, 32-byte aligned).
template <int S>
void coreTransform(const float* src, const float* window, float* dst, std::size_t n, const float* twiddles,
                   const std::int32_t* bitReverse, float* work)
{
    const bool dstServes = src != dst && reinterpret_cast<std::uintptr_t>(dst) % BuildSettings::areaAlignment == 0;
    float* area = dstServes ? dst : work;

    int radices[16];
    const int count = passPlan(log2Of(n), radices);
    int pass = 0;
    std::size_t m = 4;
    const float* t = twiddles;
    if constexpr (BuildSettings::widensGroups)
    {
        // Pass 2 is never the last: the smallest order has two twiddled passes.
        if (window != nullptr)
            firstTwoPasses<S, true>(src, window, area, n, bitReverse, twiddles);
        else
            firstTwoPasses<S, false>(src, nullptr, area, n, bitReverse, twiddles);
        t += segmentFloats(radices[0], m);
        m *= static_cast<std::size_t>(radices[0]);
        pass = 1;
    }
    else if (window != nullptr)
        firstPass<S, true>(src, window, area, n, bitReverse);
    else
        firstPass<S, false>(src, nullptr, area, n, bitReverse);

    twiddledPasses<S>(area, n, radices, count, pass, m, t, dst, PassStore::interleaved, [](std::size_t) {});
}

constexpr auto fftCoreForward = coreTransform<-1>;
constexpr auto fftCoreInverse = coreTransform<1>;
