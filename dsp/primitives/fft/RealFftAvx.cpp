// The AVX build of the real FFT, compiled with -mavx alone (no AVX2, no fused multiply-add). Every
// kernel and helper lives in an anonymous namespace, so the linker can never hand this build's code
// to another one; only the list's entries (RealFftPrimitives.h) and the small-kernel members
// (RealFftSmallMembers.h) leave it.

#include "dsp/primitives/fft/BuildSetting.h"
#include "dsp/primitives/fft/RealFftKernels.h"
#include "dsp/primitives/fft/RealFftShared.h"
#include "dsp/primitives/fft/RealFftSmallKernelTables.h"
#include "dsp/primitives/vector/VectorPrimitives.h"
#include "dsp/vector/platform/CacheSize.h"
#include "dsp/vector/platform/CpuIdentification.h"
#include "dsp/vector/platform/Status.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace avxFft
{
namespace
{
#include "dsp/primitives/fft/FftAvxLanes.h"
#include "dsp/primitives/fft/FftSseLanes.h" // the small kernels of 4 and 8 values
struct BuildSettings
{
    using Lanes = FftAvxLanes;
    static constexpr PlanRule plan = PlanRule::avx;
    static constexpr int firstOrder = 0;
    static constexpr int complexLimit = 7;
    static constexpr int lastOrder = 29;
    static constexpr int lastCoreOrder = 19;
    static constexpr int leafLimit = 18;
    static constexpr int blockedFrom = 19;
    static constexpr int rowBits(int m) { return m <= 22 ? 4 : 8; }
    static constexpr int tileBits(int m) { return m <= 22 ? 10 : 14; }
    static constexpr int twoLevelOrder = 19;
    static constexpr std::size_t areaAlignment = 32;
    static constexpr bool widensGroups = true;
    static constexpr bool blockedSpectrumTables = false;
    static int mulConst(float c, float* p, int n) { return vecMulConst_AVX(c, p, n); }
    static constexpr std::size_t firstPassStep = 16;     // block kernels' pass 1: values a step, 128 bytes
    static constexpr std::uintptr_t prefetchAhead = 512; // bytes; two lines a step
    static constexpr std::size_t prefetchLines = 2;
    static constexpr int permutedBlockOrder = -1;
    // From 2^23 values (64 MiB) a permutation into another buffer copies first, 64 MiB at a time.
    static constexpr int copyFirstFrom = 23;
    static constexpr std::uint64_t copyPieceBytes = std::uint64_t{1} << 26;
    // String moves from 32 KiB on, where they overtake the vector copy.
    static void copy(const unsigned char* s, unsigned char* d, std::size_t n)
    {
        (n < 32768 ? copyBytes_AVX : moveBytes)(s, d, static_cast<int>(n));
    }
    // Pass 2 over n values in place, from pass 1's split groups of 4 to groups of 8.
    template <int S>
    static void widenPass(float* area, std::size_t n, const float* twiddles);
};

#define MELVORA_REAL_FFT_OWN_PASSES "dsp/primitives/fft/RealFftWidenAvx.h"
#define MELVORA_REAL_FFT_BYTES "dsp/primitives/vector/ZeroBytesAvx.h"
#define MELVORA_REAL_FFT_SMALL_KERNELS MELVORA_SMALL_KERNELS_AVX
#include "dsp/primitives/fft/RealFftUnit.h"
} // namespace
} // namespace avxFft

MELVORA_DEFINE_REAL_FFT(_AVX, avxFft, realFftAvx, "AVX")
MELVORA_DEFINE_REAL_FFT_KERNELS(_AVX, avxFft, realFftKernelsAvx, "AVX")

#define MELVORA_SMALL_BODIES avxFft
MELVORA_DEFINE_SMALL_MEMBERS(MELVORA_SMALL_KERNELS_AVX)
#undef MELVORA_SMALL_BODIES

const std::array<FftSmallKernel, 52> fftSmallKernels_AVX = avxFft::fftSmallKernels;
