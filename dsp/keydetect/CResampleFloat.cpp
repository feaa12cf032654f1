/*
 * Resamples one channel of interleaved float input with a Kaiser-windowed sinc. buildTable fills
 * the taps Imp and their differences ImpD once. Each filter call then sums, per output, a left
 * wing stepping backwards from the sample at or before the read position Time and a right wing
 * stepping forwards from the next sample, and advances Time by 1/factor.
 */
#include "dsp/keydetect/CResampleFloat.h"

#include "dsp/keydetect/SincTable.h"

namespace tvrtKeRoN
{
void CResampleFloat::buildTable(int wing)
{
    Imp[0] = fc;
    for (int i = 1; i < wing; ++i)
        Imp[i] = static_cast<float>(lowpassSinc(static_cast<double>(i) / sincEntriesPerCrossing, fc) *
                                    kaiserWindow(i, wing, beta));
    for (int i = 1; i < wing; ++i)
        ImpD[i - 1] = Imp[i] - Imp[i - 1];
    // A zero difference lets the last entry be interpolated without reading past the table.
    ImpD[wing - 1] = 0.0f;
}

int CResampleFloat::filter(float* out, int c, int Nx, float factor) noexcept
{
    const int dh = tableStep(factor);
    const int end = Nwing * 128;
    const int outputs = countOutputs(Nx, factor);
    // When downsampling, the gain is scaled down by the factor as well.
    const float g = factor < 1.0f ? gain * factor : gain;
    const double advance = static_cast<double>(1.0f / factor);
    const int C = channels;

    const auto tap = [this](int h, float x)
    { return (Imp[h >> 7] + static_cast<float>(h & 127) / 128.0f * ImpD[h >> 7]) * x; };

    for (int k = 0; k < outputs; ++k)
    {
        // Time is in input samples; t carries 15 fraction bits. Time 10.25 gives b 10 and phase
        // 8192; with dh 256 the left wing starts at h 64 and the right at 256 x 24576 >> 15 = 192,
        // so the two wings interleave evenly.
        const long long t = static_cast<long long>(std::floor(Time * 32768.0));
        const int b = static_cast<int>(t >> 15);
        const int phase = static_cast<int>(t & 0x7FFF);

        float left = 0.0f;
        const float* x = X + b * C + c;
        for (int h = static_cast<int>((static_cast<long long>(dh) * phase) >> 15); h < end; h += dh, x -= C)
            left += tap(h, *x);

        float right = 0.0f;
        int h = static_cast<int>((static_cast<long long>(dh) * ((-t) & 0x7FFF)) >> 15);
        if (phase == 0)
            h += dh; // the centre tap belongs to the left wing
        x = X + (b + 1) * C + c;
        // The right wing stops one table entry short of the left wing's end.
        for (; h < end - 128; h += dh, x += C)
            right += tap(h, *x);

        out[k * C] = (left + right) * g;
        Time += advance;
    }
    return outputs;
}
} // namespace tvrtKeRoN
