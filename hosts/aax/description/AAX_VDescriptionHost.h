#pragma once

// The host's answers to questions about its features, asked while describing the effect.

#include "hosts/aax/acf/AcfRef.h"
#include "hosts/aax/description/AAX_DescriptionInterfaces.h"

class AAX_VDescriptionHost final : public AAX_IDescriptionHost
{
public:
    explicit AAX_VDescriptionHost(IACFUnknown* hostUnknown);

    const AAX_IFeatureInfo* AcquireFeatureProperties(const AcfUid& featureId) const override;

    bool Supported() const noexcept { return static_cast<bool>(mDescriptionHost); }
    IACFUnknown* Definition() const noexcept { return mDefinition.Get(); }

private:
    AcfRef<IHostDescriptionHost> mDescriptionHost;
    AcfRef<IHostDefinition> mDefinition;
};
