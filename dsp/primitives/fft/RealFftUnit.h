// The body of one build of the real FFT, the same for every build. A build's unit includes it once,
// inside its own namespace's anonymous namespace (so nothing here can reach another build through
// the linker), after defining there:
// - BuildSettings, its settings, as RealFftBuildSettings below states them;
// - MELVORA_REAL_FFT_BYTES, the header of its byte kernels (zeroing, and the copy's body if the
//   settings only declare it);
// - MELVORA_REAL_FFT_SMALL_KERNELS, its list of small-kernel members (RealFftSmallMembers.h);
// - optionally MELVORA_REAL_FFT_OWN_PASSES, a header of passes of its own, read right after the
//   shared ones.
// Before its namespace the unit includes what the bodies use: BuildSetting.h, the intrinsics, the
// fft and vector list headers, the platform queries and <algorithm>, <array>, <cmath>, <cstddef>,
// <cstdint>, <cstring>. After it, it defines its list entries (MELVORA_DEFINE_REAL_FFT...).

template <class Settings>
concept RealFftBuildSettings = requires
{
    // The lanes the bodies work in, and the rule its plans follow.
    typename Settings::Lanes;
    requires BuildSetting<decltype(Settings::plan), PlanRule>;
    // The real orders it serves, firstOrder .. lastOrder; the largest order on a complex kernel; the
    // last order of the direct core, the large-order transform above it; the largest row order of
    // the large transform's block kernels; the first complex order of the blocked bit reversal.
    requires BuildSetting<decltype(Settings::firstOrder), int>;
    requires BuildSetting<decltype(Settings::lastOrder), int>;
    requires BuildSetting<decltype(Settings::complexLimit), int>;
    requires BuildSetting<decltype(Settings::lastCoreOrder), int>;
    requires BuildSetting<decltype(Settings::leafLimit), int>;
    requires BuildSetting<decltype(Settings::blockedFrom), int>;
    requires Settings::firstOrder <= Settings::complexLimit;
    requires Settings::complexLimit < Settings::lastCoreOrder;
    requires Settings::lastCoreOrder <= Settings::lastOrder;
    // The large transform's split of 2^m values into 2^rowBits(m) rows, combined 2^tileBits(m)
    // values at a time.
    requires BuildSetting<decltype(Settings::rowBits(0)), int>;
    requires BuildSetting<decltype(Settings::tileBits(0)), int>;
    // The first order with two-level spectrum tables; the work area's alignment, in bytes.
    requires BuildSetting<decltype(Settings::twoLevelOrder), int>;
    requires BuildSetting<decltype(Settings::areaAlignment), std::size_t>;
    // Whether pass 2 is the build's own widenPass<S> (and passes 1 and 2 may run in one sweep).
    requires BuildSetting<decltype(Settings::widensGroups), bool>;
    requires !Settings::widensGroups || std::is_function_v<decltype(Settings::template widenPass<-1>)>;
    requires BuildSetting<decltype(Settings::blockedSpectrumTables), bool>;
    // Its constant multiply.
    requires BuildSetting<decltype(Settings::mulConst(0.0f, nullptr, 0)), int>;
    // The values a step of the block kernels' pass 1, and the bytes ahead (0 for none) and lines a
    // step that it prefetches.
    requires BuildSetting<decltype(Settings::firstPassStep), std::size_t>;
    requires BuildSetting<decltype(Settings::prefetchAhead), std::uintptr_t>;
    requires BuildSetting<decltype(Settings::prefetchLines), std::size_t>;
    // The one real order that runs the plain permutation and one block kernel (-1 for none).
    requires BuildSetting<decltype(Settings::permutedBlockOrder), int>;
    // The complex order from which a permutation into another buffer first copies, copyPieceBytes
    // at a time, by the build's byte copy.
    requires BuildSetting<decltype(Settings::copyFirstFrom), int>;
    requires BuildSetting<decltype(Settings::copyPieceBytes), std::uint64_t>;
    Settings::copy(nullptr, nullptr, std::size_t{});
};
static_assert(RealFftBuildSettings<BuildSettings>, "the unit's BuildSettings lack a setting the bodies read");

using Lanes = BuildSettings::Lanes;

#include "dsp/primitives/fft/RealFftPasses.h"
#ifdef MELVORA_REAL_FFT_OWN_PASSES
#include MELVORA_REAL_FFT_OWN_PASSES
#endif
#include "dsp/primitives/fft/RealFftCore.h"
#include "dsp/primitives/fft/RealFftTables.h"
#include "dsp/primitives/fft/RealFftSpectrum.h"
#include "dsp/primitives/fft/RealFftLargeSetup.h"
#include "dsp/primitives/fft/RealFftPermutation.h"
#include "dsp/primitives/fft/RealFftLarge.h"
#include "dsp/primitives/fft/RealFftSmallKernels.h"
constexpr auto fftSmallKernels =
    std::to_array<FftSmallKernel>({MELVORA_REAL_FFT_SMALL_KERNELS(MELVORA_SMALL_ROW, MELVORA_SMALL_ROW)});
#include "dsp/primitives/fft/RealFftSmallOrders.h"
#include MELVORA_REAL_FFT_BYTES
#include "dsp/primitives/fft/RealFftEntries.h"

#undef MELVORA_REAL_FFT_OWN_PASSES
#undef MELVORA_REAL_FFT_BYTES
#undef MELVORA_REAL_FFT_SMALL_KERNELS
