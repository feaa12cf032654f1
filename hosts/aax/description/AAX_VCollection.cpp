/*
 * Wraps the host's collection object for the effect's description. Construction asks the host's
 * factory for a host collection and keeps the host unknown and a description host built from it.
 * NewDescriptor and NewPropertyMap create wrappers that the collection keeps, and hands them out.
 * The other operations forward to the host collection and answer AAX_ERROR_NULL_OBJECT when there
 * is none.
 */
#include "hosts/aax/description/AAX_VCollection.h"

#include "hosts/aax/acf/HostFactory.h"

#include <memory>

namespace
{
// The factory is asked first, so that a host that answers with a null factory makes construction
// throw before the collection holds anything of the host's.
AcfRef<IHostCollection> createHostCollection(IACFUnknown* hostUnknown)
{
    HostFactory factory(hostUnknown);
    return factory.Create<IHostCollection>(aax_host_id::hostCollectionClass, aax_host_id::hostCollection);
}
} // namespace

AAX_VCollection::AAX_VCollection(IACFUnknown* hostUnknown)
    : mHostCollection(createHostCollection(hostUnknown)),
      mDescriptionHost(hostUnknown)
{
    // Descriptors and property maps created later are each built on this host unknown.
    mHostUnknown = AcfRef<IACFUnknown>::Share(hostUnknown);
}

AAX_VCollection::~AAX_VCollection()
{
    mPropertyMaps.Clear();
    mEffects.Clear();
}

AAX_IEffectDescriptor* AAX_VCollection::NewDescriptor()
{
    // The collection keeps ownership, so the caller must not delete the descriptor it receives.
    return mEffects.Keep(std::make_unique<AAX_VEffectDescriptor>(mHostUnknown.Get()));
}

AAX_Result AAX_VCollection::AddEffect(const char* effectId, AAX_IEffectDescriptor* effect)
{
    // Only descriptors of this binding's own type can be added, because the host needs the
    // wrapper's host object. Any other descriptor, or null, is refused.
    const auto* wrapper = dynamic_cast<AAX_VEffectDescriptor*>(effect);
    if (!mHostCollection || wrapper == nullptr)
        return AAX_ERROR_NULL_OBJECT;
    return mHostCollection->AddEffect(effectId, wrapper->HostObject());
}

AAX_Result AAX_VCollection::SetManufacturerName(const char* name)
{
    return mHostCollection ? mHostCollection->SetManufacturerName(name) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VCollection::AddPackageName(const char* name)
{
    return mHostCollection ? mHostCollection->AddPackageName(name) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VCollection::SetPackageVersion(std::uint32_t version)
{
    return mHostCollection ? mHostCollection->SetPackageVersion(version) : AAX_ERROR_NULL_OBJECT;
}

AAX_IPropertyMap* AAX_VCollection::NewPropertyMap()
{
    return mPropertyMaps.Keep(AAX_VPropertyMap::Create(mHostUnknown.Get()));
}

AAX_Result AAX_VCollection::SetProperties(AAX_IPropertyMap* properties)
{
    // The host receives the map's host object, not the wrapper.
    return mHostCollection ? mHostCollection->SetProperties(AAX_VPropertyMap::HostObjectOf(properties))
                           : AAX_ERROR_NULL_OBJECT;
}

AAX_IDescriptionHost* AAX_VCollection::DescriptionHost()
{
    // The host may not support the description host, so callers must check for null.
    return mDescriptionHost.Supported() ? &mDescriptionHost : nullptr;
}

const AAX_IDescriptionHost* AAX_VCollection::DescriptionHost() const
{
    return mDescriptionHost.Supported() ? &mDescriptionHost : nullptr;
}

IACFUnknown* AAX_VCollection::HostDefinition() const
{
    return mDescriptionHost.Definition();
}
