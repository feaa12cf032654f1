// The SSE3 build of the real FFT, compiled for SSE2 alone: it also serves the SSE2 level. Every
// kernel and helper lives in an anonymous namespace, so the linker can never hand this build's code
// to another one; only the list's entries (RealFftPrimitives.h) leave it.

#include "dsp/primitives/fft/RealFftShared.h"
#include "dsp/primitives/vector/VectorPrimitives.h"
#include "dsp/vector/platform/CacheSize.h"
#include "dsp/vector/platform/CpuIdentification.h"

#include <immintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sse3Fft
{
namespace
{
#include "dsp/primitives/fft/FftSseLanes.h"
using L = FftSseLanes;

struct B
{
    static constexpr PlanRule plan = PlanRule::sse3;
    static constexpr int firstOrder = 7;
    static constexpr int lastOrder = 16;
    static constexpr int twoLevelOrder = 19; // the first order with two-level spectrum tables
    static constexpr std::size_t areaAlignment = 16;
    static constexpr bool widensGroups = false;
    static constexpr bool blockedSpectrumTables = true;
    static int mulConst(float c, float* p, int n) { return vecMulConst_SSE3(c, p, n); }
};

#include "dsp/primitives/fft/RealFftPasses.h"
#include "dsp/primitives/fft/RealFftCore.h"
#include "dsp/primitives/fft/RealFftTables.h"
#include "dsp/primitives/fft/RealFftSpectrum.h"
#include "dsp/primitives/vector/ZeroBytesSse.h"
#include "dsp/primitives/fft/RealFftEntries.h"
} // namespace
} // namespace sse3Fft

MELVORA_DEFINE_REAL_FFT(_SSE3, sse3Fft, realFftSse3, "SSE3")
