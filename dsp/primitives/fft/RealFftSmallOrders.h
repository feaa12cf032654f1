// The entry points' paths for the orders below the direct core, written once for every build.
// Included after RealFftSpectrum.h; besides BuildSettings (BuildSettings::complexLimit, the largest order that
// runs a complex kernel) it uses the build's table fftSmallKernels, made from its list (RealFftSmallMembers.h).
//
// Orders 0 to 4 run one real kernel; the orders up to BuildSettings::complexLimit view the N samples as N/2
// complex values, run the complex kernel of N/2 points and the real spectrum processing around it.

constexpr int complexOrders = BuildSettings::complexLimit; // complex kernels of 2^0 .. 2^(complexLimit - 1) points
constexpr int lastRealKernelOrder = 4;
constexpr std::size_t smallHalf = fftSmallKernels.size() / 2;
static_assert(smallHalf == 12 + 2 * complexOrders, "a half: 6 real rows, 6 scaled, the complex rows, as many scaled");

bool isSmallOrder(int order)
{
    return order <= BuildSettings::complexLimit;
}

// The spectrum tables behind the record; orders up to 4 have none. 2^order <= 1024: the constant
// sine table serves.
void initSmallOrder(RealFftSpec* record)
{
    record->workBytes = 0;
    if (record->order <= lastRealKernelOrder)
        return;
    const SineTable sine{fftSineTable1024(), 10};
    auto* postTwiddles = fftAlignUp(reinterpret_cast<float*>(record + 1));
    float* preTwiddles = fftBuildPostTwiddles(record->order, sine, postTwiddles);
    fftBuildPreTwiddles(record->order, sine, preTwiddles);
    record->postTwiddles = postTwiddles;
    record->preTwiddles = preTwiddles;
}

std::size_t complexRow(int order, bool scaled)
{
    return static_cast<std::size_t>(order + 11 + (scaled ? complexOrders : 0));
}

void smallForward(const float* src, const float* window, float* dst, const RealFftSpec* record)
{
    const int order = record->order;
    const std::size_t n = std::size_t{1} << order;
    float windowed[std::size_t{1} << BuildSettings::complexLimit];
    if (window != nullptr)
    {
        for (std::size_t i = 0; i < n; ++i)
            windowed[i] = src[i] * window[i];
        src = windowed;
    }
    const bool scaled = record->scaleForward != 0;
    if (order <= lastRealKernelOrder)
    {
        fftSmallKernels[static_cast<std::size_t>(order + (scaled ? 6 : 0))](src, dst, record->scale);
        return;
    }
    fftSmallKernels[complexRow(order, scaled)](src, dst, record->scale);
    const float re = dst[0];
    const float im = dst[1];
    dst[0] = re + im;
    dst[1] = re - im;
    fftRealPostForward(dst, n / 2, record->postTwiddles);
}

void smallInverse(const float* src, float* dst, const RealFftSpec* record)
{
    const int order = record->order;
    const bool scaled = record->scaleInverse != 0;
    if (order <= lastRealKernelOrder)
    {
        fftSmallKernels[smallHalf + static_cast<std::size_t>(order + (scaled ? 6 : 0))](src, dst, record->scale);
        return;
    }
    const float dc = src[0];
    const float nyquist = src[1];
    fftRealPreInverse(src, dst, (std::size_t{1} << order) / 2, record->preTwiddles);
    dst[0] = dc + nyquist;
    dst[1] = dc - nyquist;
    fftSmallKernels[smallHalf + complexRow(order, scaled)](dst, dst, record->scale);
}
