#pragma once

// The test cases of the variant kernels, written from the kernels' list entries so that a
// kernel's builds are named only there. A harness defines its Build enum (one enumerator per build
// its lists hold, spelt avx, sse41, sse3, l23) and KernelCase<Fn> as KernelCaseOf<Build, Fn>, then
// expands its lists with VARIANT_CASES_OF inside a namespace of its own.

#include "dsp/primitives/variants/VariantBuilds.h"

#include <stdexcept>
#include <vector>

namespace variantHarness
{
// One kernel of one build; Fn is the kernel's pointer type, or a bundle of kernels of that build.
template <class Build, class Fn>
struct KernelCaseOf
{
    const char* name;
    Build build;
    Fn kernel;
};

// The row of `build` among a kernel's rows, or null.
template <class Build, class Fn>
const KernelCaseOf<Build, Fn>* rowOfBuild(const std::vector<KernelCaseOf<Build, Fn>>& cases, Build build)
{
    for (const auto& c : cases)
        if (c.build == build)
            return &c;
    return nullptr;
}

template <class Build, class Fn>
bool hasBuild(const std::vector<KernelCaseOf<Build, Fn>>& cases, Build build)
{
    return rowOfBuild(cases, build) != nullptr;
}

// A kernel's build, for rows that bundle several kernels; a bundle's kernels share the builds of
// the one whose cases make its rows, and a kernel missing from one of them stops the run.
template <class Build, class Fn>
Fn kernelOfBuild(const std::vector<KernelCaseOf<Build, Fn>>& cases, Build build)
{
    if (const auto* row = rowOfBuild(cases, build))
        return row->kernel;
    throw std::logic_error("a bundled kernel lacks a build of its bundle");
}
} // namespace variantHarness

// A list's X: name() is the kernel's rows, one per build its list entry names, the later sets first.
#define VARIANT_CASE_ROW(name, build, listedBuild) {#name, Build::build, &MELVORA_BUILD_NAME(name, listedBuild)},
#define VARIANT_CASE_ROW_IF(name, builds, build, listedBuild)                                                          \
    MELVORA_BUILDS_WHEN(MELVORA_BUILDS_HOLD(builds, listedBuild), VARIANT_CASE_ROW, (name, build, listedBuild))
#define VARIANT_CASES_OF(name, result, parameters, call, builds)                                                       \
    inline std::vector<KernelCase<result(*) parameters>> name()                                                        \
    {                                                                                                                  \
        return {VARIANT_CASE_ROW_IF(name, builds, avx, AVX) VARIANT_CASE_ROW_IF(name, builds, sse41, SSE41)            \
                    VARIANT_CASE_ROW_IF(name, builds, sse3, SSE3) VARIANT_CASE_ROW_IF(name, builds, l23, L23)};        \
    }
