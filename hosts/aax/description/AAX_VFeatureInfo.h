#pragma once

// What the host says about one of its features: a support level and a map of properties.

#include "hosts/aax/acf/AcfRef.h"
#include "hosts/aax/description/AAX_DescriptionInterfaces.h"

class AAX_VFeatureInfo final : public AAX_IFeatureInfo
{
public:
    AAX_VFeatureInfo(IACFUnknown* hostFeature, const AcfUid& featureId);

    AAX_Result SupportLevel(std::int32_t* outLevel) const override;
    const AAX_IPropertyMap* AcquireProperties() override;
    const AcfUid& FeatureID() const override { return mFeatureId; }

private:
    AcfUid mFeatureId;
    AcfRef<IHostFeatureInfo> mFeatureInfo;
};
