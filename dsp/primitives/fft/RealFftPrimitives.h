#pragma once

// Processor-specific real FFTs of N = 2^order single-precision samples, in an AVX, an SSE4.1 and an
// SSE3 build with one interface. Call a build only on a processor that offers its instruction set
// (the SSE3 build uses SSE2 instructions alone, so it also serves SSE2 processors).
//
// Forward output and inverse input: the packed spectrum of N floats, [0] X_0, [1] X_{N/2}, then
// Re/Im of X_k for k = 1 .. N/2-1, X_k = sum_n x_n e^(-2 pi i nk/N). Unscaled, forward then inverse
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

#include <cstdint>

namespace fftStatus
{
inline constexpr int ok = 0;
inline constexpr int nullPointer = -8;
inline constexpr int noWorkBuffer = -9; // the transform's own work buffer could not be allocated
inline constexpr int badOrder = -15;
inline constexpr int badScaling = -16; // scaling mode not 1, 2, 4 or 8
inline constexpr int badRecord = -17; // the record is not a successfully initialised one
} // namespace fftStatus

// Scaling modes of the size query and the initialisation.
namespace fftScaling
{
inline constexpr int forwardByN = 1; // forward result times 1/N
inline constexpr int inverseByN = 2; // inverse result times 1/N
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
    std::int32_t hint; // stored, not used
    std::int32_t workBytes; // work buffer the transforms need; 0: none
    std::int32_t reserved;
    const std::int32_t* bitReverse;
    const float* coreTwiddles;
    const float* postTwiddles;
    const float* preTwiddles;
    const float* levelTwiddles[3]; // the large orders' levels, outermost first; else null
};

inline constexpr std::int32_t validRecordId = 6;

using FftGetSizeEntry = int (*)(int order, int mode, int hint, int* recordBytes, int* initBytes, int* workBytes);
using FftInitEntry = int (*)(RealFftSpec** record, int order, int mode, int hint, void* recordBlock, void* initBuffer);
using FftTransformEntry = int (*)(const float* src, float* dst, const RealFftSpec* record, void* workBuffer);
// The forward transform of src times window, element by element (both N floats), with the bits of
// windowing into a buffer and transforming that; a null window is none. dst may be src, never window.
using FftWindowedEntry = int (*)(const float* src, const float* window, float* dst, const RealFftSpec* record,
                                 void* workBuffer);

// The entries of one build, for the FFT classes and for tests.
struct RealFftBuild
{
    const char* name;
    FftGetSizeEntry getSize;
    FftInitEntry init;
    FftTransformEntry forward;
    FftWindowedEntry forwardWindowed;
    FftTransformEntry inverse;
    int firstOrder; // the orders this build computes
    int lastOrder;
};

extern const RealFftBuild realFftAvx;
extern const RealFftBuild realFftSse41;
extern const RealFftBuild realFftSse3;

int fftRealGetSize_AVX(int order, int mode, int hint, int* recordBytes, int* initBytes, int* workBytes);
int fftRealInit_AVX(RealFftSpec** record, int order, int mode, int hint, void* recordBlock, void* initBuffer);
int fftRealForward_AVX(const float* src, float* dst, const RealFftSpec* record, void* workBuffer);
int fftRealForwardWindowed_AVX(const float* src, const float* window, float* dst, const RealFftSpec* record,
                                void* workBuffer);
int fftRealInverse_AVX(const float* src, float* dst, const RealFftSpec* record, void* workBuffer);

int fftRealGetSize_SSE41(int order, int mode, int hint, int* recordBytes, int* initBytes, int* workBytes);
int fftRealInit_SSE41(RealFftSpec** record, int order, int mode, int hint, void* recordBlock, void* initBuffer);
int fftRealForward_SSE41(const float* src, float* dst, const RealFftSpec* record, void* workBuffer);
int fftRealForwardWindowed_SSE41(const float* src, const float* window, float* dst, const RealFftSpec* record,
                                void* workBuffer);
int fftRealInverse_SSE41(const float* src, float* dst, const RealFftSpec* record, void* workBuffer);

int fftRealGetSize_SSE3(int order, int mode, int hint, int* recordBytes, int* initBytes, int* workBytes);
int fftRealInit_SSE3(RealFftSpec** record, int order, int mode, int hint, void* recordBlock, void* initBuffer);
int fftRealForward_SSE3(const float* src, float* dst, const RealFftSpec* record, void* workBuffer);
int fftRealForwardWindowed_SSE3(const float* src, const float* window, float* dst, const RealFftSpec* record,
                                void* workBuffer);
int fftRealInverse_SSE3(const float* src, float* dst, const RealFftSpec* record, void* workBuffer);
