/*
 * A biquad equaliser that keeps two parameter sets: setParams writes the requested set and marks
 * the filter dirty, and the next process call runs design, which turns that set into float
 * coefficients and a bypass flag and copies it into the applied set that getParams reports. Both
 * process paths run the same direct-form recursion over per-channel vectors of the last two inputs
 * and outputs, which persist across calls until reset zeroes them.
 */
#include "dsp/keydetect/CEQ.h"

#include "dsp/vector/platform/Status.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace tvrtKeRoN
{
namespace
{
constexpr double sqrt2 = 1.4142135;
// Keeps the feedback state of a decaying filter out of the subnormal range.
constexpr float denormalGuard = 1e-12f;
} // namespace

CEQ::CEQ(int rate, int channelCount, int filterType)
    : channels(std::max(1, channelCount)),
      type(filterType),
      sampleRate(rate)
{
    for (auto* state : {&x1, &x2, &y1, &y2})
        state->allocate(channels);
    if (type == highPass)
    {
        requestedFrequency = 0.0f;
        appliedFrequency = 0.0f;
    }
    // Every type but peakingNoDirect designs at its first process call from the defaults: a
    // high-pass at normalised 0 lies below 0.005 and a low-pass at 0.5 lies above 0.45, so both
    // bypass; peakingNoDirect keeps the initial bypass until setParams.
    dirty = type != peakingNoDirect;
}

int CEQ::create(CEQ*& out, int sampleRate, int channels, int type)
{
    out = nullptr;
    out = new CEQ(sampleRate, channels, type); // std::bad_alloc leaves out null
    return tvrfStatus::ok;
}

int CEQ::release(CEQ*& p) noexcept
{
    if (p == nullptr)
        return tvrfStatus::invalidArgument;
    delete p;
    p = nullptr;
    return tvrfStatus::ok;
}

int CEQ::setParams(float frequencyHz, float gainDb, float q) noexcept
{
    // Stored as a fraction of the sample rate: 75 Hz is 0.00916 at 8192 Hz, a working high-pass,
    // but 0.0017 at 44100 Hz, below the 0.005 bypass limit.
    requestedFrequency = frequencyHz / static_cast<float>(sampleRate);
    requestedGain = gainDb;
    requestedQ = q;
    dirty = true;
    return tvrfStatus::ok;
}

int CEQ::getParams(float* frequencyHz, float* gainDb, float* q) const noexcept
{
    if (frequencyHz != nullptr)
    {
        *frequencyHz = appliedFrequency * static_cast<float>(sampleRate);
        if (bypass && type == lowPass)
            *frequencyHz = static_cast<float>(sampleRate) / 2.0f;
        if (bypass && type == highPass)
            *frequencyHz = 0.0f;
    }
    if (gainDb != nullptr)
        *gainDb = appliedGain;
    if (q != nullptr)
        *q = appliedQ;
    return tvrfStatus::ok;
}

void CEQ::reset() noexcept
{
    for (auto* state : {&x1, &x2, &y1, &y2})
        state->fill(0.0f);
}

void CEQ::setCoefficients(double nb0, double nb1, double nb2, double na1, double na2) noexcept
{
    b0 = static_cast<float>(nb0);
    b1 = static_cast<float>(nb1);
    b2 = static_cast<float>(nb2);
    a1 = static_cast<float>(-na1);
    a2 = static_cast<float>(-na2);
}

void CEQ::design() noexcept
{
    const double fn = requestedFrequency;
    // K = tan(pi fn) is the bilinear transform's pre-warped corner, and V = 10^(gain / 20), so 6
    // dB gives about 1.995; D is the Butterworth denominator shared by the low-pass, high-pass and
    // shelf designs.
    const double K = std::tan(std::numbers::pi * fn);
    const double V = std::exp(requestedGain * 0.05 * std::log(10.0));
    const double K2 = K * K;
    const double D = 1.0 + sqrt2 * K + K2;
    // A Q of zero, a negative Q or NaN falls back to 1, so the K / Q terms never divide by zero.
    const double Q = requestedQ > 0.0f ? requestedQ : 1.0;

    switch (type)
    {
    case lowPass:
        setCoefficients(K2 / D, 2.0 * K2 / D, K2 / D, 2.0 * (K2 - 1.0) / D, (1.0 - sqrt2 * K + K2) / D);
        bypass = fn > 0.45;
        break;
    case highPass:
        setCoefficients(1.0 / D, -2.0 / D, 1.0 / D, 2.0 * (K2 - 1.0) / D, (1.0 - sqrt2 * K + K2) / D);
        bypass = fn < 0.005;
        break;
    case lowShelf:
    case highShelf:
    {
        // Boost with V, cut with 1 / V mirrored: the same Butterworth poles and zeros swapped.
        const double g = V >= 1.0 ? V : 1.0 / V;
        const bool high = type == highShelf;
        const double num0 = high ? g + std::sqrt(2.0 * g) * K + K2 : 1.0 + std::sqrt(2.0 * g) * K + g * K2;
        const double num1 = high ? 2.0 * (K2 - g) : 2.0 * (g * K2 - 1.0);
        const double num2 = high ? g - std::sqrt(2.0 * g) * K + K2 : 1.0 - std::sqrt(2.0 * g) * K + g * K2;
        // A cut is the inverse of a boost by 1 / V: numerator and denominator trade places, and
        // dividing by num0 keeps the leading feedback coefficient at 1.
        if (V >= 1.0)
            setCoefficients(num0 / D, num1 / D, num2 / D, 2.0 * (K2 - 1.0) / D, (1.0 - sqrt2 * K + K2) / D);
        else
            setCoefficients(D / num0, 2.0 * (K2 - 1.0) / num0, (1.0 - sqrt2 * K + K2) / num0, num1 / num0, num2 / num0);
        bypass = false;
        break;
    }
    case peaking:
    case peakingNoDirect:
    {
        // A boost scales the numerator's K / Q term by V and a cut scales the denominator's by 1 /
        // V; b1 equals a1, and peakingNoDirect only sets b0 to 0.
        const double boost = V >= 1.0 ? V : 1.0;
        const double cut = V >= 1.0 ? 1.0 : 1.0 / V;
        const double den = 1.0 + cut * K / Q + K2;
        setCoefficients(type == peaking ? (1.0 + boost * K / Q + K2) / den : 0.0, 2.0 * (K2 - 1.0) / den,
                        (1.0 - boost * K / Q + K2) / den, 2.0 * (K2 - 1.0) / den, (1.0 - cut * K / Q + K2) / den);
        bypass = false;
        break;
    }
    case onePoleLowPass:
        setCoefficients(K / (1.0 + K), K / (1.0 + K), 0.0, (K - 1.0) / (K + 1.0), 0.0);
        bypass = fn > 0.45;
        break;
    default:
        bypass = true;
        break;
    }

    appliedFrequency = requestedFrequency;
    appliedGain = requestedGain;
    appliedQ = requestedQ;
    dirty = false;
}

void CEQ::processInterleaved(const float* in, float* out, int frames) noexcept
{
    if (dirty)
        design();
    if (bypass)
    {
        // In place there is nothing to copy; the count is formed in size_t, so frames x channels
        // cannot overflow int.
        if (in != out)
            std::copy_n(in, static_cast<size_t>(frames) * channels, out);
        return;
    }
    for (int c = 0; c < channels; ++c)
        for (int j = 0; j < frames; ++j)
        {
            // Channels are filtered one at a time through the interleaved buffer: with two
            // channels, frame 3 of channel 1 is element 7.
            const int e = j * channels + c;
            const float x = in[e];
            const float y = b0 * x + b1 * x1[c] + b2 * x2[c] + a1 * y1[c] + a2 * y2[c];
            x2[c] = x1[c];
            x1[c] = x;
            y2[c] = y1[c] + denormalGuard;
            y1[c] = y;
            out[e] = y;
        }
}

void CEQ::processPlanar(float** in, float** out, int frames) noexcept
{
    if (dirty)
        design();
    for (int c = 0; c < channels; ++c)
    {
        if (bypass)
        {
            // The test compares the pointer arrays, so in-place processing means passing the same
            // array for both.
            if (in != out)
                std::copy_n(in[c], frames, out[c]);
            continue;
        }
        for (int j = 0; j < frames; ++j)
        {
            const float x = in[c][j];
            const float y = b0 * x + b1 * x1[c] + b2 * x2[c] + a1 * y1[c] + a2 * y2[c];
            x2[c] = x1[c];
            x1[c] = x;
            y2[c] = y1[c];
            y1[c] = y;
            out[c][j] = y;
        }
    }
}
} // namespace tvrtKeRoN
