// The SSE4.1 build of the real FFT, compiled with -msse4.1. Every kernel and helper lives in an
// anonymous namespace, so the linker can never hand this build's code to another one; only the
// list's entries (RealFftPrimitives.h) leave it.

#include "dsp/primitives/fft/BuildSetting.h"
#include "dsp/primitives/fft/RealFftKernels.h"
#include "dsp/primitives/fft/RealFftSse3Loads.h"
#include "dsp/primitives/fft/RealFftShared.h"
#include "dsp/primitives/fft/RealFftSmallKernelTables.h"
#include "dsp/primitives/vector/VectorPrimitives.h"
#include "dsp/vector/platform/CacheSize.h"
#include "dsp/vector/platform/CpuFeatures.h"
#include "dsp/vector/platform/CpuIdentification.h"
#include "dsp/vector/platform/Status.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sse41Fft
{
namespace
{
#include "dsp/primitives/fft/FftSseLanes.h"
struct BuildSettings
{
    using Lanes = FftSseLanes;
    static constexpr PlanRule plan = PlanRule::sse41;
    static constexpr int firstOrder = 0;
    static constexpr int complexLimit = 6;
    static constexpr int lastOrder = 29;
    static constexpr int lastCoreOrder = 18;
    static constexpr int leafLimit = 17;
    static constexpr int blockedFrom = 19;
    static constexpr int rowBits(int m) { return m <= 19 ? 4 : 8; }
    static constexpr int tileBits(int m) { return m <= 19 ? 10 : 14; }
    static constexpr int twoLevelOrder = 21;
    static constexpr std::size_t areaAlignment = 16;
    static constexpr bool widensGroups = false;
    static constexpr bool blockedSpectrumTables = false;
    static int mulConst(float c, float* p, int n) { return vecMulConst_SSE41(c, p, n); }
    static constexpr std::size_t firstPassStep = 8;      // block kernels' pass 1: values a step, 64 bytes
    static constexpr std::uintptr_t prefetchAhead = 256; // bytes; one line a step
    static constexpr std::size_t prefetchLines = 1;
    static constexpr int permutedBlockOrder = -1;
    // From 2^23 values (64 MiB) a permutation into another buffer copies first, 64 MiB at a time.
    static constexpr int copyFirstFrom = 23;
    static constexpr std::uint64_t copyPieceBytes = std::uint64_t{1} << 26;
    static void copy(const unsigned char* s, unsigned char* d, std::size_t n);
    // The byte copy (RealFftCopyBytesSse.h): streaming considered from 1 MiB, one read a 64-byte
    // line ahead of it; an aligned source may go backwards, one 4 bytes off by shifted loads.
    static constexpr std::size_t streamingFrom = 0x100000;
    static constexpr std::size_t touchStride = 64;
    static constexpr bool cachePerCore = false;
    static constexpr bool copiesBackwards = true;
    static constexpr bool shiftedLoads = true;
    static constexpr bool crossLineLoads = false;
    static constexpr bool smallFromEnd = false;
};

#define MELVORA_REAL_FFT_BYTES "dsp/primitives/fft/RealFftCopyBytesSse.h"
#define MELVORA_REAL_FFT_SMALL_KERNELS MELVORA_SMALL_KERNELS_SSE41
#include "dsp/primitives/fft/RealFftUnit.h"
} // namespace
} // namespace sse41Fft

MELVORA_DEFINE_REAL_FFT(_SSE41, sse41Fft, realFftSse41, "SSE4.1")
MELVORA_DEFINE_REAL_FFT_KERNELS(_SSE41, sse41Fft, realFftKernelsSse41, "SSE4.1")
MELVORA_DEFINE_REAL_FFT_SSE_KERNELS(_SSE41, sse41Fft, realFftSseKernelsSse41, "SSE4.1")

const std::array<FftSmallKernel, 48> fftSmallKernels_SSE41 = sse41Fft::fftSmallKernels;
