#pragma once

// The collection that the effect's description fills during one registration: effects, package
// names, manufacturer, version. Destroying it deletes every descriptor and property map made
// through it and then drops its host references; the host keeps its own.

#include "hosts/aax/acf/AcfRef.h"
#include "hosts/aax/description/AAX_DescriptionInterfaces.h"
#include "hosts/aax/description/AAX_VDescriptionHost.h"
#include "hosts/aax/description/AAX_VEffectDescriptor.h"
#include "hosts/aax/description/AAX_VPropertyMap.h"
#include "hosts/aax/description/OwnedWrappers.h"

class AAX_VCollection final : public AAX_ICollection
{
public:
    // Throws acfNullFactory when the host answers its factory query with a null factory.
    explicit AAX_VCollection(IACFUnknown* hostUnknown);
    ~AAX_VCollection() override;

    AAX_IEffectDescriptor* NewDescriptor() override;
    AAX_Result AddEffect(const char* effectId, AAX_IEffectDescriptor* effect) override;
    AAX_Result SetManufacturerName(const char* name) override;
    AAX_Result AddPackageName(const char* name) override;
    AAX_Result SetPackageVersion(std::uint32_t version) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result SetProperties(AAX_IPropertyMap* properties) override;
    AAX_IDescriptionHost* DescriptionHost() override;
    const AAX_IDescriptionHost* DescriptionHost() const override;
    IACFUnknown* HostDefinition() const override;

    // The host's collection object, of which registration asks the plug-in definition.
    IACFUnknown* HostCollection() const { return mHostCollection.Get(); }

private:
    AcfRef<IACFUnknown> mHostUnknown;
    AcfRef<IHostCollection> mHostCollection;
    AAX_VDescriptionHost mDescriptionHost;
    OwnedWrappers<AAX_VEffectDescriptor> mEffects;
    OwnedWrappers<AAX_VPropertyMap> mPropertyMaps;
};
