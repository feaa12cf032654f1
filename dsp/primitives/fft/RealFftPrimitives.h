#pragma once

// Processor-specific real FFTs of N = 2^order single-precision samples, in an AVX, an SSE4.1 and an
// SSE3 build with one interface. Call a build only on a processor that offers its instruction set
// (the SSE3 build uses SSE2 instructions alone, so it also serves SSE2 processors).
//
// Forward output and inverse input, the PackedSpectrum layout of N floats: [0] X_0, [1] X_{N/2},
// then Re/Im of X_k for k = 1 .. N/2-1, X_k = sum_n x_n e^(-2 pi i nk/N). Unscaled, forward then inverse
// returns N times the input. Source and destination may be the same buffer.
//
// Use: fftRealGetSize_* for the three block sizes, fftRealInit_* once into the caller's blocks
// (no alignment needed; the sizes include the slack), then any number of transforms. Once
// initialised, the record is only read: several threads may transform through it at once, provided
// each brings its own destination and work buffer. A transform given its work buffer allocates
// nothing.
//
// Every order from 0 to 29 (RealFftBuild::firstOrder .. lastOrder); the size query and the
// initialisation refuse any other with badOrder.

#include "dsp/primitives/vector/SetEntries.h"

#include <cstdint>

namespace fftStatus
{
inline constexpr int ok = 0;
inline constexpr int nullPointer = -8;
inline constexpr int noWorkBuffer = -9; // the transform's own work buffer could not be allocated
inline constexpr int badOrder = -15;
inline constexpr int badScaling = -16; // scaling mode not 1, 2, 4 or 8
inline constexpr int badRecord = -17;  // the record is not a successfully initialised one
} // namespace fftStatus

// Scaling modes of the size query and the initialisation.
namespace fftScaling
{
inline constexpr int forwardByN = 1;  // forward result times 1/N
inline constexpr int inverseByN = 2;  // inverse result times 1/N
inline constexpr int bothBySqrtN = 4; // both times 1/sqrt(N)
inline constexpr int none = 8;
} // namespace fftScaling

struct RealFftSpec
{
    std::int32_t id; // validRecordId once initialised successfully, else 0
    std::int32_t order;
    std::int32_t scaleForward;
    std::int32_t scaleInverse;
    float scale;
    std::int32_t hint;      // stored, not used
    std::int32_t workBytes; // work buffer the transforms need; 0: none
    std::int32_t reserved;
    const std::int32_t* bitReverse;
    const float* coreTwiddles;
    const float* postTwiddles;
    const float* preTwiddles;
    const float* levelTwiddles[3]; // the large orders' levels, outermost first; else null
};

inline constexpr std::int32_t validRecordId = 6;

// The entries of every build, one X each (see dsp/primitives/vector/SetEntries.h); the calls name
// the bodies, which every build compiles from RealFftEntries.h. windowed: the forward transform of
// src times window, element by element (both N floats), with the bits of windowing into a buffer and
// transforming that; a null window is none. dst may be src, never window.
#define MELVORA_REAL_FFT_ENTRIES(X, ...)                                                                               \
    X(getSize, fftRealGetSize, int, (int order, int mode, int hint, int* recordBytes, int* initBytes, int* workBytes), \
      getSizeEntry(order, mode, hint, recordBytes, initBytes, workBytes), __VA_ARGS__)                                 \
    X(init, fftRealInit, int,                                                                                          \
      (RealFftSpec * *record, int order, int mode, int hint, void* recordBlock, void* initBuffer),                     \
      initEntry(record, order, mode, hint, recordBlock, initBuffer), __VA_ARGS__)                                      \
    X(forward, fftRealForward, int, (const float* src, float* dst, const RealFftSpec* record, void* workBuffer),       \
      forwardEntry(src, nullptr, dst, record, workBuffer), __VA_ARGS__)                                                \
    X(forwardWindowed, fftRealForwardWindowed, int,                                                                    \
      (const float* src, const float* window, float* dst, const RealFftSpec* record, void* workBuffer),                \
      forwardEntry(src, window, dst, record, workBuffer), __VA_ARGS__)                                                 \
    X(inverse, fftRealInverse, int, (const float* src, float* dst, const RealFftSpec* record, void* workBuffer),       \
      inverseEntry(src, dst, record, workBuffer), __VA_ARGS__)

// The entries of one build, for the FFT classes and for tests.
struct RealFftBuild
{
    const char* name;
    MELVORA_REAL_FFT_ENTRIES(MELVORA_ENTRY_FIELD)
    int firstOrder; // the orders this build computes
    int lastOrder;
};

using FftTransformEntry = decltype(RealFftBuild::forward);

// A build's entries (fftRealInit_AVX ...) and its table, declared.
#define MELVORA_DECLARE_REAL_FFT(suffix, build)                                                                        \
    MELVORA_REAL_FFT_ENTRIES(MELVORA_ENTRY_DECLARATION, suffix)                                                        \
    extern const RealFftBuild build;

// The same, defined in the build's translation unit after the namespace whose anonymous namespace
// holds the bodies and the build's BuildSettings.
#define MELVORA_DEFINE_REAL_FFT(suffix, setNamespace, build, setName)                                                  \
    MELVORA_REAL_FFT_ENTRIES(MELVORA_ENTRY_DEFINITION, suffix, setNamespace)                                           \
    const RealFftBuild build = {.name = setName,                                                                       \
                                MELVORA_REAL_FFT_ENTRIES(MELVORA_ENTRY_ROW, suffix).firstOrder =                       \
                                    setNamespace::BuildSettings::firstOrder,                                           \
                                .lastOrder = setNamespace::BuildSettings::lastOrder};

MELVORA_DECLARE_REAL_FFT(_AVX, realFftAvx)
MELVORA_DECLARE_REAL_FFT(_SSE41, realFftSse41)
MELVORA_DECLARE_REAL_FFT(_SSE3, realFftSse3)
