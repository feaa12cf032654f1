#pragma once

// Bandlimited sample-rate conversion with a Kaiser-windowed sinc table, for interleaved samples of
// one type (float in CResampleFloat, 16-bit in CResampleInt).
//
// Quality q (1 .. 120) sets the wing of the table to 256 q entries, q + 1 zero crossings on either
// side: 2q taps per output when upsampling, 2q / factor when downsampling (the cutoff follows the
// lower rate). The first call holds back Xoff frames as look-ahead; after that output k of the stream
// lies at input position k / factor with no further delay, and a stream cut into blocks gives the
// output of one long call. Gain 0.99 in the pass band.
// Limits: at most the largest block of input frames per call, the channel count of construction,
// and a downsampling factor of at most maxDownsampling (the history and the buffer are sized for
// it); a call outside them does nothing and returns 0.
// Allocation: init only (std::bad_alloc propagates). process allocates nothing. One thread.

#include "dsp/engine/containers/Vector.h"
#include "dsp/keydetect/HookAllocated.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tvrtKeRoN
{
template <typename Sample>
class CResampleBase : public HookAllocated
{
public:
    static constexpr float maxDownsampling = 256.0f;

    CResampleBase(int quality, int largestBlock, int channelCount)
        : Nwing(256 * quality),
          Xoff(2 * (quality + 1)),
          Xread(Xoff),
          Xp(Xoff),
          halfWidth(quality + 1),
          historySize(channelCount * ((quality + 1) * 1000 + 1)),
          channels(channelCount),
          bufferSize(channelCount * (largestBlock + 1002 * quality + 1003)),
          fc(0.9f + static_cast<float>(quality) * 0.025f / 32.0f),
          Time(Xoff),
          quality(quality),
          largestBlock(largestBlock)
    {
    }
    virtual ~CResampleBase() { CResampleBase::free(); }
    CResampleBase(const CResampleBase&) = delete;
    CResampleBase& operator=(const CResampleBase&) = delete;

    // frames interleaved frames of C channels in, the outputs (interleaved) to out; returns the
    // output frames. out holds getOutputLength(frames, ...) frames.
    virtual int process(const Sample* in, Sample* out, float inRate, float outRate, int C, int frames) noexcept
    {
        const float factor = outRate / inRate;
        if (!(factor >= 1.0f / maxDownsampling && factor <= maxDownsampling) || C != channels || frames < 0 ||
            frames > largestBlock || samples.getSize() == 0)
            return 0;
        extendHistory(factor);
        std::memcpy(X + (Xread + kept) * C, in, sizeof(Sample) * static_cast<size_t>(frames) * C);

        int Nx = frames + kept;
        if (firstCall != 0)
        {
            Nx -= Xoff;
            firstCall = 0;
        }
        kept = frames + kept + Xread; // the end of the data, until it is rebased below

        const double start = Time;
        int produced = 0;
        for (int c = 0; c < C; ++c)
        {
            Time = start;
            produced = filter(out + c, c, Nx, factor);
        }

        Xp += Nx;
        kept = kept - Nx - 2 * Xoff;
        Time -= Nx;
        Ncreep = static_cast<int>(std::floor(Time - Xoff));
        if (Ncreep != 0)
        {
            Xp += Ncreep;
            Time -= Ncreep;
        }

        // What the next call still reads moves to the front: Xoff frames of history behind Xp, and
        // the look-ahead after it.
        const int shift = (Xp - Xoff) * C;
        for (int k = -C * Xoff; k < C * (Nx + kept + 3 * Xoff - Xp); ++k)
            X[k] = X[k + shift];
        Xread = 3 * Xoff + Nx - Xp;
        Xp = Xoff;
        return produced;
    }

    virtual int reset() noexcept
    {
        samples.fill(Sample{});
        X = samples.getData() + historySize;
        kept = 0;
        Xoff = Xread = Xp = 2 * halfWidth;
        Ncreep = 0;
        firstCall = 1;
        Time = 2 * halfWidth;
        return 0;
    }

    virtual void putInput(const Sample* frames, int C, int n) noexcept
    {
        if (C != channels || X == nullptr)
            return;
        n = std::clamp(n, 0, largestBlock);
        std::memcpy(X, frames, sizeof(Sample) * static_cast<size_t>(n) * C);
        Xread = n;
    }

    virtual int getOutputLength(int n, float inRate, float outRate) const noexcept
    {
        const float factor = outRate / inRate;
        int m = n + kept;
        if (firstCall != 0)
            m -= std::max(Xoff, static_cast<int>(lookAheadFor(factor)));
        return countOutputs(m, factor);
    }

    virtual int init()
    {
        samples.allocate(historySize + bufferSize);
        X = samples.getData() + historySize;
        Imp.allocate(2 * Nwing);
        ImpD.allocate(2 * Nwing);
        buildTable(Nwing);
        return 0;
    }

    virtual void free() noexcept
    {
        Imp.release();
        ImpD.release();
        samples.release();
        X = nullptr;
    }

    virtual void buildTable(int wing) = 0;

    int getLookAhead() const noexcept { return Xoff; }
    int getQuality() const noexcept { return quality; }

protected:
    // Writes the outputs of channel c (stride channels) from Time on; returns how many.
    virtual int filter(Sample* out, int c, int Nx, float factor) noexcept = 0;

    // Outputs for Nx input frames; 100-fold rounding (halves to even) settles positions that fall
    // on a frame boundary.
    static int countOutputs(int Nx, float factor) noexcept
    {
        int k = 0;
        if (factor >= 1.0f)
            while (100.0 * k < std::nearbyint(100.0 * Nx * factor))
                ++k;
        else
            while (std::nearbyint(100.0 * k / factor) < 100.0 * Nx)
                ++k;
        return k;
    }

    // Table step per input frame in 1/128 entries: the cutoff follows the lower of the two rates.
    static int tableStep(float factor) noexcept
    {
        return static_cast<int>(std::floor(std::min(256.0f, 256.0f * factor) * 128.0f + 0.5f));
    }

    int Nwing;
    int Ncreep = 0;
    int Xoff;
    int Xread;
    int Xp;
    int kept = 0; // input frames carried to the next call, relative to Xread
    int halfWidth;
    int historySize;
    int channels; // of every call
    int bufferSize;
    int firstCall = 1;
    float fc;
    float beta = 9.0f;
    float gain = 0.99f;
    double Time;
    Vector<Sample> Imp;
    Vector<Sample> ImpD;
    Vector<Sample> samples;
    Sample* X = nullptr;

private:
    double lookAheadFor(float factor) const noexcept
    {
        return std::max(1.0f, 1.0f / factor) * static_cast<float>(halfWidth) + 1.0f;
    }

    // Downsampling reaches further back: the look-ahead grows, into the history, before the first
    // frame is read at the new factor.
    void extendHistory(float factor) noexcept
    {
        const int wanted = static_cast<int>(std::max(static_cast<double>(Xoff), lookAheadFor(factor)));
        const int d = wanted - Xoff;
        if (d <= 0)
            return;
        Xread += d;
        Xp += d;
        X -= d * channels;
        Time += d;
        Xoff = wanted;
    }

    int quality;
    int largestBlock;
};
} // namespace tvrtKeRoN
