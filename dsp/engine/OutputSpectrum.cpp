#include "dsp/engine/OutputSpectrum.h"

#include "dsp/engine/SpectrumSections.h"
#include "dsp/vector/ComplexDispatch.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
// Re((a + ib)(c + id)), the real part as the complex product forms it.
float realOfProduct(float a, float b, const float* w) noexcept
{
    return a * w[0] - b * w[1];
}

// x[k] = z[k] w[k] for bins from .. to - 1, each product and sum rounded as the table's packed
// spectrum multiply rounds them, so that gathering and rotating in one pass changes no bit. With
// kept, also kept[k] = z[k] + 0 (z's bins settled as sums) in the same pass.
template <bool keep>
void rotatedInto(float* x, const float* z, const float* w, int from, int to, float* kept = nullptr) noexcept
{
    for (int i = 2 * from; i < 2 * to; i += 2)
    {
        const float re = z[i];
        const float im = z[i + 1];
        x[i] = re * w[i] - im * w[i + 1];
        x[i + 1] = re * w[i + 1] + im * w[i];
        if constexpr (keep)
        {
            kept[i] = re + 0.0f;
            kept[i + 1] = im + 0.0f;
        }
    }
}

// The end of the run of equal entries from k: eight bytes compared at a time.
template <typename Byte>
int sameUntil(const Byte* v, int k, int size) noexcept
{
    static_assert(sizeof(Byte) == 1);
    std::uint64_t pattern = 0;
    std::memset(&pattern, static_cast<int>(v[k]), sizeof pattern);
    int end = k + 1;
    for (; end + 8 <= size; end += 8)
    {
        std::uint64_t eight;
        std::memcpy(&eight, v + end, sizeof eight);
        if (eight != pattern)
            break;
    }
    while (end < size && v[end] == v[k])
        ++end;
    return end;
}
} // namespace

void OutputSpectrum::init(int channelsIn, int binsIn)
{
    SpectrumSections{channelsIn, binsIn}.allocate(out);
    binSum.allocate(binsIn);
    sumRunEnds.allocate(binsIn);
    channels = channelsIn;
    bins = binsIn;
}

void OutputSpectrum::begin(ComplexVector* frameSpectraIn) noexcept
{
    frameSpectra = frameSpectraIn;
    binSum.fill(BinSum::none);
}

void OutputSpectrum::add(const ComplexVector* src, int a, int b) noexcept
{
    BinSum* sum = binSum.getData();
    for (int k = a; k <= b;)
    {
        const BinSum kind = sum[k];
        int end = k + 1;
        while (end <= b && sum[end] == kind)
            ++end;
        for (int c = 0; c < channels; ++c)
        {
            const float* x = src[c].getRe();
            const float* f = frameSpectra[c].getRe();
            float* o = out[c].getRe();
            // Each as the add kernel would give it on out: x + (what out would hold).
            switch (kind)
            {
            case BinSum::none:
                for (int i = 2 * k; i < 2 * end; ++i)
                    o[i] = x[i] + 0.0f;
                break;
            case BinSum::inOut:
                dispatchComplexAdd(x + 2 * k, o + 2 * k, o + 2 * k, end - k);
                break;
            case BinSum::frameOnly:
                for (int i = 2 * k; i < 2 * end; ++i)
                    o[i] = x[i] + (f[i] + 0.0f);
                break;
            }
        }
        std::fill(sum + k, sum + end, BinSum::inOut);
        k = end;
    }
}

void OutputSpectrum::subtract(const ComplexVector* src, int a, int b) noexcept
{
    for (int c = 0; c < channels; ++c)
    {
        float* o = out[c].getRe() + 2 * a;
        dispatchComplexSub(src[c].getRe() + 2 * a, o, o, b - a + 1);
    }
}

void OutputSpectrum::pass(int a, int b) noexcept
{
    BinSum* sum = binSum.getData();
    for (int k = a; k <= b;)
    {
        const int end = sameUntil(sum, k, b + 1);
        const BinSum kind = sum[k];
        // Where something already landed (or the bin was passed before), add as the kernel would.
        for (int c = 0; c < channels && kind != BinSum::none; ++c)
        {
            const float* f = frameSpectra[c].getRe();
            float* o = out[c].getRe();
            if (kind == BinSum::frameOnly)
            {
                for (int i = 2 * k; i < 2 * end; ++i)
                    o[i] = f[i] + (f[i] + 0.0f);
            }
            else
            {
                for (int i = 2 * k; i < 2 * end; ++i)
                    o[i] = f[i] + o[i];
            }
        }
        std::fill(sum + k, sum + end, kind == BinSum::none ? BinSum::frameOnly : BinSum::inOut);
        k = end;
    }
}

void OutputSpectrum::settle(int a, int b) noexcept
{
    BinSum* sum = binSum.getData();
    for (int k = a; k <= b; ++k)
    {
        if (sum[k] != BinSum::frameOnly)
            continue;
        for (int c = 0; c < channels; ++c)
        {
            const float* f = frameSpectra[c].getRe();
            float* o = out[c].getRe();
            o[2 * k] = f[2 * k] + 0.0f;
            o[2 * k + 1] = f[2 * k + 1] + 0.0f;
        }
        sum[k] = BinSum::inOut;
    }
}

void OutputSpectrum::packRotated(int c, const ComplexVector& rotation, float* x) noexcept
{
    const float* w = rotation.getRe();
    const BinSum* sum = binSum.getData();
    float* o = out[c].getRe();
    const float* f = frameSpectra[c].getRe();
    // Bins 1 .. N/2 - 1 go into the packed layout already multiplied by the rotation, read from
    // wherever their sum lies. A passed bin goes in as x rather than 0 + x, and a bin with nothing
    // as 0 rather than 0 times the rotation: they differ at most in the sign of a zero, which leaves
    // every nonzero value of the inverse transform as it was and is lost in the overlap-add (its
    // sums start at +0).
    // Channel 0's output is kept exact and whole: the next frame reads its phases.
    const int last = bins - 1;
    // The runs of equal sums are found for channel 0 and kept for the others.
    int* const runEnd = sumRunEnds.getData();
    for (int k = 0, run = 0; k < bins; ++run)
    {
        if (c == 0)
            runEnd[run] = sameUntil(sum, k, bins);
        const int end = runEnd[run];
        const int from = std::max(k, 1);
        const int to = std::min(end, last);
        switch (sum[k])
        {
        case BinSum::none:
            if (from < to)
                std::fill(x + 2 * from, x + 2 * to, 0.0f);
            if (c == 0)
                std::fill(o + 2 * k, o + 2 * end, 0.0f);
            break;
        case BinSum::inOut:
            rotatedInto<false>(x, o, w, from, to);
            break;
        case BinSum::frameOnly:
            if (c == 0)
            {
                rotatedInto<true>(x, f, w, from, to, o);
                // DC and Nyquist lie outside the packed pairs.
                for (const int edge : {k, end - 1})
                {
                    if (edge < from || edge >= to)
                    {
                        o[2 * edge] = f[2 * edge] + 0.0f;
                        o[2 * edge + 1] = f[2 * edge + 1] + 0.0f;
                    }
                }
            }
            else
            {
                rotatedInto<false>(x, f, w, from, to);
            }
            break;
        }
        k = end;
    }
    const auto binValue = [&](int k, int part)
    {
        switch (sum[k])
        {
        case BinSum::inOut:
            return o[2 * k + part];
        case BinSum::frameOnly:
            return f[2 * k + part] + 0.0f;
        case BinSum::none:
            break;
        }
        return 0.0f;
    };
    x[0] = realOfProduct(binValue(0, 0), binValue(0, 1), w);
    x[1] = realOfProduct(binValue(last, 0), binValue(last, 1), w + 2 * last);
}
