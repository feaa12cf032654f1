/*
 * Forwards each automation call to the host's automation interface, which is queried once at
 * construction. Every call answers AAX_ERROR_NULL_OBJECT when that query gave nothing.
 */
#include "hosts/aax/runtime/AAX_VAutomationDelegate.h"

#include "hosts/aax/acf/HostIdentifiers.h"

AAX_VAutomationDelegate::AAX_VAutomationDelegate(IACFUnknown* hostUnknown)
    : mAutomation(AcfRef<IHostAutomation>::Query(hostUnknown, aax_host_id::automation))
{
}

// The macro's argument is the whole host call, written after the arrow; it is evaluated only when
// mAutomation holds an interface.
#define MELVORA_FORWARD(call) return mAutomation ? mAutomation->call : AAX_ERROR_NULL_OBJECT

AAX_Result AAX_VAutomationDelegate::RegisterParameter(const char* parameterId)
{
    MELVORA_FORWARD(RegisterParameter(parameterId));
}
AAX_Result AAX_VAutomationDelegate::UnregisterParameter(const char* parameterId)
{
    MELVORA_FORWARD(UnregisterParameter(parameterId));
}
AAX_Result AAX_VAutomationDelegate::RequestValueChange(const char* parameterId, double normalised)
{
    MELVORA_FORWARD(RequestValueChange(parameterId, normalised));
}
AAX_Result AAX_VAutomationDelegate::ReportCurrentValue(const char* parameterId, double normalised)
{
    MELVORA_FORWARD(ReportCurrentValue(parameterId, normalised));
}
AAX_Result AAX_VAutomationDelegate::BeginTouch(const char* parameterId)
{
    MELVORA_FORWARD(BeginTouch(parameterId));
}
AAX_Result AAX_VAutomationDelegate::EndTouch(const char* parameterId)
{
    MELVORA_FORWARD(EndTouch(parameterId));
}
// Wrapper slot 7 goes to host slot 9, with both words unchanged.
AAX_Result AAX_VAutomationDelegate::Slot7(AcfWord a, AcfWord b)
{
    MELVORA_FORWARD(Slot9(a, b));
}

#undef MELVORA_FORWARD
