#pragma once

// One effect as the host records it: names, category, creator functions, meters, components and
// properties. It owns the component descriptors and property maps made through it.

#include "hosts/aax/acf/AcfRef.h"
#include "hosts/aax/description/AAX_DescriptionInterfaces.h"
#include "hosts/aax/description/AAX_VComponentDescriptor.h"
#include "hosts/aax/description/AAX_VPropertyMap.h"
#include "hosts/aax/description/OwnedWrappers.h"

class AAX_VEffectDescriptor final : public AAX_IEffectDescriptor
{
public:
    // Throws acfNullFactory when the host answers its factory query with a null factory.
    explicit AAX_VEffectDescriptor(IACFUnknown* hostUnknown);
    ~AAX_VEffectDescriptor() override;

    AAX_IComponentDescriptor* NewComponentDescriptor() override;
    AAX_Result AddComponent(AAX_IComponentDescriptor* component) override;
    AAX_Result AddName(const char* name) override;
    AAX_Result AddCategory(std::uint32_t categoryBits) override;
    AAX_Result Slot5(AcfWord, AcfWord) override;
    AAX_Result AddCreator(AcfCreatorFunction creator, std::int32_t kind) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_Result SetProperties(AAX_IPropertyMap* properties) override;
    AAX_Result Slot9(AcfWord, AcfWord) override;
    AAX_Result AddMeterDescription(std::uint32_t meterId, const char* name, AAX_IPropertyMap* properties) override;
    AAX_Result Slot11(AcfWord, AcfWord, AcfWord, AcfWord) override;

    IACFUnknown* HostObject() const { return mDescriptor1.Get(); }

private:
    AcfRef<IACFUnknown> mHostUnknown;
    AcfRef<IHostEffectDescriptor1> mDescriptor1;
    AcfRef<IHostEffectDescriptor2> mDescriptor2;
    OwnedWrappers<AAX_VComponentDescriptor> mComponents;
    OwnedWrappers<AAX_VPropertyMap> mPropertyMaps;
};
