/*
 * Turns the host's GUI calls into the subclass hooks. AttachHost wraps the host's controller and
 * transport, takes one reference to the effect parameters and then calls BuildView.
 * SetViewContainer with a container calls AttachView and then refreshes every parameter; with null
 * it calls DetachView before dropping the wrapper. DetachHost goes through that null path first,
 * so the view is detached before the host references are released.
 */
#include "hosts/aax/effect/AAX_CEffectGUI.h"

#include "hosts/aax/effect/AAX_IACFEffectParameters.h"
#include "hosts/aax/results/AAX_Results.h"
#include "hosts/aax/runtime/AAX_VController.h"
#include "hosts/aax/runtime/AAX_VTransport.h"
#include "hosts/aax/runtime/AAX_VViewContainer.h"
#include "hosts/aax/text/AAX_CString.h"

AAX_CEffectGUI::AAX_CEffectGUI() = default;

AAX_CEffectGUI::~AAX_CEffectGUI()
{
    // The subclass is gone: its view cannot be detached from here, only the host references dropped.
    releaseHost();
}

void AAX_CEffectGUI::releaseHost() noexcept
{
    mViewContainer.reset();
    acfRelease(mEffectParameters);
    mController.reset();
    mTransport.reset();
}

AcfResult AAX_CEffectGUI::NonDelegatingQueryInterface(const AcfUid& iid, void** out)
{
    // A null out has nothing to write to; otherwise it is cleared first, so an id that nobody
    // answers leaves null behind.
    if (out == nullptr)
        return acfNoInterface;
    *out = nullptr;
    if (iid == aax_effect_id::effectGui)
        return AnswerInterface(static_cast<AAX_IEffectGUI*>(this), out);
    return CACFUnknown::NonDelegatingQueryInterface(iid, out);
}

AcfResult AAX_CEffectGUI::AttachHost(IACFUnknown* hostUnknown)
{
    // A null host changes nothing and keeps any earlier attachment.
    if (hostUnknown == nullptr)
        return AAX_ERROR_NOT_INITIALIZED;
    // A second attach replaces what the first one held instead of leaking it.
    releaseHost();
    mController = std::make_unique<AAX_VController>(hostUnknown);
    mEffectParameters = acfQuery<AAX_IACFEffectParameters>(hostUnknown, aax_effect_id::effectParameters);
    mTransport = std::make_unique<AAX_VTransport>(hostUnknown);
    // Runs only after all three host references are stored, so the view can already reach
    // Controller(), Transport() and EffectParameters().
    BuildView();
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectGUI::DetachHost()
{
    if (mViewContainer != nullptr)
        SetViewContainer(nullptr);
    acfRelease(mEffectParameters);
    mController.reset();
    mTransport.reset();
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectGUI::SetViewContainer(IACFUnknown* viewContainer)
{
    if (viewContainer == nullptr)
    {
        // DetachView runs while the wrapper still exists, so the subclass can still reach
        // ViewContainer() and its handle.
        DetachView();
        mViewContainer.reset();
        return AAX_SUCCESS;
    }
    mViewContainer = std::make_unique<AAX_VViewContainer>(viewContainer);
    AttachView();
    RefreshAllParameters();
    return AAX_SUCCESS;
}

AcfResult AAX_CEffectGUI::UnnamedQuery11(AcfWord, AcfWord)
{
    return AAX_ERROR_NULL_OBJECT;
}

void AAX_CEffectGUI::RefreshAllParameters()
{
    // Before AttachHost or after DetachHost there is nothing to ask. An index whose identifier
    // lookup fails is skipped.
    if (mEffectParameters == nullptr)
        return;
    std::int32_t count = 0;
    if (mEffectParameters->CountParameters(&count) != AAX_SUCCESS)
        return;
    for (std::int32_t i = 0; i < count; ++i)
    {
        AAX_CString identifier;
        if (mEffectParameters->IdentifierAtIndex(i, &identifier) == AAX_SUCCESS)
            ParameterRefreshed(identifier.Get());
    }
}

void* AAX_CEffectGUI::ViewContainerHandle() const
{
    // These give null and 0 while no container is set.
    return mViewContainer != nullptr ? mViewContainer->NativeHandle() : nullptr;
}

std::int32_t AAX_CEffectGUI::ViewContainerKind() const
{
    return mViewContainer != nullptr ? mViewContainer->Kind() : 0;
}
