#pragma once

// Double-precision reference for the real FFT tests: the DFT with the negative exponent, random
// inputs and the packed-spectrum accessor.

#include <cfloat>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace referenceDft
{
// A float FFT rounds about once per butterfly level, log2 N levels, with twiddles that are one
// float rounding off each: every bin stays within FLT_EPSILON per level of the input's L2 norm
// (the largest seen over many random inputs and all sizes is 0.45 of this bound).
inline double tolerance(int n)
{
    return FLT_EPSILON * std::log2(n);
}

inline std::vector<float> noise(int n, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x)
        v = uniform(generator);
    return x;
}

inline double norm(const std::vector<float>& x)
{
    double s = 0;
    for (float v : x)
        s += double(v) * v;
    return std::sqrt(s);
}

// X_k = sum_j x_j e^(-2 pi i jk/N), every angle reduced to an exact table index (jk mod N, stepped
// by k). O(N) per bin.
class Dft
{
public:
    explicit Dft(const std::vector<float>& xIn) : x(xIn), n(static_cast<int>(x.size())), cosine(n), sine(n)
    {
        for (int j = 0; j < n; ++j)
        {
            cosine[j] = std::cos(2 * std::numbers::pi * j / n);
            sine[j] = std::sin(2 * std::numbers::pi * j / n);
        }
    }

    std::complex<double> bin(int k) const
    {
        double re = 0;
        double im = 0;
        const int step = k % n;
        for (int j = 0, index = 0; j < n; ++j)
        {
            re += x[j] * cosine[index];
            im -= x[j] * sine[index];
            index = stepped(index, step);
        }
        return {re, im};
    }

    // Sample j of the unscaled inverse when x is a packed spectrum: DC, Nyquist and each bin k
    // with its mirror N - k, from the same table.
    double sampleOfPacked(int j) const
    {
        if (n == 1)
            return x[0];
        double sum = x[0] + (j % 2 == 0 ? 1.0 : -1.0) * x[1];
        const int step = j % n;
        for (int k = 1, index = step; k < n / 2; ++k)
        {
            sum += 2 * (x[2 * k] * cosine[index] - x[2 * k + 1] * sine[index]);
            index = stepped(index, step);
        }
        return sum;
    }

private:
    // (index + step) mod N for index and step in [0, N), as a wrap instead of a division.
    int stepped(int index, int step) const { return index + step >= n ? index + step - n : index + step; }

    std::vector<float> x;
    int n;
    std::vector<double> cosine, sine;
};

// Bin k of a packed spectrum of n floats: [0] DC, [1] Nyquist, then (Re, Im) pairs.
inline std::complex<double> packedBin(const float* a, int n, int k)
{
    if (k == 0)
        return a[0];
    if (k == n / 2)
        return a[1];
    return {a[2 * k], a[2 * k + 1]};
}

// Every bin up to 4096 points; above, a spread of about 400 bins (an odd stride, so that every
// residue of the bit-reversed passes is hit) plus the bins that the real split treats apart.
inline std::vector<int> binsToCheck(int n)
{
    std::vector<int> bins;
    const int half = n / 2;
    const int stride = n <= 4096 ? 1 : (half / 400) | 1;
    for (int k = 0; k <= half; k += stride)
        bins.push_back(k);
    for (int k : {1, n / 4 - 1, n / 4, n / 4 + 1, half - 1, half})
        if (k >= 0 && k <= half) // the smallest sizes have fewer bins
            bins.push_back(k);
    return bins;
}
} // namespace referenceDft

namespace referenceDft
{
// The DFT of n = 2^k complex values with the exponent's sign `sign`, in double: iterative radix 2,
// each twiddle from the library's cos and sin of its exact angle. O(n log n), for the sizes the
// direct sum is too slow for. The twiddles of the last level serve every level at a power-of-two
// stride: angle 2 pi k / length is 2 pi (k stride) / n to the bit, since only powers of two differ.
inline std::vector<std::complex<double>> fft(std::vector<std::complex<double>> a, int sign)
{
    const std::size_t n = a.size();
    std::vector<std::complex<double>> turns(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k)
        turns[k] = std::polar(1.0, sign * 2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n));
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t length = 2; length <= n; length *= 2)
    {
        const std::size_t stride = n / length;
        for (std::size_t start = 0; start < n; start += length)
            for (std::size_t k = 0; k < length / 2; ++k)
            {
                const std::complex<double> even = a[start + k];
                const std::complex<double> odd = a[start + k + length / 2] * turns[k * stride];
                a[start + k] = even + odd;
                a[start + k + length / 2] = even - odd;
            }
    }
    return a;
}

// The packed spectrum of real samples (forward) in double.
inline std::vector<double> packedSpectrum(const std::vector<float>& x)
{
    const std::size_t n = x.size();
    const std::vector<std::complex<double>> spectrum = fft({x.begin(), x.end()}, -1);
    std::vector<double> packed(n);
    packed[0] = spectrum[0].real();
    packed[1] = spectrum[n / 2].real();
    for (std::size_t k = 1; k < n / 2; ++k)
    {
        packed[2 * k] = spectrum[k].real();
        packed[2 * k + 1] = spectrum[k].imag();
    }
    return packed;
}

// The unscaled real inverse of a packed spectrum (the samples times N) in double.
inline std::vector<double> samplesOf(const std::vector<float>& packed)
{
    const std::size_t n = packed.size();
    std::vector<std::complex<double>> spectrum(n);
    spectrum[0] = packed[0];
    spectrum[n / 2] = packed[1];
    for (std::size_t k = 1; k < n / 2; ++k)
    {
        spectrum[k] = {packed[2 * k], packed[2 * k + 1]};
        spectrum[n - k] = std::conj(spectrum[k]);
    }
    const std::vector<std::complex<double>> samples = fft(std::move(spectrum), 1);
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = samples[i].real();
    return x;
}
} // namespace referenceDft
