// The Peer's answers to its three state bindings: which view is shown, which learn-key controls are
// placed, and whether the sample-rate warning covers the window. Each reads the binding's value as
// it is now.

#include "plugin/editor/Peer.h"

#include "plugin/editor/EditorViews.h"
#include "plugin/editor/PeerControlNames.h"
#include "plugin/processor/MelvoraPlugin.h"

namespace
{
namespace SelectedViews = tavrin::melvora::SelectedViews;
namespace Names = tavrin::melvora::PeerControlNames;

void showOrCollapse(tavrin::Layout::Section* section, bool shown)
{
    if (section == nullptr)
        return;
    section->setVisibility(shown ? tavrin::Layout::visible : tavrin::Layout::collapsed);
    section->updateComponentVisibility();
}
} // namespace

void Peer::selectedViewChanged(const tavrin::DataBinding::ValueChangedEvent<int>&)
{
    const auto view = processor->getStateModel().selectedView.getValue();
    if (rootSection == nullptr || !juce::isPositiveAndBelow(view, SelectedViews::count))
        return;

    const auto& layout = tavrin::melvora::editorViews[view];
    auto* border = components.find(Names::contentBorder);
    juce::Component* content = &pitchMatrix;
    if (layout.logoContent)
        content = components.find(Names::logoSimpleView);

    // The microtuning view draws the border round the matrix and the microtuning column together.
    if (layout.microtuning)
    {
        placeComponent("*/Content/MainContent", nullptr);
        placeComponent("*/Content", border);
    }
    else
    {
        placeComponent("*/Content", nullptr);
        placeComponent("*/Content/MainContent", border);
    }
    placeComponent("*/Content/MainContent/Component", content);
    if (layout.microtuning)
        placeComponent("*/Content/Microtuning", &microtuningEditor);

    if (auto* area = section("*/Content/MainContent/Component"))
        area->setComponentInsets(layout.contentInset);

    showOrCollapse(section("*/Logo"), layout.columns);
    showOrCollapse(section("*/ProductInformation"), layout.columns);
    showOrCollapse(section("*/Content/Advanced"), layout.columns && !layout.microtuning);
    showOrCollapse(section("*/Content/Microtuning"), layout.microtuning);

    const auto sizeChanges = getWidth() != layout.width || getHeight() != layout.height;
    setBounds(getX(), getY(), layout.width, layout.height);
    // Views of the same size get no resized call, so their sections are laid out here.
    if (!sizeChanges || layout.columns)
        rootSection->updateLayout();
}

void Peer::keyDetectionStateChanged(const tavrin::DataBinding::ValueChangedEvent<int>&)
{
    learnKeyArea.showState();
}

void Peer::sampleRateChanged(const tavrin::DataBinding::ValueChangedEvent<bool>&)
{
    sampleRateWarningPage.setShown(processor->getStateModel().sampleRateWarningState.getValue(), getWidth(),
                                   getHeight());
}
