// The table builders of the initialisation, written once for every build. Included after
// RealFftCore.h; BuildSettings::blockedSpectrumTables selects the post/pre layout of four first values then
// four second values (else interleaved pairs).
//
// Every twiddle is an entry of the quarter-wave sine table S of table order t (S[j] = sin(2 pi j/2^t),
// j = 0 .. 2^t/4), read by quarter-wave symmetry and at most negated, so all builds hold the same
// numbers in their own layouts.

struct SineTable
{
    const float* s;
    int order;

    // sin(2 pi x/2^order) for 0 <= x < 2^order.
    float sinAt(std::size_t x) const
    {
        const std::size_t quarter = std::size_t{1} << (order - 2);
        if (x <= quarter)
            return s[x];
        if (x <= 2 * quarter)
            return s[2 * quarter - x];
        if (x <= 3 * quarter)
            return 0.0f - s[x - 2 * quarter];
        return 0.0f - s[4 * quarter - x];
    }

    float cosAt(std::size_t x) const
    {
        const std::size_t full = std::size_t{1} << order;
        return sinAt((x + full / 4) & (full - 1));
    }

    // Step between table indices for angles 2 pi j/2^n.
    std::size_t stride(int n) const { return std::size_t{1} << (order - n); }
};

// The quarter-wave table of order n >= 11 into destination; returns the 32-byte boundary behind it.
float* fftBuildSineTable(int n, float* destination)
{
    const double x = 6.283185307179586 / static_cast<double>(std::size_t{1} << n);
    const std::size_t quarter = std::size_t{1} << (n - 2);
    for (std::size_t j = 0; j <= quarter; ++j)
    {
        // The sine near 0, the cosine near pi/2: each argument small, so each entry is accurate.
        const double value =
            j <= quarter / 2 ? std::sin(static_cast<double>(j) * x) : std::cos(static_cast<double>(quarter - j) * x);
        destination[j] = static_cast<float>(value);
    }
    return fftAlignUp(destination + quarter + 1);
}

// One segment per twiddled pass in the order the passes run; within a segment, runs of V columns
// (4 for the pass from blocks of 4), each run for q = 1 .. R-1 its V cosines then V negated sines.
// Reserves 8n bytes for n = 2^m complex values whatever the plan fills; n <= 8 builds nothing.
float* fftBuildCoreTwiddles(int m, const SineTable& sine, float* destination)
{
    const std::size_t n = std::size_t{1} << m;
    if (n <= 8)
        return destination;
    int radices[16];
    const int count = passPlan(m, radices);
    float* w = destination;
    std::size_t blocks = 4;
    for (int i = 0; i < count; ++i)
    {
        const std::size_t radix = static_cast<std::size_t>(radices[i]);
        const std::size_t run = blocks == 4 ? 4 : V;
        const std::size_t stride = sine.stride(log2Of(radix * blocks));
        for (std::size_t k0 = 0; k0 < blocks; k0 += run)
            for (std::size_t q = 1; q < radix; ++q, w += 2 * run)
                for (std::size_t lane = 0; lane < run; ++lane)
                {
                    const std::size_t angle = q * (k0 + lane) * stride;
                    w[lane] = sine.cosAt(angle);
                    w[run + lane] = 0.0f - sine.sinAt(angle);
                }
        blocks *= radix;
    }
    return destination + 2 * n;
}

// One entry per bin k = 1 .. positions, in pairs with the larger k first (k = 2, 1, 4, 3, ...): the
// order in which the spectrum passes meet the bins.
template <typename Entry>
float* buildSpectrumTable(std::size_t positions, float* destination, Entry entry)
{
    for (std::size_t pos = 0; pos < positions; ++pos)
    {
        const std::size_t k = pos % 2 == 0 ? pos + 2 : pos;
        float first;
        float second;
        entry(k, first, second);
        if constexpr (BuildSettings::blockedSpectrumTables)
        {
            float* block = destination + 8 * (pos / 4);
            block[pos % 4] = first;
            block[4 + pos % 4] = second;
        }
        else
        {
            destination[2 * pos] = first;
            destination[2 * pos + 1] = second;
        }
    }
    return fftAlignUp(destination + 2 * positions);
}

// (cos/2, 1/2 - sin/2) of 2 pi k/N, the second formed in double and rounded once.
float* fftBuildPostTwiddles(int n, const SineTable& sine, float* destination)
{
    const std::size_t stride = sine.stride(n);
    return buildSpectrumTable(std::size_t{1} << (n - 2), destination,
                              [&](std::size_t k, float& first, float& second)
                              {
                                  first = 0.5f * sine.cosAt(k * stride);
                                  second = static_cast<float>(0.5 - 0.5 * static_cast<double>(sine.sinAt(k * stride)));
                              });
}

// (cos, -sin) of 2 pi k/N.
float* fftBuildPreTwiddles(int n, const SineTable& sine, float* destination)
{
    const std::size_t stride = sine.stride(n);
    return buildSpectrumTable(std::size_t{1} << (n - 2), destination,
                              [&](std::size_t k, float& first, float& second)
                              {
                                  first = sine.cosAt(k * stride);
                                  second = 0.0f - sine.sinAt(k * stride);
                              });
}

// The two-level form of both spectrum tables for long transforms: (cos, -sin) of 2 pi k/N for
// k = 1 .. 1024 in the single-level pair order and layout, then one interleaved pair for each
// multiple 1024 j, j = 0 .. N/4096 - 1; bin 1024 j + r takes the product of coarse j and fine r.
float* buildTwoLevelTwiddles(int n, const SineTable& sine, float* destination)
{
    const std::size_t stride = sine.stride(n);
    float* coarse = buildSpectrumTable(fftFineEntries, destination,
                                       [&](std::size_t k, float& first, float& second)
                                       {
                                           first = sine.cosAt(k * stride);
                                           second = 0.0f - sine.sinAt(k * stride);
                                       });
    const std::size_t runs = (std::size_t{1} << n) / 4096;
    for (std::size_t j = 0; j < runs; ++j)
    {
        coarse[2 * j] = sine.cosAt(fftFineEntries * j * stride);
        coarse[2 * j + 1] = 0.0f - sine.sinAt(fftFineEntries * j * stride);
    }
    return fftAlignUp(coarse + 2 * runs);
}
