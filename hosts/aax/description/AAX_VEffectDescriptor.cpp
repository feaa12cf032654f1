/*
 * Wraps a host effect descriptor created through the host's factory, with its second interface
 * queried from it. Each method forwards to one of the two, answering AAX_ERROR_NULL_OBJECT when
 * the first is missing and AAX_ERROR_UNIMPLEMENTED when the second is. Components and property
 * maps made here are owned by this wrapper and reach the host as their host objects.
 */
#include "hosts/aax/description/AAX_VEffectDescriptor.h"

#include "hosts/aax/acf/HostFactory.h"

#include <memory>

AAX_VEffectDescriptor::AAX_VEffectDescriptor(IACFUnknown* hostUnknown)
{
    HostFactory factory(hostUnknown); // throws before any reference is taken
    mHostUnknown = AcfRef<IACFUnknown>::Share(hostUnknown);
    mDescriptor1 =
        factory.Create<IHostEffectDescriptor1>(aax_host_id::effectDescriptorClass, aax_host_id::effectDescriptor1);
    mDescriptor2 = AcfRef<IHostEffectDescriptor2>::Query(mDescriptor1.Get(), aax_host_id::effectDescriptor2);
}

// The body runs before the members' own destructors. Every owned map and component, along with the
// maps each component owns, is therefore deleted while mDescriptor1 and mHostUnknown are still
// held.
AAX_VEffectDescriptor::~AAX_VEffectDescriptor()
{
    mPropertyMaps.Clear();
    mComponents.Clear();
}

AAX_IComponentDescriptor* AAX_VEffectDescriptor::NewComponentDescriptor()
{
    // A component constructor that throws does so before anything is kept. make_unique never
    // yields null, so the answer here is non-null.
    return mComponents.Keep(std::make_unique<AAX_VComponentDescriptor>(mHostUnknown.Get()));
}

AAX_Result AAX_VEffectDescriptor::AddComponent(AAX_IComponentDescriptor* component)
{
    if (!mDescriptor1)
        return AAX_ERROR_NULL_OBJECT;
    // A component not of this wrapper type reaches the host as null, and the host's answer is
    // returned unchanged.
    const auto* wrapper = dynamic_cast<AAX_VComponentDescriptor*>(component);
    return mDescriptor1->AddComponent(wrapper == nullptr ? nullptr : wrapper->HostObject());
}

AAX_Result AAX_VEffectDescriptor::AddName(const char* name)
{
    return mDescriptor1 ? mDescriptor1->AddName(name) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VEffectDescriptor::AddCategory(std::uint32_t categoryBits)
{
    return mDescriptor1 ? mDescriptor1->AddCategory(categoryBits) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VEffectDescriptor::Slot5(AcfWord a, AcfWord b)
{
    return mDescriptor1 ? mDescriptor1->Slot6(a, b) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VEffectDescriptor::AddCreator(AcfCreatorFunction creator, std::int32_t kind)
{
    return mDescriptor1 ? mDescriptor1->AddCreator(creator, kind) : AAX_ERROR_NULL_OBJECT;
}

AAX_IPropertyMap* AAX_VEffectDescriptor::NewPropertyMap()
{
    return mPropertyMaps.Keep(AAX_VPropertyMap::Create(mHostUnknown.Get()));
}

AAX_Result AAX_VEffectDescriptor::SetProperties(AAX_IPropertyMap* properties)
{
    return mDescriptor1 ? mDescriptor1->SetProperties(AAX_VPropertyMap::HostObjectOf(properties))
                        : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VEffectDescriptor::Slot9(AcfWord a, AcfWord b)
{
    return mDescriptor1 ? mDescriptor1->Slot9(a, b) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VEffectDescriptor::AddMeterDescription(std::uint32_t meterId, const char* name,
                                                      AAX_IPropertyMap* properties)
{
    return mDescriptor1 ? mDescriptor1->AddMeterDescription(meterId, name, AAX_VPropertyMap::HostObjectOf(properties))
                        : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VEffectDescriptor::Slot11(AcfWord a, AcfWord b, AcfWord c, AcfWord d)
{
    return mDescriptor2 ? mDescriptor2->Slot11(a, b, c, d) : AAX_ERROR_UNIMPLEMENTED;
}
