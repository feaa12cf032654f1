#include "dsp/vector/FftInterface.h"

#include "dsp/vector/platform/AllocHooks.h"
#include "dsp/vector/platform/PowerOfTwo.h"

#include <functional>

namespace
{
// The largest size whose byte counts (5 n + 4 for the portable trigonometric table) fit in an int.
constexpr int maxFftSize = 1 << 28;
constexpr int lastWindowType = 7;
} // namespace

CtvrfFFT_If::CtvrfFFT_If(int frameSizeIn, int padFactor) noexcept
    : fftSize(frameSizeIn * padFactor),
      frameSize(frameSizeIn)
{
}

// Each class releases its own arrays, the window included, in its own order.
CtvrfFFT_If::~CtvrfFFT_If() = default;

void* CtvrfFFT_If::operator new(std::size_t size)
{
    return tvrfAlloc(static_cast<int>(size), 8);
}

void CtvrfFFT_If::operator delete(void* block) noexcept
{
    tvrfFree(block);
}

int CtvrfFFT_If::log2Ceil(int n) noexcept
{
    return ::log2Ceil(n);
}

bool CtvrfFFT_If::apart(const float* a, const float* b, int n) noexcept
{
    const std::less<const float*> before;
    return !before(a, b + n) || !before(b, a + n);
}

bool CtvrfFFT_If::validCreateArguments(int frameSize, int padFactor, int windowType) noexcept
{
    return padFactor >= 1 && frameSize >= 1 && frameSize % 4 == 0 && nextPowerOfTwo(padFactor) == padFactor &&
           nextPowerOfTwo(frameSize) == frameSize && frameSize <= maxFftSize / padFactor && windowType >= 0 &&
           windowType <= lastWindowType;
}
