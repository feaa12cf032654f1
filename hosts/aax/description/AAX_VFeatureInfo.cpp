/*
 * Wraps one host feature object through its feature-info interface, queried once in the
 * constructor; without that interface, SupportLevel answers AAX_ERROR_NULL_OBJECT and
 * AcquireProperties answers null.
 */
#include "hosts/aax/description/AAX_VFeatureInfo.h"

#include "hosts/aax/acf/HostIdentifiers.h"
#include "hosts/aax/description/AAX_VPropertyMap.h"

AAX_VFeatureInfo::AAX_VFeatureInfo(IACFUnknown* hostFeature, const AcfUid& featureId)
    : mFeatureId(featureId),
      mFeatureInfo(AcfRef<IHostFeatureInfo>::Query(hostFeature, aax_host_id::featureInfo))
{
}

AAX_Result AAX_VFeatureInfo::SupportLevel(std::int32_t* outLevel) const
{
    return mFeatureInfo ? mFeatureInfo->SupportLevel(outLevel) : AAX_ERROR_NULL_OBJECT;
}

const AAX_IPropertyMap* AAX_VFeatureInfo::AcquireProperties()
{
    if (!mFeatureInfo)
        return nullptr;
    IACFUnknown* hostMap = nullptr;
    // On a failing or empty answer, any reference the host handed back is released before
    // returning null.
    if (mFeatureInfo->AcquireProperties(&hostMap) != 0 || hostMap == nullptr)
    {
        acfRelease(hostMap);
        return nullptr;
    }
    AcfRef<IACFUnknown> answered(hostMap); // the wrapper takes references of its own
    // The caller owns the returned map and must delete it.
    return AAX_VPropertyMap::Adopt(answered.Get()).release();
}
