/*
 * The same bandlimited resampling as the float version, in integer arithmetic. The taps are 16-bit
 * and are interpolated with the 7 fraction bits of the table position. The wing sums are 32-bit
 * and wrap on overflow, and each output is scaled by a gain held with 15 fraction bits before its
 * cast to 16 bits.
 */
#include "dsp/keydetect/CResampleInt.h"

#include "dsp/keydetect/SincTable.h"

namespace tvrtKeRoN
{
void CResampleInt::buildTable(int wing)
{
    // The taps are scaled to 16 bits by 32767; the centre tap is floored while the others are
    // rounded.
    Imp[0] = static_cast<std::int16_t>(std::floor(fc * 32767.0f));
    for (int i = 1; i < wing; ++i)
        Imp[i] = static_cast<std::int16_t>(std::lround(
            kaiserWindow(i, wing, beta) * lowpassSinc(static_cast<double>(i) / sincEntriesPerCrossing, fc) * 32767.0));
    for (int i = 1; i < wing; ++i)
        ImpD[i - 1] = static_cast<std::int16_t>(Imp[i] - Imp[i - 1]);
    ImpD[wing - 1] = 0;
}

int CResampleInt::filter(std::int16_t* out, int c, int Nx, float factor) noexcept
{
    const int dh = tableStep(factor);
    const int end = Nwing * 128;
    const int outputs = countOutputs(Nx, factor);
    const float g = factor < 1.0f ? gain * factor : gain;
    const auto gainQ15 = static_cast<std::int64_t>(std::floor(g * 32768.0f));
    const double advance = static_cast<double>(1.0f / factor);
    const int C = channels;

    const auto tap = [this](int h, std::int16_t x)
    {
        // The difference is multiplied by the 7 fraction bits of h and shifted back by 7, then
        // added to the entry; the product with the 16-bit sample is shifted down by 8 to keep
        // 32-bit sums in range.
        const std::int64_t coefficient = ((static_cast<std::int64_t>(ImpD[h >> 7]) * (h & 127)) >> 7) + Imp[h >> 7];
        return static_cast<std::int32_t>((coefficient * x) >> 8);
    };

    for (int k = 0; k < outputs; ++k)
    {
        const long long t = static_cast<long long>(std::floor(Time * 32768.0));
        const int b = static_cast<int>(t >> 15);
        const int phase = static_cast<int>(t & 0x7FFF);

        std::int32_t left = 0;
        const std::int16_t* x = X + b * C + c;
        for (int h = static_cast<int>((static_cast<long long>(dh) * phase) >> 15); h < end; h += dh, x -= C)
            left = static_cast<std::int32_t>(static_cast<std::uint32_t>(left) + static_cast<std::uint32_t>(tap(h, *x)));

        std::int32_t right = 0;
        int h = static_cast<int>((static_cast<long long>(dh) * ((-t) & 0x7FFF)) >> 15);
        if (phase == 0)
            h += dh;
        x = X + (b + 1) * C + c;
        for (; h < end - 128; h += dh, x += C)
            right =
                static_cast<std::int32_t>(static_cast<std::uint32_t>(right) + static_cast<std::uint32_t>(tap(h, *x)));

        // The wing sums lose 7 more bits, then the gain is applied with 15 fraction bits: a gain
        // of 0.5 gives gainQ15 16384 and halves the sum. The int16 cast wraps rather than clamps.
        const std::int64_t sum = (static_cast<std::int64_t>(left) + right) >> 7;
        out[k * C] = static_cast<std::int16_t>((gainQ15 * sum) >> 15);
        Time += advance;
    }
    return outputs;
}
} // namespace tvrtKeRoN
