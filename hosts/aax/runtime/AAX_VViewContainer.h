#pragma once

// The host's window for the editor, from the moment the host hands it over until it takes it
// back. A missing view counts as no window (kind 0, null handle) and resizing as accepted. Called
// on the message thread.

#include "hosts/aax/acf/AcfRef.h"
#include "hosts/aax/runtime/AAX_RuntimeInterfaces.h"

class AAX_VViewContainer final : public AAX_IViewContainer
{
public:
    explicit AAX_VViewContainer(IACFUnknown* hostUnknown);

    std::int32_t Kind() override;
    void* NativeHandle() override;
    AAX_Result QueryModifierKeys(std::uint32_t* outModifiers) override;
    AAX_Result SetViewSize(const float* widthHeight) override;
    AAX_Result ParameterMouseDown(const char* parameterId, std::uint32_t modifiers) override;
    AAX_Result ParameterMouseDrag(const char* parameterId, std::uint32_t modifiers) override;
    AAX_Result ParameterMouseUp(const char* parameterId, std::uint32_t modifiers) override;
    AAX_Result Slot8(AcfWord, AcfWord, AcfWord) override;
    AAX_Result Slot9(AcfWord, AcfWord, AcfWord) override;
    AAX_Result Slot10(AcfWord, AcfWord, AcfWord) override;

private:
    // Released when the wrapper goes, as every other wrapper's references are.
    AcfRef<IHostView1> mView1;
    AcfRef<IHostView2> mView2;
};
