#pragma once

// The GUI half of one effect instance: answers the host's effect-GUI interface, holds wrappers of the
// host's controller, transport and view container and a reference to the effect's parameters, and
// turns the host's calls into three hooks: build the view (once attached), attach it to a new view
// container (then every parameter is refreshed once), detach it (before the container goes).
// Threads: the host's GUI thread only.

#include "hosts/aax/acf/CACFUnknown.h"
#include "hosts/aax/effect/AAX_IACFEffectGUI.h"

#include <memory>

struct AAX_IACFEffectParameters;
class AAX_VController;
class AAX_VTransport;
class AAX_VViewContainer;

class AAX_CEffectGUI : public AAX_IEffectGUI, public CACFUnknown
{
public:
    AAX_CEffectGUI();
    ~AAX_CEffectGUI() override;

    AcfResult QueryInterface(const AcfUid& iid, void** out) override { return GetOuter()->QueryInterface(iid, out); }
    std::uint32_t AddRef() override { return GetOuter()->AddRef(); }
    std::uint32_t Release() override { return GetOuter()->Release(); }
    AcfResult NonDelegatingQueryInterface(const AcfUid& iid, void** out) override;

    AcfResult AttachHost(IACFUnknown* hostUnknown) override;
    AcfResult DetachHost() override;
    AcfResult UnnamedNotice5(AcfWord, AcfWord, AcfWord) override { return 0; }
    AcfResult SetViewContainer(IACFUnknown* viewContainer) override;
    AcfResult ViewSize(float*) const override { return 0; }
    AcfResult UnnamedNotice8(AcfWord) override { return 0; }
    AcfResult UnnamedNotice9() override { return 0; }
    AcfResult ParameterRefreshed(const char*) override { return 0; }
    AcfResult UnnamedQuery11(AcfWord, AcfWord) override;
    AcfResult HighlightControl(const char*, bool, std::int32_t) override { return 0; }

    virtual void BuildView() = 0;
    virtual void AttachView() = 0;
    virtual void DetachView() = 0;
    virtual void RefreshAllParameters();

    AAX_IACFEffectParameters* EffectParameters() const noexcept { return mEffectParameters; }
    void* ViewContainerHandle() const;
    std::int32_t ViewContainerKind() const;
    // The host's window wrapper while one is set, else null.
    AAX_VViewContainer* ViewContainer() const noexcept { return mViewContainer.get(); }
    AAX_VController* Controller() const noexcept { return mController.get(); }
    AAX_VTransport* Transport() const noexcept { return mTransport.get(); }

private:
    void releaseHost() noexcept;

    std::unique_ptr<AAX_VController> mController;
    AAX_IACFEffectParameters* mEffectParameters = nullptr; // one reference held
    std::unique_ptr<AAX_VViewContainer> mViewContainer;
    std::unique_ptr<AAX_VTransport> mTransport;
};
