/*
 * A streaming resampler: process copies each channel's block in behind four history samples,
 * interpolates outputs at a fractional position that advances by step, and then carries the last
 * three inputs and the leftover position into the next call. outputCount walks the same positions
 * without writing anything.
 */
#include "dsp/keydetect/CFastResample.h"

#include "dsp/vector/Dispatch.h"

#include <algorithm>

namespace tvrtKeRoN
{
CFastResample::CFastResample(int channelCount, int capacityFrames, int kind)
    : channels(std::max(1, channelCount)),
      capacity(std::max(1, capacityFrames)),
      cubicHermite(kind == hermite)
{
    tvrfInitDispatch(-1);
}

int CFastResample::allocate()
{
    storage.allocate(channels * (capacity + history));
    return 0;
}

float CFastResample::interpolate(const float* x, int i, float mu) const noexcept
{
    // x[i - 3] .. x[i] are four consecutive inputs, and mu runs from x[i - 2] towards x[i - 1]; at
    // mu = 0 both forms return x[i - 2].
    const float mu2 = mu * mu;
    const float mu3 = mu2 * mu;
    if (cubicHermite)
    {
        const float m0 = (x[i - 1] - x[i - 3]) / 2.0f;
        const float m1 = (x[i] - x[i - 2]) / 2.0f;
        return x[i - 2] * (2.0f * mu3 - 3.0f * mu2 + 1.0f) + m0 * (mu3 - 2.0f * mu2 + mu) + m1 * (mu3 - mu2) +
               x[i - 1] * (3.0f * mu2 - 2.0f * mu3);
    }
    const float a0 = x[i] - x[i - 1] - x[i - 3] + x[i - 2];
    const float a1 = x[i - 3] - x[i - 2] - a0;
    const float a2 = x[i - 1] - x[i - 3];
    return a0 * mu3 + a1 * mu2 + a2 * mu + x[i - 2];
}

int CFastResample::outputCount(int n, float step) const noexcept
{
    int count = 0;
    for (double p = position; static_cast<int>(p) < n; p += step)
        ++count;
    return count;
}

int CFastResample::process(float** in, int n, float** out, float step) noexcept
{
    if (n < 1 || n > capacity || !(step > 0.0f))
        return 0;

    const int stride = capacity + history;
    int produced = 0;
    for (int c = 0; c < channels; ++c)
    {
        float* x = storage.getData() + c * stride + history;
        std::copy_n(in[c], n, x);

        // Each channel starts from the same saved position, so all channels yield the same count,
        // and the position is advanced only after the last channel. Example: position 0, n = 4 and
        // step 1.5 give p = 0, 1.5 and 3 (three outputs) and leave 0.5.
        double p = position;
        produced = 0;
        for (int i = static_cast<int>(p); i < n; i = static_cast<int>(p))
        {
            out[c][produced++] = interpolate(x, i, static_cast<float>(p - i));
            p += step;
        }
        if (c == channels - 1)
            position = p - n;

        // The last three input samples become the history of the next call (n may be below 3).
        float last[3];
        // The temporary keeps the copy well-defined when source and destination overlap, as they
        // do for n below 3.
        std::copy_n(x + n - 3, 3, last);
        std::copy_n(last, 3, x - 3);
    }
    return produced;
}
} // namespace tvrtKeRoN
