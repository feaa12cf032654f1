#include "hosts/aax/description/AAX_VDescriptionHost.h"

#include "hosts/aax/acf/HostIdentifiers.h"
#include "hosts/aax/description/AAX_VFeatureInfo.h"

AAX_VDescriptionHost::AAX_VDescriptionHost(IACFUnknown* hostUnknown)
    : mDescriptionHost(AcfRef<IHostDescriptionHost>::Query(hostUnknown, aax_host_id::descriptionHost)),
      mDefinition(AcfRef<IHostDefinition>::Query(hostUnknown, aax_host_id::definition))
{
}

const AAX_IFeatureInfo* AAX_VDescriptionHost::AcquireFeatureProperties(const AcfUid& featureId) const
{
    if (!mDescriptionHost)
        return nullptr;
    IACFUnknown* feature = nullptr;
    if (mDescriptionHost->AcquireFeatureProperties(featureId, &feature) != 0 || feature == nullptr)
    {
        acfRelease(feature);
        return nullptr;
    }
    // The feature info queries its own reference; the host's answer is dropped here so that
    // nothing of it stays behind.
    AcfRef<IACFUnknown> answered(feature);
    return new AAX_VFeatureInfo(answered.Get(), featureId);
}
