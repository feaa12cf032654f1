// The SSE3 build of the real FFT, compiled for SSE2 alone: it also serves the SSE2 level (its one
// SSE3 load lives in RealFftSse3Loads.cpp, called where the processor offers SSE3). Every
// kernel and helper lives in an anonymous namespace, so the linker can never hand this build's code
// to another one; only the list's entries (RealFftPrimitives.h) leave it.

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

namespace sse3Fft
{
namespace
{
#include "dsp/primitives/fft/FftSseLanes.h"
struct BuildSettings
{
    using Lanes = FftSseLanes;
    static constexpr PlanRule plan = PlanRule::sse3;
    static constexpr int firstOrder = 0;
    static constexpr int complexLimit = 6;
    static constexpr int lastOrder = 29;
    static constexpr int lastCoreOrder = 17;
    static constexpr int leafLimit = 16;
    static constexpr int blockedFrom = 20;
    static constexpr int rowBits(int m) { return m <= 20 ? 4 : m == 21 ? 6 : 8; }
    static constexpr int tileBits(int m) { return m == 17 ? 9 : m <= 20 ? 10 : m == 21 ? 13 : 15; }
    static constexpr int twoLevelOrder = 19;
    static constexpr std::size_t areaAlignment = 16;
    static constexpr bool widensGroups = false;
    static constexpr bool blockedSpectrumTables = true;
    static int mulConst(float c, float* p, int n) { return vecMulConst_SSE2(c, p, n); }
    static constexpr std::size_t firstPassStep = 8;    // block kernels' pass 1: values a step
    static constexpr std::uintptr_t prefetchAhead = 0; // no prefetching
    static constexpr std::size_t prefetchLines = 0;
    // Real order 17: the plain permutation and one block kernel over all 2^16 complex values, on
    // the record and sizes of a direct-core order.
    static constexpr int permutedBlockOrder = 17;
    // From 2^18 values (2 MiB) a permutation into another buffer copies first, 8 MiB at a time.
    static constexpr int copyFirstFrom = 18;
    static constexpr std::uint64_t copyPieceBytes = std::uint64_t{1} << 23;
    static void copy(const unsigned char* s, unsigned char* d, std::size_t n);
    // The byte copy (RealFftCopyBytesSse.h): streaming considered from 512 KiB, with the cache
    // shared among the package's cores and one read a 128-byte line ahead of it; always forwards,
    // unaligned sources by SSE3's load for lines crossed where the processor has it.
    static constexpr std::size_t streamingFrom = 0x80000;
    static constexpr std::size_t touchStride = 128;
    static constexpr bool cachePerCore = true;
    static constexpr bool copiesBackwards = false;
    static constexpr bool shiftedLoads = false;
    static constexpr bool crossLineLoads = true;
    static constexpr bool smallFromEnd = true;
};

#define MELVORA_REAL_FFT_BYTES "dsp/primitives/fft/RealFftCopyBytesSse.h"
#define MELVORA_REAL_FFT_SMALL_KERNELS MELVORA_SMALL_KERNELS_SSE3
#include "dsp/primitives/fft/RealFftUnit.h"
} // namespace
} // namespace sse3Fft

MELVORA_DEFINE_REAL_FFT(_SSE3, sse3Fft, realFftSse3, "SSE3")
MELVORA_DEFINE_REAL_FFT_KERNELS(_SSE3, sse3Fft, realFftKernelsSse3, "SSE3")
MELVORA_DEFINE_REAL_FFT_SSE_KERNELS(_SSE3, sse3Fft, realFftSseKernelsSse3, "SSE3")

const std::array<FftSmallKernel, 48> fftSmallKernels_SSE3 = sse3Fft::fftSmallKernels;
