#pragma once

// Shared harness of the FFT variant tests: which builds this processor runs, arrays at a chosen
// offset from a 32-byte boundary with guard bytes on both sides, the kernels' tables in such
// arrays, and a double-precision complex FFT as the reference.

#include "dsp/primitives/variants/fft/FftVariantKernels.h"
#include "dsp/primitives/variants/fft/FftVariantTables.h"
#include "dsp/vector/Dispatch.h"
#include "tests/dsp/primitives/variants/GuardedArray.h"
#include "tests/dsp/primitives/variants/VariantCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace fftVariantHarness
{
enum class Build
{
    avx,
    sse41,
    sse3,
};

inline const char* buildName(Build b)
{
    return b == Build::avx ? "AVX" : b == Build::sse41 ? "SSE41" : "SSE3";
}

// The lowest processor level that runs a build's instructions.
inline bool runnable(Build b)
{
    const int needed = b == Build::avx ? cpuLevelAvx : b == Build::sse41 ? cpuLevelSse42 : cpuLevelSse3;
    return tvrfChooseLevel(-1) >= needed;
}

#define FFT_VARIANT_SKIP_UNLESS_RUNNABLE(build)                                                                        \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!fftVariantHarness::runnable(build))                                                                       \
            GTEST_SKIP() << "this processor cannot run the " << fftVariantHarness::buildName(build) << " build";       \
    } while (false)

using variantHarness::guardByte;
using variantHarness::guardBytes;
using variantHarness::Guarded;

inline std::uint32_t reverseBits(std::uint32_t value, int bits)
{
    std::uint32_t r = 0;
    for (int b = 0; b < bits; ++b, value >>= 1)
        r = (r << 1) | (value & 1u);
    return r;
}

// The tables a transform of 2^order reads, each in a guarded array at the alignment the kernels ask.
struct Tables
{
    Tables(FftPassPlan plan, int order)
        : twiddles(order > 3 ? fftRadixTwiddleFloats(order) : 1),
          reversal((std::size_t{1} << (order - 2)) + 1)
    {
        if (order > 3)
            fftBuildRadixTwiddleTable(plan, order, twiddles.data());
        fftBuildBlockReversalTable(order, reversal.data());
    }

    Guarded<float> twiddles;
    Guarded<std::int32_t> reversal;
};

using Complex = std::complex<double>;

inline std::vector<Complex> noise(std::size_t n, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<Complex> x(n);
    for (Complex& v : x)
    {
        const float re = uniform(generator);
        const float im = uniform(generator);
        v = {re, im};
    }
    return x;
}

// sum_j x_j e^(sign 2 pi i jk/n) in double: radix 2 with every twiddle from its own exact angle.
inline std::vector<Complex> referenceTransform(std::vector<Complex> x, int sign)
{
    const std::size_t n = x.size();
    int bits = 0;
    while ((std::size_t{1} << bits) < n)
        ++bits;
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::size_t j = reverseBits(static_cast<std::uint32_t>(i), bits);
        if (j > i)
            std::swap(x[i], x[j]);
    }
    for (std::size_t span = 2; span <= n; span *= 2)
        for (std::size_t k = 0; k < span / 2; ++k)
        {
            const double angle = sign * 2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(span);
            const Complex w(std::cos(angle), std::sin(angle));
            for (std::size_t start = 0; start < n; start += span)
            {
                const Complex a = x[start + k];
                const Complex b = w * x[start + k + span / 2];
                x[start + k] = a + b;
                x[start + k + span / 2] = a - b;
            }
        }
    return x;
}

// Rounding error of a float FFT, normwise (Higham, Accuracy and Stability, thm. 24.2): at most
// log2 n levels, each adding eta = mu + gamma_4 (sqrt 2 + mu) relative to the vector's 2-norm, with
// mu the error of a twiddle. Here mu stays below 2 units of 2^-24 (nearest-float twiddles, and h one
// unit above the nearest float to sqrt 1/2, times its product's rounding), so eta < 7.7 * 2^-24,
// below 4 FLT_EPSILON. A wrong bin of a random input is off by about |X|/sqrt n, far above this.
inline double errorBound(std::size_t n)
{
    return 4 * FLT_EPSILON * std::log2(static_cast<double>(n));
}

// ||got - want||_2 / ||want||_2.
inline double normwiseError(const std::vector<Complex>& got, const std::vector<Complex>& want)
{
    double error = 0;
    double norm = 0;
    for (std::size_t k = 0; k < want.size(); ++k)
    {
        error += std::norm(got[k] - want[k]);
        norm += std::norm(want[k]);
    }
    return std::sqrt(error / norm);
}

// The worst error a test saw, in units of FLT_EPSILON log2 n, printed for the record.
class WorstError
{
public:
    explicit WorstError(std::string what) : name(std::move(what)) {}
    ~WorstError()
    {
        if (worst > 0)
            std::printf("[ worst    ] %s: %.3f FLT_EPSILON log2 n (bound 4)\n", name.c_str(), worst);
    }
    void add(double error, std::size_t n)
    {
        worst = std::max(worst, error / (FLT_EPSILON * std::log2(static_cast<double>(n))));
    }

private:
    std::string name;
    double worst = 0;
};

inline bool sameBits(const float* a, const float* b, std::size_t count)
{
    return std::memcmp(a, b, count * sizeof(float)) == 0;
}

// One kernel of one build; Fn is the kernel's pointer type.
template <class Fn>
using KernelCase = variantHarness::KernelCaseOf<Build, Fn>;

// FFT_VARIANT_BUILDS(kernel) is a vector of the kernel's rows, one per build its list entry names.
namespace variantBuilds
{
MELVORA_FFT_VARIANT_KERNELS(VARIANT_CASES_OF)
} // namespace variantBuilds
#define FFT_VARIANT_BUILDS(kernel) fftVariantHarness::variantBuilds::kernel()

using variantHarness::hasBuild;
using variantHarness::kernelOfBuild;
#define FFT_VARIANT_IN(kernel, build) fftVariantHarness::kernelOfBuild(FFT_VARIANT_BUILDS(kernel), build)
} // namespace fftVariantHarness
