#pragma once

// A property map of the host: values (signed 32-bit) and addresses under integer identifiers.
// Made empty through the host's factory (Create) or over a map the host already has (Adopt).
// Without a host map, reads find nothing and writes answer AAX_ERROR_NULL_OBJECT.

#include "hosts/aax/acf/AcfRef.h"
#include "hosts/aax/description/AAX_DescriptionInterfaces.h"

#include <memory>

class AAX_VPropertyMap final : public AAX_IPropertyMap
{
public:
    // Null when the host unknown is null or refuses its factory query; a map without host
    // interfaces when the host answers the query with a null factory.
    static std::unique_ptr<AAX_VPropertyMap> Create(IACFUnknown* hostUnknown);
    // Over a host map object (the caller keeps its own reference).
    static std::unique_ptr<AAX_VPropertyMap> Adopt(IACFUnknown* hostMap);

    bool GetProperty(AAX_EProperty id, AAX_CPropertyValue* outValue) const override;
    bool GetPointerProperty(AAX_EProperty id, const void** outPointer) const override;
    AAX_Result AddProperty(AAX_EProperty id, AAX_CPropertyValue value) override;
    AAX_Result AddPointerProperty(AAX_EProperty id, const char* text) override;
    AAX_Result AddPointerProperty(AAX_EProperty id, const void* pointer) override;
    AAX_Result RemoveProperty(AAX_EProperty id) override;
    AAX_Result Slot7(AcfWord, AcfWord, AcfWord) override;
    bool Slot8(AcfWord, AcfWord, AcfWord) override;
    IACFUnknown* HostObject() const override;

    // The host object of any map (null for null), for handing a map to the host.
    static IACFUnknown* HostObjectOf(const AAX_IPropertyMap* map)
    {
        return map == nullptr ? nullptr : map->HostObject();
    }

private:
    AAX_VPropertyMap() = default;
    bool FindMarker(IACFUnknown* object);
    // Layout codes (51, 52) are checked only for hosts that predate the newer-host marker.
    bool LayoutRefused(AAX_EProperty id, AAX_CPropertyValue value) const;

    AcfRef<IHostPropertyMap1> mMap1;
    AcfRef<IHostPropertyMap2> mMap2;
    AcfRef<IHostPropertyMap3> mMap3;
    AcfRef<IACFUnknown> mNewerHostMarker;
};
