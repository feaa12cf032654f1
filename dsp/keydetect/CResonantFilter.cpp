/*
 * Designs and runs the two-pole resonator. design only stores pending coefficients, and process
 * adopts them before its first sample, so a redesign takes effect at the start of the next run.
 */
#include "dsp/keydetect/CResonantFilter.h"

#include <cmath>
#include <numbers>

namespace tavrin
{
void CResonantFilter::design(double hz, double r) noexcept
{
    const double w = 2.0 * std::numbers::pi * hz / sampleRate;
    const double s = std::sin(w);
    const double c = std::cos(w);
    pendingA1 = static_cast<float>(2.0 * r * c);
    pendingA2 = static_cast<float>(-r * r);
    // At hz a quarter of the rate, w is pi/2, so a1 is 0 and g is |r^2 - 1|: 0.19 for r 0.9.
    pendingG = static_cast<float>(std::sqrt(s * s * std::pow(r * r - 1.0, 2.0) + c * c * std::pow(1.0 - r, 4.0)));
    pending = true;
}

void CResonantFilter::process(const float* x, float* y, int n) noexcept
{
    if (pending)
    {
        a1 = pendingA1;
        a2 = pendingA2;
        g = pendingG;
        pending = false;
    }
    for (int i = 0; i < n; ++i)
    {
        const float out = g * x[i] + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = out;
        y[i] = out;
    }
}
} // namespace tavrin
