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

// Gives one row per build in minEveryKernel_F32's case list; each row also carries that build's
// complex product and the F64 and I16 max and min kernels.
std::vector<KernelCase<WideBuildKernels>> wideRows()
{
    // Only the case list passed here decides which builds become rows. Every other member is
    // looked up by VARIANT_IN in the same build, so those kernels need entries for each of these
    // builds.
    return vectorVariantHarness::bundleCases<WideBuildKernels>(
        "kernels", VARIANT_CASES(minEveryKernel_F32),
        [](Build build)
        {
            // Aggregate initialisation is positional and follows the order of WideBuildKernels'
            // fields. maxF64 and minF64 share one signature, as do maxI16 and minI16, so swapping
            // either pair would still compile but test the wrong kernel.
            return WideBuildKernels{VARIANT_IN(minEveryKernel_F32, build), VARIANT_IN(complexMulKernel_CF32, build),
                                    VARIANT_IN(maxKernel_F64, build),      VARIANT_IN(minKernel_F64, build),
                                    VARIANT_IN(maxKernel_I16, build),      VARIANT_IN(minKernel_I16, build)};
        });
}

std::vector<KernelCase<SseBuildKernels>> sseRows()
{
    // Here the row set follows absKernel_F64's builds, and the other twelve kernels come from the
    // same build.
    return vectorVariantHarness::bundleCases<SseBuildKernels>("kernels", VARIANT_CASES(absKernel_F64),
                                                              [](Build build)
                                                              {
                                                                  // The order must match SseBuildKernels. The index
                                                                  // pair, the block pair and the two clip kernels'
                                                                  // signatures differ only by name or not at all, so a
                                                                  // misplaced entry still compiles.
                                                                  return SseBuildKernels{
                                                                      VARIANT_IN(absKernel_F64, build),
                                                                      VARIANT_IN(absKernel_I16, build),
                                                                      VARIANT_IN(absKernel_I32, build),
                                                                      VARIANT_IN(thresholdKernel_F32, build),
                                                                      VARIANT_IN(thresholdKernel_F32_InPlace, build),
                                                                      VARIANT_IN(minIndexKernel_F64, build),
                                                                      VARIANT_IN(maxIndexKernel_F64, build),
                                                                      VARIANT_IN(blockMinKernel_I16, build),
                                                                      VARIANT_IN(blockMaxKernel_I16, build),
                                                                      VARIANT_IN(findFirstKernel_I16, build),
                                                                      VARIANT_IN(stdDevKernel_F64, build),
                                                                      VARIANT_IN(stdDevKernel_I16toI32_Scaled, build),
                                                                      VARIANT_IN(tableLookupKernel_U8, build)};
                                                              });
}

// caseName names each instance, so each build shows as its own test under the Builds prefix.
INSTANTIATE_TEST_SUITE_P(Builds, FillExtremeWideBuilds, testing::ValuesIn(wideRows()),
                         vectorVariantHarness::caseName<WideBuildKernels>);
INSTANTIATE_TEST_SUITE_P(Builds, FillExtremeSseBuilds, testing::ValuesIn(sseRows()),
                         vectorVariantHarness::caseName<SseBuildKernels>);
} // namespace fill_extreme_builds_test
