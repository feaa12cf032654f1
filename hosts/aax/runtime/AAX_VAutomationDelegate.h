#pragma once

// The host's automation of one instance's parameters: registration, touch, value requests and
// reports, by parameter identifier. Holds nothing but its host reference.

#include "hosts/aax/acf/AcfRef.h"
#include "hosts/aax/runtime/AAX_RuntimeInterfaces.h"

class AAX_VAutomationDelegate final : public AAX_IAutomationDelegate
{
public:
    explicit AAX_VAutomationDelegate(IACFUnknown* hostUnknown);

    AAX_Result RegisterParameter(const char* parameterId) override;
    AAX_Result UnregisterParameter(const char* parameterId) override;
    AAX_Result RequestValueChange(const char* parameterId, double normalised) override;
    AAX_Result ReportCurrentValue(const char* parameterId, double normalised) override;
    AAX_Result BeginTouch(const char* parameterId) override;
    AAX_Result EndTouch(const char* parameterId) override;
    AAX_Result Slot7(AcfWord, AcfWord) override;

private:
    AcfRef<IHostAutomation> mAutomation;
};
