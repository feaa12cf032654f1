// The Peer's answers to the three state bindings: which view is shown, what the learn-key area shows,
// and whether the sample-rate warning covers the window. Each reads the binding's value as it is now.

#include "plugin/editor/Peer.h"

#include "plugin/editor/EditorMarkups.h"
#include "plugin/editor/PitchClassNames.h"
#include "plugin/processor/MelvoraPlugin.h"

namespace
{

struct ViewLayout
{
    int width;
    int height;
    bool columns;     // the logo, the panel buttons and one of the side columns are shown
    bool microtuning; // the microtuning column replaces the advanced one
    int contentInset; // around the main area's picture or matrix
};

// Views 0 simple, 1 normal, 2 advanced, 3 microtuning.
constexpr ViewLayout viewLayouts[]{
    {393, 127, false, false, 10},
    {393, 453, false, false, 4},
    {474, 453, true, false, 4},
    {474, 453, true, true, 4},
};

void showOrCollapse(tavrin::Layout::Section* section, bool shown)
{
    if (section == nullptr)
        return;
    section->setVisibility(shown ? tavrin::Layout::visible : tavrin::Layout::collapsed);
    section->updateComponentVisibility();
}

juce::String resultText(int root, int scale, const tavrin::melvora::ScaleList& scales)
{
    if (root < 0 || root > 11 || scale < 0 || scale >= scales.size())
        return "-";
    return juce::String(std::string(tavrin::melvora::pitchClassNames[static_cast<size_t>(root)])) + " " +
           scales.getName(scale);
}
} // namespace

void Peer::selectedViewChanged(const tavrin::DataBinding::ValueChangedEvent<int>&)
{
    const auto view = processor->getStateModel().selectedView.getValue();
    if (rootSection == nullptr || view < 0 || view > 3)
        return;

    const auto& layout = viewLayouts[view];
    auto* border = components.find("ContentBorder");
    juce::Component* content = &pitchMatrix;
    if (view == 0)
        content = components.find("LogoSimpleView");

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
    if (rootSection == nullptr || rootSection->tryFindByPath("*/LearnKey") == nullptr)
        return;

    auto* area = rootSection->tryFindByPath("*/LearnKey/Component");
    if (area == nullptr)
        return;

    const auto& model = processor->getStateModel();
    const auto state = model.keyDetectionState.getValue();
    area->deleteAllChildren();
    area->releaseComponent();

    const auto insets = [area](const char* child, int top, int left, int bottom, int right)
    {
        if (auto* found = area->findByPath(child))
            found->setComponentInsets(juce::BorderSize<int>(top, left, bottom, right));
    };

    switch (state)
    {
    case 0:
        placeComponent("*/LearnKey/Component", "KeyDetectionStartButton");
        break;
    case 1:
        area->arrangeHorizontally();
        area->applyMarkupText(tavrin::melvora::markups::learnKeyDetecting, {});
        // The buttons draw 33 x 33 round their 23 x 23 areas; the animation runs on under the button.
        insets("Cancel", -3, -5, -7, -5);
        insets("Animation", 0, 0, 0, -25);
        placeComponent("*/LearnKey/Component/Animation", "KeyDetectionAnimation");
        placeComponent("*/LearnKey/Component/Cancel", "KeyDetectionCancelButton");
        break;
    case 2:
        area->arrangeHorizontally();
        area->applyMarkupText(tavrin::melvora::markups::learnKeyResult, {});
        insets("Discard", -3, -5, -7, -5);
        insets("Result", 0, -23, 0, -25);
        insets("Result/Label", 0, -10, 0, 10);
        insets("Apply", -3, -25, -7, 15);
        placeComponent("*/LearnKey/Component/Apply", "KeyDetectionApplyButton");
        placeComponent("*/LearnKey/Component/Result", "KeyDetectionResult");
        placeComponent("*/LearnKey/Component/Result/Label", "KeyDetectionResultLabel");
        placeComponent("*/LearnKey/Component/Discard", "KeyDetectionDiscardButton");
        if (auto* text = components.find<juce::Label>("KeyDetectionResultLabel"))
            text->setText(resultText(model.keyDetectionResultRoot.getValue(), model.keyDetectionResultScale.getValue(),
                                     processor->getScaleList()),
                          juce::dontSendNotification);
        break;
    default:
        // Applying: empty until the processor is back at 0.
        break;
    }
}

void Peer::sampleRateChanged(const tavrin::DataBinding::ValueChangedEvent<bool>&)
{
    sampleRateWarningPage.setShown(processor->getStateModel().sampleRateWarningState.getValue(), getWidth(),
                                   getHeight());
}
