/*
 * Keeps three X-macro lists that pair each row of a small-transform table with the function behind
 * it, so that a table's initialiser, its prototypes and its definitions all come from one ordered
 * source. A consumer expands a list with two macros, one for the MEMBER slot and one for the HELD
 * slot. MELVORA_SMALL_ROW fits both slots and yields the comma-separated initialiser,
 * MELVORA_SMALL_DECLARATION yields prototypes, and MELVORA_DEFINE_SMALL_MEMBERS yields bodies only
 * for MEMBER entries. A row's position is its meaning, so inserting, removing or reordering an
 * entry shifts every later row of that table.
 */
#pragma once

// Each build's small-kernel members, one list per build in the order of its table's rows: forward
// half, then inverse half; each half real kernels of 2^k points (k = 0 .. 5), the same scaled,
// complex kernels of 2^c values (AVX c = 0 .. 6, SSE4.1 and SSE3 c = 0 .. 5), the same scaled. An
// entry MEMBER(name, kernel) is a member the build defines, running the kernel of
// RealFftSmallKernels.h; HELD(name) is a row holding a member defined in an earlier row or by
// another build's list. Each list is expanded into its build's table and into its members'
// definitions (MELVORA_DEFINE_SMALL_MEMBERS), and all three into their declarations below.
//
// The SSE4.1 list defines the 1-point copies that every table holds; the SSE3 list holds the
// SSE4.1 members for its real 1-, 2- and 4-point and complex 1- and 2-point rows and defines its
// own kernels above them, compiled from the same body under the same flags as the SSE4.1 ones.

#define MELVORA_SMALL_KERNELS_AVX(MEMBER, HELD)                                                                        \
    HELD(fftSmallReal1)                                                                                                \
    MEMBER(fftSmallReal2_AVX, smallReal2<false>)                                                                       \
    MEMBER(fftSmallRealForward4_AVX, smallRealForward4<false>)                                                         \
    MEMBER(fftSmallRealForward8_AVX, smallRealForward8<false>)                                                         \
    MEMBER(fftSmallRealForward16_AVX, smallRealForward16<false>)                                                       \
    MEMBER(fftSmallRealForward32_AVX, smallRealForward32<false>)                                                       \
    MEMBER(fftSmallRealScaled1_AVX, smallRealForward1<true>)                                                           \
    MEMBER(fftSmallRealScaled2_AVX, smallReal2<true>)                                                                  \
    MEMBER(fftSmallRealForwardScaled4_AVX, smallRealForward4<true>)                                                    \
    MEMBER(fftSmallRealForwardScaled8_AVX, smallRealForward8<true>)                                                    \
    MEMBER(fftSmallRealForwardScaled16_AVX, smallRealForward16<true>)                                                  \
    MEMBER(fftSmallRealForwardScaled32_AVX, smallRealForward32<true>)                                                  \
    HELD(fftSmallComplex1)                                                                                             \
    MEMBER(fftSmallComplex2_AVX, smallComplex2<false>)                                                                 \
    MEMBER(fftSmallComplexForward4_AVX, smallComplex4<-1, false>)                                                      \
    MEMBER(fftSmallComplexForward8_AVX, smallComplex8<-1, false>)                                                      \
    MEMBER(fftSmallComplexForward16_AVX, smallComplexWide<16, -1, false>)                                              \
    MEMBER(fftSmallComplexForward32_AVX, smallComplexWide<32, -1, false>)                                              \
    MEMBER(fftSmallComplexForward64_AVX, smallComplexWide<64, -1, false>)                                              \
    MEMBER(fftSmallComplexScaled1_AVX, smallComplex1<true>)                                                            \
    MEMBER(fftSmallComplexScaled2_AVX, smallComplex2<true>)                                                            \
    MEMBER(fftSmallComplexForwardScaled4_AVX, smallComplex4<-1, true>)                                                 \
    MEMBER(fftSmallComplexForwardScaled8_AVX, smallComplex8<-1, true>)                                                 \
    MEMBER(fftSmallComplexForwardScaled16_AVX, smallComplexWide<16, -1, true>)                                         \
    MEMBER(fftSmallComplexForwardScaled32_AVX, smallComplexWide<32, -1, true>)                                         \
    MEMBER(fftSmallComplexForwardScaled64_AVX, smallComplexWide<64, -1, true>)                                         \
    HELD(fftSmallReal1)                                                                                                \
    HELD(fftSmallReal2_AVX)                                                                                            \
    MEMBER(fftSmallRealInverse4_AVX, smallRealInverse<4, false>)                                                       \
    MEMBER(fftSmallRealInverse8_AVX, smallRealInverse<8, false>)                                                       \
    MEMBER(fftSmallRealInverse16_AVX, smallRealInverse<16, false>)                                                     \
    MEMBER(fftSmallRealInverse32_AVX, smallRealInverse<32, false>)                                                     \
    HELD(fftSmallRealScaled1_AVX)                                                                                      \
    HELD(fftSmallRealScaled2_AVX)                                                                                      \
    MEMBER(fftSmallRealInverseScaled4_AVX, smallRealInverse<4, true>)                                                  \
    MEMBER(fftSmallRealInverseScaled8_AVX, smallRealInverse<8, true>)                                                  \
    MEMBER(fftSmallRealInverseScaled16_AVX, smallRealInverse<16, true>)                                                \
    MEMBER(fftSmallRealInverseScaled32_AVX, smallRealInverse<32, true>)                                                \
    HELD(fftSmallComplex1)                                                                                             \
    HELD(fftSmallComplex2_AVX)                                                                                         \
    MEMBER(fftSmallComplexInverse4_AVX, smallComplex4<1, false>)                                                       \
    MEMBER(fftSmallComplexInverse8_AVX, smallComplex8<1, false>)                                                       \
    MEMBER(fftSmallComplexInverse16_AVX, smallComplexWide<16, 1, false>)                                               \
    MEMBER(fftSmallComplexInverse32_AVX, smallComplexWide<32, 1, false>)                                               \
    MEMBER(fftSmallComplexInverse64_AVX, smallComplexWide<64, 1, false>)                                               \
    HELD(fftSmallComplexScaled1_AVX)                                                                                   \
    HELD(fftSmallComplexScaled2_AVX)                                                                                   \
    MEMBER(fftSmallComplexInverseScaled4_AVX, smallComplex4<1, true>)                                                  \
    MEMBER(fftSmallComplexInverseScaled8_AVX, smallComplex8<1, true>)                                                  \
    MEMBER(fftSmallComplexInverseScaled16_AVX, smallComplexWide<16, 1, true>)                                          \
    MEMBER(fftSmallComplexInverseScaled32_AVX, smallComplexWide<32, 1, true>)                                          \
    MEMBER(fftSmallComplexInverseScaled64_AVX, smallComplexWide<64, 1, true>)

// In this 48-row table the real rows for 2^k points sit at k, the scaled real rows at 6 + k, the
// complex rows for 2^c values at 12 + c and the scaled complex rows at 18 + c, and the inverse
// half repeats this from row 24. For example, the complex inverse 8-value kernel is row 24 + 12 +
// 3 = 39. The AVX table has 52 rows because its complex rows run to c = 6, which puts its scaled
// complex rows at 19 + c and its inverse half at 26. The inverse 1- and 2-point rows hold the
// forward members because smallRealForward1, smallReal2, smallComplex1 and smallComplex2 take no
// direction argument.
#define MELVORA_SMALL_KERNELS_SSE41(MEMBER, HELD)                                                                      \
    MEMBER(fftSmallReal1, smallRealForward1<false>)                                                                    \
    MEMBER(fftSmallReal2_SSE41, smallReal2<false>)                                                                     \
    MEMBER(fftSmallRealForward4_SSE41, smallRealForward4<false>)                                                       \
    MEMBER(fftSmallRealForward8_SSE41, smallRealForward8<false>)                                                       \
    MEMBER(fftSmallRealForward16_SSE41, smallRealForward16<false>)                                                     \
    MEMBER(fftSmallRealForward32_SSE41, smallRealForward32<false>)                                                     \
    MEMBER(fftSmallRealScaled1_SSE41, smallRealForward1<true>)                                                         \
    MEMBER(fftSmallRealScaled2_SSE41, smallReal2<true>)                                                                \
    MEMBER(fftSmallRealForwardScaled4_SSE41, smallRealForward4<true>)                                                  \
    MEMBER(fftSmallRealForwardScaled8_SSE41, smallRealForward8<true>)                                                  \
    MEMBER(fftSmallRealForwardScaled16_SSE41, smallRealForward16<true>)                                                \
    MEMBER(fftSmallRealForwardScaled32_SSE41, smallRealForward32<true>)                                                \
    MEMBER(fftSmallComplex1, smallComplex1<false>)                                                                     \
    MEMBER(fftSmallComplex2_SSE41, smallComplex2<false>)                                                               \
    MEMBER(fftSmallComplexForward4_SSE41, smallComplex4<-1, false>)                                                    \
    MEMBER(fftSmallComplexForward8_SSE41, smallComplex8<-1, false>)                                                    \
    MEMBER(fftSmallComplexForward16_SSE41, smallComplexWide<16, -1, false>)                                            \
    MEMBER(fftSmallComplexForward32_SSE41, smallComplexWide<32, -1, false>)                                            \
    MEMBER(fftSmallComplexScaled1_SSE41, smallComplex1<true>)                                                          \
    MEMBER(fftSmallComplexScaled2_SSE41, smallComplex2<true>)                                                          \
    MEMBER(fftSmallComplexForwardScaled4_SSE41, smallComplex4<-1, true>)                                               \
    MEMBER(fftSmallComplexForwardScaled8_SSE41, smallComplex8<-1, true>)                                               \
    MEMBER(fftSmallComplexForwardScaled16_SSE41, smallComplexWide<16, -1, true>)                                       \
    MEMBER(fftSmallComplexForwardScaled32_SSE41, smallComplexWide<32, -1, true>)                                       \
    HELD(fftSmallReal1)                                                                                                \
    HELD(fftSmallReal2_SSE41)                                                                                          \
    MEMBER(fftSmallRealInverse4_SSE41, smallRealInverse<4, false>)                                                     \
    MEMBER(fftSmallRealInverse8_SSE41, smallRealInverse<8, false>)                                                     \
    MEMBER(fftSmallRealInverse16_SSE41, smallRealInverse<16, false>)                                                   \
    MEMBER(fftSmallRealInverse32_SSE41, smallRealInverse<32, false>)                                                   \
    HELD(fftSmallRealScaled1_SSE41)                                                                                    \
    HELD(fftSmallRealScaled2_SSE41)                                                                                    \
    MEMBER(fftSmallRealInverseScaled4_SSE41, smallRealInverse<4, true>)                                                \
    MEMBER(fftSmallRealInverseScaled8_SSE41, smallRealInverse<8, true>)                                                \
    MEMBER(fftSmallRealInverseScaled16_SSE41, smallRealInverse<16, true>)                                              \
    MEMBER(fftSmallRealInverseScaled32_SSE41, smallRealInverse<32, true>)                                              \
    HELD(fftSmallComplex1)                                                                                             \
    HELD(fftSmallComplex2_SSE41)                                                                                       \
    MEMBER(fftSmallComplexInverse4_SSE41, smallComplex4<1, false>)                                                     \
    MEMBER(fftSmallComplexInverse8_SSE41, smallComplex8<1, false>)                                                     \
    MEMBER(fftSmallComplexInverse16_SSE41, smallComplexWide<16, 1, false>)                                             \
    MEMBER(fftSmallComplexInverse32_SSE41, smallComplexWide<32, 1, false>)                                             \
    HELD(fftSmallComplexScaled1_SSE41)                                                                                 \
    HELD(fftSmallComplexScaled2_SSE41)                                                                                 \
    MEMBER(fftSmallComplexInverseScaled4_SSE41, smallComplex4<1, true>)                                                \
    MEMBER(fftSmallComplexInverseScaled8_SSE41, smallComplex8<1, true>)                                                \
    MEMBER(fftSmallComplexInverseScaled16_SSE41, smallComplexWide<16, 1, true>)                                        \
    MEMBER(fftSmallComplexInverseScaled32_SSE41, smallComplexWide<32, 1, true>)

// Its rows line up one for one with the SSE4.1 table, 48 rows at the same positions, so one index
// reaches the same transform in either table. Of each half's 24 rows it holds 10 and defines 14,
// which makes 28 definitions in all. The complex 4-value kernels are defined here while the real
// 4-point ones are held, so the real and complex families switch to this list's own members at
// different sizes. Its held names are defined only by the SSE4.1 list, so that list's definitions
// have to be present wherever this table is used.
#define MELVORA_SMALL_KERNELS_SSE3(MEMBER, HELD)                                                                       \
    HELD(fftSmallReal1)                                                                                                \
    HELD(fftSmallReal2_SSE41)                                                                                          \
    HELD(fftSmallRealForward4_SSE41)                                                                                   \
    MEMBER(fftSmallRealForward8_SSE3, smallRealForward8<false>)                                                        \
    MEMBER(fftSmallRealForward16_SSE3, smallRealForward16<false>)                                                      \
    MEMBER(fftSmallRealForward32_SSE3, smallRealForward32<false>)                                                      \
    HELD(fftSmallRealScaled1_SSE41)                                                                                    \
    HELD(fftSmallRealScaled2_SSE41)                                                                                    \
    HELD(fftSmallRealForwardScaled4_SSE41)                                                                             \
    MEMBER(fftSmallRealForwardScaled8_SSE3, smallRealForward8<true>)                                                   \
    MEMBER(fftSmallRealForwardScaled16_SSE3, smallRealForward16<true>)                                                 \
    MEMBER(fftSmallRealForwardScaled32_SSE3, smallRealForward32<true>)                                                 \
    HELD(fftSmallComplex1)                                                                                             \
    HELD(fftSmallComplex2_SSE41)                                                                                       \
    MEMBER(fftSmallComplexForward4_SSE3, smallComplex4<-1, false>)                                                     \
    MEMBER(fftSmallComplexForward8_SSE3, smallComplex8<-1, false>)                                                     \
    MEMBER(fftSmallComplexForward16_SSE3, smallComplexWide<16, -1, false>)                                             \
    MEMBER(fftSmallComplexForward32_SSE3, smallComplexWide<32, -1, false>)                                             \
    HELD(fftSmallComplexScaled1_SSE41)                                                                                 \
    HELD(fftSmallComplexScaled2_SSE41)                                                                                 \
    MEMBER(fftSmallComplexForwardScaled4_SSE3, smallComplex4<-1, true>)                                                \
    MEMBER(fftSmallComplexForwardScaled8_SSE3, smallComplex8<-1, true>)                                                \
    MEMBER(fftSmallComplexForwardScaled16_SSE3, smallComplexWide<16, -1, true>)                                        \
    MEMBER(fftSmallComplexForwardScaled32_SSE3, smallComplexWide<32, -1, true>)                                        \
    HELD(fftSmallReal1)                                                                                                \
    HELD(fftSmallReal2_SSE41)                                                                                          \
    HELD(fftSmallRealInverse4_SSE41)                                                                                   \
    MEMBER(fftSmallRealInverse8_SSE3, smallRealInverse<8, false>)                                                      \
    MEMBER(fftSmallRealInverse16_SSE3, smallRealInverse<16, false>)                                                    \
    MEMBER(fftSmallRealInverse32_SSE3, smallRealInverse<32, false>)                                                    \
    HELD(fftSmallRealScaled1_SSE41)                                                                                    \
    HELD(fftSmallRealScaled2_SSE41)                                                                                    \
    HELD(fftSmallRealInverseScaled4_SSE41)                                                                             \
    MEMBER(fftSmallRealInverseScaled8_SSE3, smallRealInverse<8, true>)                                                 \
    MEMBER(fftSmallRealInverseScaled16_SSE3, smallRealInverse<16, true>)                                               \
    MEMBER(fftSmallRealInverseScaled32_SSE3, smallRealInverse<32, true>)                                               \
    HELD(fftSmallComplex1)                                                                                             \
    HELD(fftSmallComplex2_SSE41)                                                                                       \
    MEMBER(fftSmallComplexInverse4_SSE3, smallComplex4<1, false>)                                                      \
    MEMBER(fftSmallComplexInverse8_SSE3, smallComplex8<1, false>)                                                      \
    MEMBER(fftSmallComplexInverse16_SSE3, smallComplexWide<16, 1, false>)                                              \
    MEMBER(fftSmallComplexInverse32_SSE3, smallComplexWide<32, 1, false>)                                              \
    HELD(fftSmallComplexScaled1_SSE41)                                                                                 \
    HELD(fftSmallComplexScaled2_SSE41)                                                                                 \
    MEMBER(fftSmallComplexInverseScaled4_SSE3, smallComplex4<1, true>)                                                 \
    MEMBER(fftSmallComplexInverseScaled8_SSE3, smallComplex8<1, true>)                                                 \
    MEMBER(fftSmallComplexInverseScaled16_SSE3, smallComplexWide<16, 1, true>)                                         \
    MEMBER(fftSmallComplexInverseScaled32_SSE3, smallComplexWide<32, 1, true>)

// A list's rows, for its table's initialiser, and its members' declarations.
#define MELVORA_SMALL_ROW(name, ...) name,
// Every member has this one signature, whichever list defines it, and that is what lets a table
// row name a member from another list. The trailing ellipsis lets the macro sit in either slot. In
// a MEMBER slot it swallows the kernel, which can arrive as several arguments: smallComplex4<-1,
// false> is split by the preprocessor at its comma, and a single named parameter would reject the
// extra argument. Repeating a function declaration is well formed in C++, so a held name may be
// declared this way too.
#define MELVORA_SMALL_DECLARATION(name, ...) void name(const float* src, float* dst, float scale);
// Expands to nothing and takes exactly one argument, so it can only fill the HELD slot. MEMBER
// entries pass a name and at least one kernel argument, and the preprocessor rejects a
// one-parameter macro given two or more.
#define MELVORA_SMALL_NONE(name)

// Defines the members that LIST names, at namespace scope, each a function that runs its kernel
// from the namespace MELVORA_SMALL_BODIES, where the unit has included RealFftSmallKernels.h.
#define MELVORA_SMALL_DEFINITION(name, ...)                                                                            \
    void name(const float* src, float* dst, float scale)                                                               \
    {                                                                                                                  \
        MELVORA_SMALL_BODIES::__VA_ARGS__(src, dst, scale);                                                            \
    }
// Passes MELVORA_SMALL_NONE as HELD, so a held row emits nothing and each function gets its single
// definition from the one list where it is a MEMBER; emitting it again would define the same
// function twice. MELVORA_SMALL_DEFINITION rejoins, through __VA_ARGS__, a kernel that the
// preprocessor split at its commas. For example, MEMBER(fftSmallComplexForward16_AVX,
// smallComplexWide<16, -1, false>) becomes a function of that name whose body calls
// MELVORA_SMALL_BODIES::smallComplexWide<16, -1, false>(src, dst, scale). The call forwards src,
// dst and scale unchanged, including to the kernels instantiated with false.
#define MELVORA_DEFINE_SMALL_MEMBERS(LIST) LIST(MELVORA_SMALL_DEFINITION, MELVORA_SMALL_NONE)
