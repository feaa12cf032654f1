// The builds that the fill, absolute-value, extreme, clipping, complex-product, deviation and
// lookup tests run: each row one build's kernels, skipped where this processor lacks its set.

#include "FillExtremeHarness.h"

#include <gtest/gtest.h>

namespace fill_extreme_builds_test
{
using fillExtremeHarness::SseBuildKernels;
using fillExtremeHarness::WideBuildKernels;
using vectorVariantHarness::Build;
using vectorVariantHarness::KernelCase;

#define FILL_EXTREME_WIDE_ROW(build, suffix)                                                                         \
    KernelCase<WideBuildKernels>                                                                                     \
    {                                                                                                                \
        "kernels", build,                                                                                            \
        {                                                                                                            \
            minEveryKernel_F32##suffix, complexMulKernel_CF32##suffix, maxKernel_F64##suffix, minKernel_F64##suffix, \
                maxKernel_I16##suffix, minKernel_I16##suffix                                                         \
        }                                                                                                            \
    }

#define FILL_EXTREME_SSE_ROW(build, suffix)                                                                   \
    KernelCase<SseBuildKernels>                                                                               \
    {                                                                                                         \
        "kernels", build,                                                                                     \
        {                                                                                                     \
            absKernel_F64##suffix, absKernel_I16##suffix, absKernel_I32##suffix, thresholdKernel_F32##suffix, \
                thresholdKernel_F32_InPlace##suffix, minIndexKernel_F64##suffix, maxIndexKernel_F64##suffix,  \
                blockMinKernel_I16##suffix, blockMaxKernel_I16##suffix, findFirstKernel_I16##suffix,          \
                stdDevKernel_F64##suffix, stdDevKernel_I16toI32_Scaled##suffix, tableLookupKernel_U8##suffix  \
        }                                                                                                     \
    }

INSTANTIATE_TEST_SUITE_P(Builds, FillExtremeWideBuilds,
                         testing::Values(FILL_EXTREME_WIDE_ROW(Build::avx, _AVX), FILL_EXTREME_WIDE_ROW(Build::sse41, _SSE41),
                                         FILL_EXTREME_WIDE_ROW(Build::sse3, _SSE3)),
                         vectorVariantHarness::caseName<WideBuildKernels>);
INSTANTIATE_TEST_SUITE_P(Builds, FillExtremeSseBuilds, testing::Values(FILL_EXTREME_SSE_ROW(Build::sse41, _SSE41), FILL_EXTREME_SSE_ROW(Build::sse3, _SSE3)),
                         vectorVariantHarness::caseName<SseBuildKernels>);
} // namespace fill_extreme_builds_test
