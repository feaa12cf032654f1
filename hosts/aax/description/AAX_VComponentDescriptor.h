#pragma once

// One algorithm component of an effect as the host records it: its fields and its process
// procedures. When the host lacks the newest component interface, the procedures named in a
// property map are registered one by one (ManuallyAddProcessProcs).

#include "hosts/aax/acf/AcfRef.h"
#include "hosts/aax/description/AAX_DescriptionInterfaces.h"
#include "hosts/aax/description/AAX_VPropertyMap.h"
#include "hosts/aax/description/OwnedWrappers.h"

class AAX_VComponentDescriptor final : public AAX_IComponentDescriptor
{
public:
    // Throws acfNullFactory when the host answers its factory query with a null factory.
    explicit AAX_VComponentDescriptor(IACFUnknown* hostUnknown);
    ~AAX_VComponentDescriptor() override;

    AAX_Result Slot1() override;
    AAX_Result AddAudioIn(AcfWord field) override;
    AAX_Result AddAudioOut(AcfWord field) override;
    AAX_Result AddAudioBufferLength(AcfWord field) override;
    AAX_Result Slot5(AcfWord) override;
    AAX_Result Slot6(AcfWord) override;
    AAX_Result Slot7(AcfWord) override;
    AAX_Result Slot8(AcfWord, AcfWord, AcfWord) override;
    AAX_Result AddDataInPort(AcfWord field, AcfWord packetSize, AcfWord options) override;
    AAX_Result Slot10(AcfWord, AcfWord, AcfWord) override;
    AAX_Result Slot11(AcfWord, AcfWord) override;
    AAX_Result Slot12(AcfWord, AcfWord) override;
    AAX_Result Slot13(AcfWord, AcfWord, AcfWord) override;
    AAX_Result Slot14(AcfWord, AcfWord, AcfWord, AcfWord) override;
    AAX_Result Slot15(AcfWord, AcfWord) override;
    AAX_IPropertyMap* NewPropertyMap() override;
    AAX_IPropertyMap* DuplicatePropertyMap(AAX_IPropertyMap* source) override;
    AAX_Result AddNativeProcessProc(AcfProcedure process, AAX_IPropertyMap* properties, AcfProcedure initialisation,
                                    AcfProcedure background, std::uint32_t* outProcedureId) override;
    AAX_Result AddTIProcessProc(const char* libraryFile, const char* processName, AAX_IPropertyMap* properties,
                                const char* initialisationName, const char* backgroundName,
                                std::uint32_t* outProcedureId) override;
    AAX_Result AddProcessProcs(AAX_IPropertyMap* properties, std::uint32_t* outProcedureIds,
                               std::int32_t capacity) override;

    AAX_Result ManuallyAddProcessProcs(AAX_IPropertyMap& properties, std::uint32_t* outProcedureIds,
                                       std::int32_t capacity);

    IACFUnknown* HostObject() const { return mDescriptor1.Get(); }

private:
    AcfRef<IACFUnknown> mHostUnknown;
    AcfRef<IHostComponentDescriptor1> mDescriptor1;
    AcfRef<IHostComponentDescriptor2> mDescriptor2;
    AcfRef<IHostComponentDescriptor3> mDescriptor3;
    OwnedWrappers<AAX_VPropertyMap> mPropertyMaps;
};
