/*
 * Builds and switches the learn-key area of the header. createControls stores the start, cancel,
 * apply and discard buttons, the spinner, the result picture and its label in the peer's component
 * factory under fixed names. registerProviders needs those components and binds each button to a
 * value of the processor's key-detection state. showState clears the area, applies the layout for
 * the current state, places the matching components and, once a result is ready, writes the
 * detected root and scale into the label.
 */
#include "plugin/editor/LearnKeyArea.h"

#include "framework/binding/ButtonProvider.h"
#include "framework/ui/AnimatedImageComponent.h"
#include "framework/ui/EmbeddedPng.h"
#include "framework/ui/ImageFrameList.h"
#include "plugin/editor/EditorMarkups.h"
#include "plugin/editor/Peer.h"
#include "plugin/editor/PitchClassNames.h"
#include "plugin/editor/SimpleImageButton.h"
#include "plugin/processor/KeyDetectionStates.h"
#include "plugin/processor/MelvoraPlugin.h"

#include <EditorArtwork.h>

namespace tavrin::melvora
{

namespace
{
const juce::Colour resultBlue(0xffa5d2ff);

// The sprite sheet's first frame and its last two are the resting and the result pictures.
constexpr int lastAnimatedFrame = 59;
constexpr int resultFrame = 61;
constexpr int animationCycleMs = 2000;

// A root outside 0–11 or a scale index outside the list gives "-". For example, root 2 and scale 1
// give pitchClassNames[2], a space, and then the name of scale 1.
juce::String resultText(int root, int scale, const ScaleList& scales)
{
    if (root < 0 || root > 11 || scale < 0 || scale >= scales.size())
        return "-";
    return juce::String(std::string(pitchClassNames[static_cast<size_t>(root)])) + " " + scales.getName(scale);
}
} // namespace

LearnKeyArea::LearnKeyArea(Peer& owner, MelvoraPlugin& plugin) : peer(owner), processor(plugin)
{
}

void LearnKeyArea::createControls()
{
    auto& components = peer.getComponents();
    components.createTextButton(startButton, "Learn key");

    const auto sheet = ImageFrameList::fromSpriteSheet();
    // add returns the stored component, so the spinner can still be set up after the factory has
    // taken ownership of it.
    auto& spinner = components.add(
        animation, std::make_unique<AnimatedImageComponent>(sheet->subList(lastAnimatedFrame + 1), animationCycleMs));
    spinner.setImagePlacement(juce::RectanglePlacement::stretchToFit);
    auto picture = std::make_unique<juce::ImageComponent>();
    picture->setImage(sheet->getFrame(resultFrame), juce::RectanglePlacement::stretchToFit);
    components.add(result, std::move(picture));
    // The text starts empty; showState fills it in when a result is ready.
    components.createLabel(resultLabel, {}, juce::Justification::centred, 14.0f, resultBlue);

    const auto cancel =
        loadEmbeddedPng(EditorArtwork::LearnKeyCancelIcon_png, EditorArtwork::LearnKeyCancelIcon_pngSize);
    const auto apply = loadEmbeddedPng(EditorArtwork::LearnKeyApplyIcon_png, EditorArtwork::LearnKeyApplyIcon_pngSize);
    // Cancel and discard show the same icon but are two components, so each state can place and
    // bind its own.
    for (const auto* name : {cancelButton, discardButton})
        components.add(name,
                       std::make_unique<SimpleImageButton>(cancel, juce::RectanglePlacement::centred, juce::String()));
    components.add(applyButton,
                   std::make_unique<SimpleImageButton>(apply, juce::RectanglePlacement::centred, juce::String()));
}

// createControls must have run first: each button is looked up by name and the result is
// dereferenced.
void LearnKeyArea::registerProviders(juce::OwnedArray<DataBinding::ProviderBase>& providers)
{
    using DataBinding::ButtonProvider;
    auto& components = peer.getComponents();
    const auto button = [&components](const char* name) -> juce::Button&
    { return *components.find<juce::Button>(name); };

    auto& state = processor.getStateModel().keyDetectionState;
    // Start sets detecting, cancel and discard both set idle, and apply sets apply.
    state.addProvider(new ButtonProvider<int>(button(startButton), KeyDetectionStates::detecting), &providers, true);
    state.addProvider(new ButtonProvider<int>(button(cancelButton), KeyDetectionStates::idle), &providers, true);
    state.addProvider(new ButtonProvider<int>(button(applyButton), KeyDetectionStates::apply), &providers, true);
    state.addProvider(new ButtonProvider<int>(button(discardButton), KeyDetectionStates::idle), &providers, true);
}

void LearnKeyArea::showState()
{
    // Does nothing until the section tree exists and has a LearnKey section, so it may be called
    // before the layout is built.
    auto* rootSection = peer.getRootSection();
    if (rootSection == nullptr || rootSection->tryFindByPath("*/LearnKey") == nullptr)
        return;

    auto* area = rootSection->tryFindByPath("*/LearnKey/Component");
    if (area == nullptr)
        return;

    const auto& model = processor.getStateModel();
    // Each state starts from an empty area: the previous state's sub-sections and the component
    // placed directly in the area are both removed.
    area->deleteAllChildren();
    area->releaseComponent();

    // Skips a child section that the markup did not create; the arguments are top, left, bottom
    // and right insets.
    const auto insets = [area](const char* child, int top, int left, int bottom, int right)
    {
        if (auto* found = area->findByPath(child))
            found->setComponentInsets(juce::BorderSize<int>(top, left, bottom, right));
    };

    switch (model.keyDetectionState.getValue())
    {
    case KeyDetectionStates::idle:
        // Idle needs no markup: the start button fills the whole area.
        peer.placeComponent("*/LearnKey/Component", startButton);
        break;
    case KeyDetectionStates::detecting:
        area->arrangeHorizontally();
        area->applyMarkupText(markups::learnKeyDetecting, {});
        // The buttons draw 33 x 33 round their 23 x 23 areas; the animation runs on under the button.
        insets("Cancel", -3, -5, -7, -5);
        insets("Animation", 0, 0, 0, -25);
        peer.placeComponent("*/LearnKey/Component/Animation", animation);
        peer.placeComponent("*/LearnKey/Component/Cancel", cancelButton);
        break;
    case KeyDetectionStates::ready:
        area->arrangeHorizontally();
        area->applyMarkupText(markups::learnKeyResult, {});
        // As for cancel, 3 + 23 + 7 gives 33 high and 5 + 23 + 5 gives 33 wide.
        insets("Discard", -3, -5, -7, -5);
        insets("Result", 0, -23, 0, -25);
        insets("Result/Label", 0, -10, 0, 10);
        // Also 33 wide (23 + 25 − 15), but with the left edge moved 25 and the right edge 15, the
        // button is centred 20 to the left of its section.
        insets("Apply", -3, -25, -7, 15);
        peer.placeComponent("*/LearnKey/Component/Apply", applyButton);
        peer.placeComponent("*/LearnKey/Component/Result", result);
        peer.placeComponent("*/LearnKey/Component/Result/Label", resultLabel);
        peer.placeComponent("*/LearnKey/Component/Discard", discardButton);
        // The label is refreshed only if it is found; dontSendNotification updates the display
        // without telling the label's listeners.
        if (auto* text = peer.getComponents().find<juce::Label>(resultLabel))
            text->setText(resultText(model.keyDetectionResultRoot.getValue(), model.keyDetectionResultScale.getValue(),
                                     processor.getScaleList()),
                          juce::dontSendNotification);
        break;
    default:
        // Applying: empty until the processor is back at idle.
        break;
    }
}

} // namespace tavrin::melvora
