#pragma once

// The build sets of the variant kernels. A kernel's list entry ends with one of these sets,
// and that is the only place its builds are written: the units, the declarations and the tests'
// cases all keep or skip the entry by asking the set whether it holds a build. A set is a row of
// flags for the AVX, SSE4.1, SSE3 and L23 builds; a build unit names its own build in
// MELVORA_VARIANT_BUILD (one of AVX, SSE41, SSE3, L23) before expanding the lists.
//                                         AVX SSE41 SSE3 L23
#define MELVORA_BUILDS_AVX_SSE41_SSE3_L23 (1, 1, 1, 1)
#define MELVORA_BUILDS_AVX_SSE41_SSE3 (1, 1, 1, 0)
#define MELVORA_BUILDS_SSE41_SSE3_L23 (0, 1, 1, 1)
#define MELVORA_BUILDS_AVX_SSE41 (1, 1, 0, 0)
#define MELVORA_BUILDS_SSE41_SSE3 (0, 1, 1, 0)
#define MELVORA_BUILDS_AVX (1, 0, 0, 0)
#define MELVORA_BUILDS_SSE41 (0, 1, 0, 0)
#define MELVORA_BUILDS_SSE3 (0, 0, 1, 0)

#define MELVORA_BUILD_COLUMN_AVX(avx, sse41, sse3, l23) avx
#define MELVORA_BUILD_COLUMN_SSE41(avx, sse41, sse3, l23) sse41
#define MELVORA_BUILD_COLUMN_SSE3(avx, sse41, sse3, l23) sse3
#define MELVORA_BUILD_COLUMN_L23(avx, sse41, sse3, l23) l23

// 1 when the set holds the build, else 0; usable in #if. The extra level lets a macro such as
// MELVORA_VARIANT_BUILD stand for the build.
#define MELVORA_BUILDS_HOLD(set, build) MELVORA_BUILDS_HOLD_(set, build)
#define MELVORA_BUILDS_HOLD_(set, build) MELVORA_BUILDS_APPLY(MELVORA_BUILD_COLUMN_##build, MELVORA_BUILDS_##set)
#define MELVORA_BUILDS_APPLY(macro, arguments) macro arguments

// MELVORA_BUILDS_WHEN(flag, macro, (arguments)): macro(arguments) when flag is 1, nothing when 0.
#define MELVORA_BUILDS_WHEN(flag, macro, arguments) MELVORA_BUILDS_WHEN_(flag, macro, arguments)
#define MELVORA_BUILDS_WHEN_(flag, macro, arguments) MELVORA_BUILDS_WHEN_##flag(macro, arguments)
#define MELVORA_BUILDS_WHEN_1(macro, arguments) macro arguments
#define MELVORA_BUILDS_WHEN_0(macro, arguments)

// The kernel under one build's name: name_AVX, name_SSE41, name_SSE3 or name_L23.
#define MELVORA_BUILD_NAME(name, build) MELVORA_BUILD_NAME_(name, build)
#define MELVORA_BUILD_NAME_(name, build) name##_##build

#define MELVORA_VARIANT_DECLARATION(name, result, parameters, build) result MELVORA_BUILD_NAME(name, build) parameters;
#define MELVORA_VARIANT_DECLARE_IN(name, result, parameters, builds, build)                                            \
    MELVORA_BUILDS_WHEN(MELVORA_BUILDS_HOLD(builds, build), MELVORA_VARIANT_DECLARATION,                               \
                        (name, result, parameters, build))

// A list's X that declares the entry in every build its set holds.
#define MELVORA_VARIANT_DECLARE(name, result, parameters, call, builds)                                                \
    MELVORA_VARIANT_DECLARE_IN(name, result, parameters, builds, AVX)                                                  \
    MELVORA_VARIANT_DECLARE_IN(name, result, parameters, builds, SSE41)                                                \
    MELVORA_VARIANT_DECLARE_IN(name, result, parameters, builds, SSE3)                                                 \
    MELVORA_VARIANT_DECLARE_IN(name, result, parameters, builds, L23)

// For a build unit, once it has defined MELVORA_VARIANT_BUILD: whether the build is one named, and
// whether a list has an entry in the build (above zero if so); both for #if.
#define MELVORA_VARIANT_BUILD_IS(build) MELVORA_BUILDS_HOLD(build, MELVORA_VARIANT_BUILD)
#define MELVORA_VARIANT_COUNT_HERE(name, result, parameters, call, builds)                                             \
    +MELVORA_BUILDS_HOLD(builds, MELVORA_VARIANT_BUILD)
#define MELVORA_VARIANT_LIST_HERE(list) (0 list(MELVORA_VARIANT_COUNT_HERE))
