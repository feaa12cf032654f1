/*
 * Adapts the host's view interfaces to AAX_IViewContainer. The window queries, resizing and
 * parameter mouse events go to mView1, and Slot8 to Slot10 go to mView2, each calling the host
 * slot two numbers higher.
 */
#include "hosts/aax/runtime/AAX_VViewContainer.h"

#include "hosts/aax/acf/HostIdentifiers.h"

AAX_VViewContainer::AAX_VViewContainer(IACFUnknown* hostUnknown)
    : mView1(AcfRef<IHostView1>::Query(hostUnknown, aax_host_id::view1)),
      mView2(AcfRef<IHostView2>::Query(hostUnknown, aax_host_id::view2))
{
}

std::int32_t AAX_VViewContainer::Kind()
{
    return mView1 ? mView1->Kind() : 0;
}

void* AAX_VViewContainer::NativeHandle()
{
    return mView1 ? mView1->NativeHandle() : nullptr;
}

AAX_Result AAX_VViewContainer::SetViewSize(const float* widthHeight)
{
    return mView1 ? mView1->SetViewSize(widthHeight) : AAX_SUCCESS;
}

// From here on, a missing interface reports AAX_ERROR_UNIMPLEMENTED, unlike the three calls above,
// which fall back to a neutral value or to success.
#define MELVORA_FORWARD(interface, call) return interface ? interface->call : AAX_ERROR_UNIMPLEMENTED

AAX_Result AAX_VViewContainer::QueryModifierKeys(std::uint32_t* outModifiers)
{
    MELVORA_FORWARD(mView1, QueryModifierKeys(outModifiers));
}
// parameterId and the modifier bits reach the host exactly as given; nothing here checks or copies
// them.
AAX_Result AAX_VViewContainer::ParameterMouseDown(const char* parameterId, std::uint32_t modifiers)
{
    MELVORA_FORWARD(mView1, ParameterMouseDown(parameterId, modifiers));
}
AAX_Result AAX_VViewContainer::ParameterMouseDrag(const char* parameterId, std::uint32_t modifiers)
{
    MELVORA_FORWARD(mView1, ParameterMouseDrag(parameterId, modifiers));
}
AAX_Result AAX_VViewContainer::ParameterMouseUp(const char* parameterId, std::uint32_t modifiers)
{
    MELVORA_FORWARD(mView1, ParameterMouseUp(parameterId, modifiers));
}
AAX_Result AAX_VViewContainer::Slot8(AcfWord a, AcfWord b, AcfWord c)
{
    MELVORA_FORWARD(mView2, Slot10(a, b, c));
}
AAX_Result AAX_VViewContainer::Slot9(AcfWord a, AcfWord b, AcfWord c)
{
    MELVORA_FORWARD(mView2, Slot11(a, b, c));
}
AAX_Result AAX_VViewContainer::Slot10(AcfWord a, AcfWord b, AcfWord c)
{
    MELVORA_FORWARD(mView2, Slot12(a, b, c));
}

#undef MELVORA_FORWARD
