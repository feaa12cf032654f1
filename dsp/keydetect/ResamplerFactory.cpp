/*
 * Builds either resampler through one template. It validates the arguments, constructs the
 * concrete type and hands it out only after its init succeeds.
 */
#include "dsp/keydetect/ResamplerFactory.h"

#include "dsp/keydetect/CResampleFloat.h"
#include "dsp/keydetect/CResampleInt.h"
#include "dsp/vector/Dispatch.h"
#include "dsp/vector/platform/Status.h"

#include <memory>

namespace tvrtKeRoN
{
namespace
{
template <typename Concrete, typename Sample>
int make(CResampleBase<Sample>*& out, int quality, int largestBlock, int channels, int type, int wantedType)
{
    // Checked before out is nulled, so a bad quality leaves out as it was.
    if (quality < 1 || quality > 120)
        return tvrfStatus::invalidArgument;
    tvrfInitDispatch(-1);
    out = nullptr;
    if (type != wantedType || largestBlock < 1 || channels < 1)
        return tvrfStatus::invalidArgument;
    // Owned by unique_ptr until release, so a failing init or a thrown std::bad_alloc frees the
    // object.
    auto resampler = std::make_unique<Concrete>(quality, largestBlock, channels);
    if (resampler->init() != 0)
        return tvrfStatus::memoryExhausted;
    out = resampler.release();
    return tvrfStatus::ok;
}
} // namespace

// The bool parameter is not read.
int createResampler(CResampleBase<float>*& out, int quality, int largestBlock, int channels, int type, bool)
{
    return make<CResampleFloat>(out, quality, largestBlock, channels, type, resampleFloatType);
}

int createResampler(CResampleBase<std::int16_t>*& out, int quality, int largestBlock, int channels, int type, bool)
{
    return make<CResampleInt>(out, quality, largestBlock, channels, type, resampleIntType);
}
} // namespace tvrtKeRoN
