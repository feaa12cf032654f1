#include "dsp/engine/OutputSpectrum.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace
{
constexpr int sumChannels = 2;
constexpr int sumBins = 33; // N = 64

// Spectra as plain arrays, summed the obvious way: zeroed at the start of the hop, every region
// added, passed or taken off at once, with each sum rounded as the complex add and subtract kernels
// round it (the new value first, then what the sum held).
using PlainSpectra = std::vector<std::vector<float>>; // per channel, interleaved re, im

void fillRandom(ComplexVector* spectra, std::mt19937& rng, int count = sumChannels)
{
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int c = 0; c < count; ++c)
        for (int i = 0; i < 2 * sumBins; ++i)
            spectra[c].getRe()[i] = value(rng);
}

std::unique_ptr<ComplexVector[]> makeSpectra()
{
    std::unique_ptr<ComplexVector[]> spectra(new ComplexVector[sumChannels]);
    for (int c = 0; c < sumChannels; ++c)
        spectra[c].resize(sumBins);
    return spectra;
}

// x = the spectrum times w, in the FFT's packed layout: DC and Nyquist real parts first.
std::vector<float> packedTimes(const std::vector<float>& z, const float* w)
{
    std::vector<float> x(2 * (sumBins - 1));
    for (int k = 1; k < sumBins - 1; ++k)
    {
        const float re = z[2 * k];
        const float im = z[2 * k + 1];
        x[2 * k] = re * w[2 * k] - im * w[2 * k + 1];
        x[2 * k + 1] = re * w[2 * k + 1] + im * w[2 * k];
    }
    const int last = sumBins - 1;
    x[0] = z[0] * w[0] - z[1] * w[1];
    x[1] = z[2 * last] * w[2 * last] - z[2 * last + 1] * w[2 * last + 1];
    return x;
}

// Random hops of the resynthesiser's steps on random sections, against the plain sums: the
// bookkeeping must change no value (zeros may differ in sign only, which == ignores).
TEST(OutputSpectrum, EveryHopPacksThePlainSumsOfItsSteps)
{
    std::mt19937 rng(2024u);
    OutputSpectrum out;
    out.init(sumChannels, sumBins);
    std::unique_ptr<ComplexVector[]> frame = makeSpectra();
    std::unique_ptr<ComplexVector[]> region = makeSpectra();
    std::unique_ptr<ComplexVector[]> prediction = makeSpectra();
    ComplexVector rotation;
    rotation.resize(sumBins);
    std::vector<float> packed(2 * (sumBins - 1));
    std::uniform_int_distribution<int> bin(0, sumBins - 1);
    std::uniform_int_distribution<int> step(0, 3);
    std::uniform_real_distribution<float> gain(0.25f, 2.0f);

    for (int hop = 0; hop < 300; ++hop)
    {
        SCOPED_TRACE(hop);
        fillRandom(frame.get(), rng);
        fillRandom(&rotation, rng, 1);
        out.begin(frame.get());
        PlainSpectra plain(sumChannels, std::vector<float>(2 * sumBins, 0.0f));
        const int steps = 1 + hop % 16;
        for (int s = 0; s < steps; ++s)
        {
            int a = bin(rng);
            int b = bin(rng);
            if (a > b)
                std::swap(a, b);
            switch (step(rng))
            {
            case 0: // a shifted region
                fillRandom(region.get(), rng);
                out.add(region.get(), a, b);
                for (int c = 0; c < sumChannels; ++c)
                    for (int i = 2 * a; i < 2 * (b + 1); ++i)
                        plain[c][i] = region[c].getRe()[i] + plain[c][i];
                break;
            case 1: // a region passed as it is
                out.pass(a, b);
                for (int c = 0; c < sumChannels; ++c)
                    for (int i = 2 * a; i < 2 * (b + 1); ++i)
                        plain[c][i] = frame[c].getRe()[i] + plain[c][i];
                break;
            case 2: // a release: the frame's region in, its steady prediction out
                fillRandom(prediction.get(), rng);
                out.add(frame.get(), a, b);
                out.subtract(prediction.get(), a, b);
                for (int c = 0; c < sumChannels; ++c)
                    for (int i = 2 * a; i < 2 * (b + 1); ++i)
                        plain[c][i] = (frame[c].getRe()[i] + plain[c][i]) - prediction[c].getRe()[i];
                break;
            case 3: // a gain on the frame's bins: sums formed before keep the old values
            {
                out.settle(a, b);
                const float g = gain(rng);
                for (int c = 0; c < sumChannels; ++c)
                    frame[c].section(a, b - a + 1).scale(g);
                break;
            }
            }
        }
        for (int c = 0; c < sumChannels; ++c)
        {
            SCOPED_TRACE(c);
            out.packRotated(c, rotation, packed.data());
            const std::vector<float> expected = packedTimes(plain[c], rotation.getRe());
            for (int i = 0; i < static_cast<int>(packed.size()); ++i)
                ASSERT_EQ(packed[i], expected[i]) << i;
        }
        // Channel 0 is left whole for the next frame's phases.
        for (int i = 0; i < 2 * sumBins; ++i)
            ASSERT_EQ(out.channel(0).getRe()[i], plain[0][i]) << i;
    }
}
} // namespace
