/*
 * InitHook fills the registry with each of the three names at 0.5 and the master bypass at 0.0,
 * then ties the bypass value to packet field 3 through the dispatcher's value packer. Tests read
 * values back by identifier and can reach the dispatcher directly.
 */
#pragma once

// An effect-parameters object with three float parameters (Gain, Mix, Tone) and a master bypass, as
// a framework's wrapper would build it: created by its creator, reached through its interface.

#include "hosts/aax/effect/AAX_CEffectParameters.h"
#include "hosts/aax/effect/AAX_CLinearTaperDelegate.h"
#include "hosts/aax/effect/AAX_CNumberDisplayDelegate.h"
#include "hosts/aax/effect/AAX_CParameter.h"
#include "tests/hosts/aax/effect/HeldObject.h"

#include <array>

namespace melvora::test
{
class TestEffect final : public AAX_CEffectParameters
{
public:
    static constexpr std::array<const char*, 3> names{"Gain", "Mix", "Tone"};
    static constexpr std::int32_t bypassField = 3;

    AcfResult InitHook() override
    {
        for (const char* name : names)
            add(name, 0.5f);
        add(masterBypassIdentifier, 0.0f);
        return mPacketDispatcher.AddParameterPacket(
            masterBypassIdentifier, bypassField,
            AAX_CPacketHandler<AAX_CPacketDispatcher>(&mPacketDispatcher, &AAX_CPacketDispatcher::PackParameterValue));
    }

    AAX_CPacketDispatcher& dispatcher() noexcept { return mPacketDispatcher; }

    float value(const char* identifier) const
    {
        // -1 lies outside the 0 to 1 taper every parameter here uses, so an unregistered
        // identifier cannot pass as a real value.
        float real = -1.0f;
        if (auto* parameter = mParameterRegistry.FindParameter(identifier))
            parameter->ValueAsFloat(&real);
        return real;
    }

private:
    void add(const char* identifier, float defaultValue)
    {
        auto parameter = std::make_unique<AAX_CParameter<float>>(identifier, AAX_CString(identifier), defaultValue,
                                                                 AAX_CLinearTaperDelegate<float, 0>(0.0f, 1.0f),
                                                                 AAX_CNumberDisplayDelegate<float, 3, 0>(), true);
        // Only when the registry accepts the parameter is the pointer released to it; otherwise
        // the unique_ptr deletes it on return.
        if (mParameterRegistry.RegisterParameter(parameter.get()))
            parameter.release();
    }
};

using HeldEffect = HeldObject<TestEffect, AAX_IACFEffectParameters, aax_effect_id::effectParameters>;
} // namespace melvora::test
