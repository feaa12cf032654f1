/*
 * Checks the creation arguments against the analysis rate and the resampler's downsampling limit
 * before building a CKeyDetect, and deletes instances as that type.
 */
#include "dsp/keydetect/CtKeRoN_If.h"

#include "dsp/keydetect/CKeyDetect.h"
#include "dsp/keydetect/CResampleBase.h"
#include "dsp/vector/platform/Status.h"

namespace
{
constexpr int lowestRate = tvrtKeRoN::CKeyDetect::analysisRate;
// The resampler's history serves downsampling by at most this much.
constexpr double highestRate =
    tvrtKeRoN::CKeyDetect::analysisRate * static_cast<double>(tvrtKeRoN::CResampleBase<float>::maxDownsampling);
constexpr float defaultTuning = 440.0f;
} // namespace

int CtKeRoN_If::CreateInstance(CtKeRoN_If*& instance, int sampleRate, int channels, float tuningHz, bool fastResampler)
{
    // Nulled first, so every refused call leaves the caller without an instance.
    instance = nullptr;
    if (sampleRate < lowestRate)
        return tvrfStatus::sampleRateTooLow;
    if (sampleRate > highestRate || channels < 1)
        return tvrfStatus::invalidArgument;
    // Written as a negation so that a NaN tuning also falls back to 440.
    if (!(tuningHz > 400.0f))
        tuningHz = defaultTuning;
    tvrtKeRoN::CKeyDetect* detector = nullptr;
    const int status = tvrtKeRoN::CKeyDetect::create(detector, sampleRate, channels, tuningHz, fastResampler);
    // The instance takes whatever create left in detector, whatever the status.
    instance = detector;
    return status;
}

int CtKeRoN_If::DestroyInstance(CtKeRoN_If*& instance)
{
    if (instance == nullptr)
        return tvrfStatus::invalidArgument;
    delete static_cast<tvrtKeRoN::CKeyDetect*>(instance);
    instance = nullptr;
    return tvrfStatus::ok;
}
