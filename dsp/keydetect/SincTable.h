#pragma once

// The Kaiser-windowed sinc of the bandlimited resamplers, in double precision: 256 table entries
// per zero crossing of a low-pass at cutoff fc (a fraction of the lower Nyquist rate).

namespace tvrtKeRoN
{
inline constexpr int sincEntriesPerCrossing = 256;

// The zeroth-order modified Bessel function, summed until a term falls below 1e-21 of the sum.
double besselI0(double x) noexcept;

// sin(pi x fc) / (pi x); fc at x = 0.
double lowpassSinc(double x, double fc) noexcept;

// I0(beta sqrt(1 - (i / (n - 1))^2)) / I0(beta) for entry i of a wing of n entries.
double kaiserWindow(int i, int n, double beta) noexcept;
} // namespace tvrtKeRoN
