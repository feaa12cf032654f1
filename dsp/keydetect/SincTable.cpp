/*
 * Computes the windowed-sinc values the resamplers build their tap tables from.
 */
#include "dsp/keydetect/SincTable.h"

#include <cmath>
#include <numbers>

namespace tvrtKeRoN
{
double besselI0(double x) noexcept
{
    double sum = 1.0;
    double u = 1.0; // (x/2)^k / k!
    for (int k = 1;; ++k)
    {
        u *= x / 2.0 / k;
        const double term = u * u;
        sum += term;
        // For x 0 the first term is already 0, so the sum returns 1 at once.
        if (term < 1e-21 * sum)
            return sum;
    }
}

double lowpassSinc(double x, double fc) noexcept
{
    if (x == 0.0)
        return fc;
    const double a = std::numbers::pi * x;
    return std::sin(a * fc) / a;
}

double kaiserWindow(int i, int n, double beta) noexcept
{
    const double r = static_cast<double>(i) / (n - 1);
    // Clamped at 0 so that an index at or past n - 1 never gives the square root a negative
    // argument.
    const double inside = 1.0 - r * r;
    return besselI0(beta * std::sqrt(inside > 0.0 ? inside : 0.0)) / besselI0(beta);
}
} // namespace tvrtKeRoN
