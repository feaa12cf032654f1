/*
 * Implements the test module's gain effect: a reference-counted effect object whose only job is
 * posting gain packets through a controller, plus the two algorithm procedures the description
 * registers. The host attaches the effect to an instance host, which it wraps in a controller, and
 * SetGain then posts one float to the gain port. ProcessTestGain reads that float from each
 * instance's context and multiplies both channels by it. InitialiseTestGain stamps each added
 * instance's private data.
 */
#include "tests/hosts/aax/module/test-module/TestGainEffect.h"

#include "hosts/aax/acf/CACFUnknown.h"
#include "hosts/aax/acf/HostProcessing.h"
#include "hosts/aax/description/AAX_DescriptionInterfaces.h"
#include "hosts/aax/runtime/AAX_VController.h"

#include <cstring>
#include <memory>

namespace
{

class TestGainEffectObject final : public ITestGainEffect, public CACFUnknown
{
public:
    // These three go to the outer object. Own interfaces are answered only in
    // NonDelegatingQueryInterface.
    AcfResult QueryInterface(const AcfUid& iid, void** out) override { return GetOuter()->QueryInterface(iid, out); }
    std::uint32_t AddRef() override { return GetOuter()->AddRef(); }
    std::uint32_t Release() override { return GetOuter()->Release(); }

    AcfResult NonDelegatingQueryInterface(const AcfUid& iid, void** out) override
    {
        if (out != nullptr && iid == test_gain::iidEffect)
            return AnswerInterface(static_cast<ITestGainEffect*>(this), out);
        return CACFUnknown::NonDelegatingQueryInterface(iid, out);
    }

    AcfResult AttachHost(IACFUnknown* hostUnknown) override
    {
        // Replacing the pointer destroys any earlier controller, so attaching twice keeps only the
        // newest host.
        mController = std::make_unique<AAX_VController>(hostUnknown);
        return AAX_SUCCESS;
    }

    AcfResult DetachHost() override
    {
        mController.reset();
        return AAX_SUCCESS;
    }

    AcfResult SetGain(float gain) override
    {
        // Before AttachHost, or after DetachHost, there is no controller to post through.
        if (mController == nullptr)
            return AAX_ERROR_NOT_INITIALIZED;
        return mController->PostPacket(test_gain::gainPortField, &gain, sizeof gain);
    }

private:
    std::unique_ptr<AAX_IController> mController;
};

} // namespace

IACFUnknown* CreateTestGainEffect()
{
    // Returned through the ITestGainEffect base, the interface the host later asks for by
    // iidEffect.
    return static_cast<ITestGainEffect*>(new TestGainEffectObject);
}

void ProcessTestGain(void* const first[], const void* end)
{
    // Walks instances from first up to, but not including, end. Each entry points to that
    // instance's context, an array of pointers indexed by the test_gain field numbers.
    for (void* const* instance = first; instance != end; ++instance)
    {
        auto* const* context = static_cast<void* const*>(*instance);
        const auto* const* in = static_cast<const float* const*>(context[test_gain::audioInField]);
        auto* const* out = static_cast<float* const*>(context[test_gain::audioOutField]);
        const std::int32_t samples = *static_cast<const std::int32_t*>(context[test_gain::lengthField]);
        float gain = 0.0f;
        // memcpy copies the float out of the port's untyped buffer without reading it through a
        // cast pointer.
        std::memcpy(&gain, context[test_gain::gainPortField], sizeof gain);
        // Exactly two channels, matching the stereo layout declared for both input and output.
        for (int channel = 0; channel < 2; ++channel)
            for (std::int32_t i = 0; i < samples; ++i)
                out[channel][i] = in[channel][i] * gain;
    }
}

AcfResult InitialiseTestGain(const void* contextPointer, std::int32_t action)
{
    auto* const* context = static_cast<void* const*>(contextPointer);
    // Only the instance-added action writes the mark, and every action answers success.
    if (action == acfInstanceAdded)
        std::memcpy(context[test_gain::privateField], &test_gain::instanceMark, sizeof test_gain::instanceMark);
    return AAX_SUCCESS;
}
