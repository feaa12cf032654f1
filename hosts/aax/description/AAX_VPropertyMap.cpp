/*
 * Builds property-map wrappers in two ways: Create goes through the host factory and Adopt wraps
 * an existing host map. Both query up to three map interfaces, plus a marker that tells newer
 * hosts from older ones. Reads and writes go through mMap1 and the two extra operations through
 * mMap2, while the host receives the newest interface the object has. On hosts without the marker,
 * AddProperty refuses some layout values before they reach the host.
 */
#include "hosts/aax/description/AAX_VPropertyMap.h"

#include "hosts/aax/acf/HostFactory.h"

std::unique_ptr<AAX_VPropertyMap> AAX_VPropertyMap::Create(IACFUnknown* hostUnknown)
{
    // Tolerate turns a null factory into a map whose host interfaces are null, instead of a throw;
    // only a refused query gives null here.
    HostFactory factory(hostUnknown, HostFactory::OnNullFactory::Tolerate);
    if (!factory.Answered())
        return nullptr;
    std::unique_ptr<AAX_VPropertyMap> map(new AAX_VPropertyMap);
    map->mMap1 = factory.Create<IHostPropertyMap1>(aax_host_id::propertyMapClass, aax_host_id::propertyMap1);
    map->mMap2 = AcfRef<IHostPropertyMap2>::Query(map->mMap1.Get(), aax_host_id::propertyMap2);
    map->mMap3 = AcfRef<IHostPropertyMap3>::Query(map->mMap1.Get(), aax_host_id::propertyMap3);
    // The first of these that knows the marker decides.
    map->FindMarker(hostUnknown) || map->FindMarker(factory.Get()) || map->FindMarker(map->mMap2.Get()) ||
        map->FindMarker(map->mMap3.Get()) || map->FindMarker(map->mMap1.Get());
    return map;
}

std::unique_ptr<AAX_VPropertyMap> AAX_VPropertyMap::Adopt(IACFUnknown* hostMap)
{
    std::unique_ptr<AAX_VPropertyMap> map(new AAX_VPropertyMap);
    map->mMap1 = AcfRef<IHostPropertyMap1>::Query(hostMap, aax_host_id::propertyMap1);
    map->mMap2 = AcfRef<IHostPropertyMap2>::Query(hostMap, aax_host_id::propertyMap2);
    map->mMap3 = AcfRef<IHostPropertyMap3>::Query(hostMap, aax_host_id::propertyMap3);
    map->FindMarker(hostMap);
    return map;
}

bool AAX_VPropertyMap::FindMarker(IACFUnknown* object)
{
    // Each call overwrites the marker, so after Create's chain it holds the first object's answer,
    // or null when none answers.
    mNewerHostMarker = AcfRef<IACFUnknown>::Query(object, aax_host_id::descriptionHost);
    return static_cast<bool>(mNewerHostMarker);
}

bool AAX_VPropertyMap::GetProperty(AAX_EProperty id, AAX_CPropertyValue* outValue) const
{
    if (!mMap1)
        return false;
    AcfPropertyValue value = 0;
    // A zero answer from the host means the id is absent; outValue may be null to test presence
    // only.
    if (mMap1->GetProperty(id, &value) == 0)
        return false;
    if (outValue != nullptr)
        *outValue = static_cast<AAX_CPropertyValue>(value);
    return true;
}

bool AAX_VPropertyMap::GetPointerProperty(AAX_EProperty id, const void** outPointer) const
{
    if (!mMap1)
        return false;
    AcfPropertyValue value = 0;
    if (mMap1->GetProperty(id, &value) == 0)
        return false;
    // Pointers share the value store: this is the same lookup as GetProperty, with the stored
    // value read as an address.
    if (outPointer != nullptr)
        *outPointer = reinterpret_cast<const void*>(value);
    return true;
}

bool AAX_VPropertyMap::LayoutRefused(AAX_EProperty id, AAX_CPropertyValue value) const
{
    // Example on a host without the marker: 0x00050000 has an upper half of 5 and passes;
    // 0x000D0000 has 13 and is refused, and so is 0x80000000, whose upper half reads as negative.
    // The two values listed below pass as they are.
    if ((id != aax_property::inputLayout && id != aax_property::outputLayout) || mNewerHostMarker)
        return false;
    const auto bits = static_cast<std::uint32_t>(value);
    if (bits == 0xFFFF0000u || bits == 0xFF9C0000u)
        return false;
    const auto upper = static_cast<std::int16_t>(bits >> 16);
    return upper < 0 || upper > 12;
}

AAX_Result AAX_VPropertyMap::AddProperty(AAX_EProperty id, AAX_CPropertyValue value)
{
    if (LayoutRefused(id, value))
        return AAX_ERROR_PROPERTY_UNDEFINED;
    return mMap1 ? mMap1->AddProperty(id, value) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VPropertyMap::AddPointerProperty(AAX_EProperty id, const char* text)
{
    return AddPointerProperty(id, static_cast<const void*>(text));
}

AAX_Result AAX_VPropertyMap::AddPointerProperty(AAX_EProperty id, const void* pointer)
{
    // The address is stored as the property value, so GetPointerProperty returns it unchanged; no
    // layout check applies.
    return mMap1 ? mMap1->AddProperty(id, reinterpret_cast<AcfPropertyValue>(pointer)) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VPropertyMap::RemoveProperty(AAX_EProperty id)
{
    return mMap1 ? mMap1->RemoveProperty(id) : AAX_ERROR_NULL_OBJECT;
}

AAX_Result AAX_VPropertyMap::Slot7(AcfWord a, AcfWord b, AcfWord c)
{
    return mMap2 ? mMap2->Slot6(a, b, c) : AAX_ERROR_UNIMPLEMENTED;
}

bool AAX_VPropertyMap::Slot8(AcfWord a, AcfWord b, AcfWord c)
{
    return mMap2 ? mMap2->Slot7(a, b, c) != 0 : false;
}

// The newest interface present is what HostObjectOf hands to the host.
IACFUnknown* AAX_VPropertyMap::HostObject() const
{
    if (mMap3)
        return mMap3.Get();
    if (mMap2)
        return mMap2.Get();
    return mMap1.Get();
}
