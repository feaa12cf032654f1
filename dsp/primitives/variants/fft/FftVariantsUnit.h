// One build of the FFT variant kernels, included once by that build's unit, which is compiled with
// exactly its set's flags and defines MELVORA_VARIANT_BUILD (AVX, SSE41 or SSE3) first. A body is
// compiled only where one of its list's entries names this build, and only those entries' kernels
// are defined, under the build's names. Every body and helper lives in an anonymous namespace, so
// the linker can never hand this build's code to another one; only the lists' kernels leave it.

#include "dsp/primitives/fft/BuildSetting.h"
#include "dsp/primitives/variants/fft/FftVariantKernels.h"
#include "dsp/primitives/variants/fft/FftVariantTables.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#ifndef MELVORA_VARIANT_BUILD
#error "the including unit names its build in MELVORA_VARIANT_BUILD"
#endif

#define MELVORA_FFT_VARIANT_NAMESPACE MELVORA_BUILD_NAME(fftVariants, MELVORA_VARIANT_BUILD)

namespace MELVORA_FFT_VARIANT_NAMESPACE
{
namespace
{
#if MELVORA_VARIANT_BUILD_IS(AVX)
#include "dsp/primitives/fft/FftAvxLanes.h"
#endif
#include "dsp/primitives/fft/FftSseLanes.h"
#include "dsp/primitives/variants/BuildExit.h"

// What the bodies read of a build: the four lanes of the first pass and of the passes whose blocks
// hold four columns; the widest lanes, of the passes whose blocks hold at least as many columns; the
// values a group of the work area holds (the widest lanes'); the bytes of the widest vector; the
// values a step of the first pass; whether the passes go in chunks; the build's pass plan.
template <class Settings>
concept FftVariantBuildSettings = requires
{
    typename Settings::Narrow;
    typename Settings::Wide;
    requires BuildSetting<decltype(Settings::areaGroup), std::size_t>;
    requires BuildSetting<decltype(Settings::vectorBytes), std::size_t>;
    requires BuildSetting<decltype(Settings::firstStep), std::size_t>;
    requires BuildSetting<decltype(Settings::chunked), bool>;
    requires BuildSetting<decltype(Settings::plan), FftPassPlan>;
    requires Settings::Narrow::lanes == 4;
    requires Settings::areaGroup == Settings::Wide::lanes;
    requires Settings::vectorBytes == sizeof(typename Settings::Wide::Reg);
};

struct BuildSettings
{
#if MELVORA_VARIANT_BUILD_IS(AVX)
    using Narrow = FftSseLanes; // the first pass and the pass of span 16, whose blocks hold four columns
    using Wide = FftAvxLanes;
    static constexpr std::size_t areaGroup = 8;
    static constexpr std::size_t vectorBytes = 32;
    static constexpr std::size_t firstStep = 8;
    static constexpr bool chunked = true;
    static constexpr FftPassPlan plan = FftPassPlan::avx;
#else
    using Narrow = FftSseLanes;
    using Wide = FftSseLanes;
    static constexpr std::size_t areaGroup = 4;
    static constexpr std::size_t vectorBytes = 16;
    static constexpr std::size_t firstStep = 4;
    static constexpr bool chunked = false;
#if MELVORA_VARIANT_BUILD_IS(SSE41)
    static constexpr FftPassPlan plan = FftPassPlan::sse41;
#else
    static constexpr FftPassPlan plan = FftPassPlan::sse3;
#endif
#endif
};
static_assert(FftVariantBuildSettings<BuildSettings>, "the build's settings lack a setting the bodies read");

#if MELVORA_VARIANT_LIST_HERE(MELVORA_FFT_VARIANTS_SPLIT) ||                                                           \
    MELVORA_VARIANT_LIST_HERE(MELVORA_FFT_VARIANTS_BIT_REVERSED_IN_PLACE) ||                                           \
    MELVORA_VARIANT_LIST_HERE(MELVORA_FFT_VARIANTS_COLUMNS) ||                                                         \
    MELVORA_VARIANT_LIST_HERE(MELVORA_FFT_VARIANTS_LAST_PASS) ||                                                       \
    MELVORA_VARIANT_LIST_HERE(MELVORA_FFT_VARIANTS_BIT_REVERSED_INPUT)
#include "dsp/primitives/variants/fft/ComplexPasses.h"
#endif
#if MELVORA_VARIANT_LIST_HERE(MELVORA_FFT_VARIANTS_SPLIT) ||                                                           \
    MELVORA_VARIANT_LIST_HERE(MELVORA_FFT_VARIANTS_BIT_REVERSED_IN_PLACE)
#include "dsp/primitives/variants/fft/SplitFftDrivers.h"
#endif
#if MELVORA_VARIANT_LIST_HERE(MELVORA_FFT_VARIANTS_COLUMNS)
#include "dsp/primitives/variants/fft/ColumnFftDrivers.h"
#endif
#if MELVORA_VARIANT_LIST_HERE(MELVORA_FFT_VARIANTS_LAST_PASS)
#include "dsp/primitives/variants/fft/LastPassDrivers.h"
#endif
#if MELVORA_VARIANT_LIST_HERE(MELVORA_FFT_VARIANTS_BIT_REVERSAL)
#include "dsp/primitives/variants/fft/BitReversalBodies.h"
#endif
#if MELVORA_VARIANT_LIST_HERE(MELVORA_FFT_VARIANTS_BIT_REVERSED_INPUT)
#include "dsp/primitives/variants/fft/BitReversedInputDriver.h"
#endif
#if MELVORA_VARIANT_LIST_HERE(MELVORA_FFT_VARIANTS_SPLIT_BLOCKS)
#include "dsp/primitives/variants/fft/SplitBlockBodies.h"
#endif
} // namespace
} // namespace MELVORA_FFT_VARIANT_NAMESPACE

// Outside the build's anonymous namespace, so that only the kernel has external linkage.
#define MELVORA_FFT_VARIANT_DEFINITION(name, result, parameters, call)                                                 \
    result MELVORA_BUILD_NAME(name, MELVORA_VARIANT_BUILD) parameters                                                  \
    {                                                                                                                  \
        using namespace MELVORA_FFT_VARIANT_NAMESPACE;                                                                 \
        [[maybe_unused]] const BuildExit leaving;                                                                      \
        call;                                                                                                          \
    }
#define MELVORA_FFT_VARIANT_DEFINE(name, result, parameters, call, builds)                                             \
    MELVORA_BUILDS_WHEN(MELVORA_VARIANT_BUILD_IS(builds), MELVORA_FFT_VARIANT_DEFINITION,                              \
                        (name, result, parameters, call))

MELVORA_FFT_VARIANT_KERNELS(MELVORA_FFT_VARIANT_DEFINE)
