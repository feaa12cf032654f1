// The Peer's controls, each placed in its section of the main markup as it is made (what is made
// later lies on top). The learn-key controls and the content border are placed by the
// state callbacks instead (the learn-key area's and the view's).

#include "plugin/editor/Peer.h"

#include "framework/ui/EmbeddedPng.h"
#include "plugin/editor/ButtonStyles.h"
#include "plugin/editor/ControlStyles.h"
#include "plugin/editor/EditorViews.h"
#include "plugin/editor/PeerControlNames.h"
#include "plugin/editor/PeerKnobs.h"
#include "plugin/processor/MelvoraPlugin.h"
#include "plugin/processor/ParameterIds.h"

#include <EditorArtwork.h>

namespace
{
namespace ParameterIds = tavrin::melvora::ParameterIds;
namespace Names = tavrin::melvora::PeerControlNames;

// Captions draw in the grey, values in the blue, and the advanced column's two group backgrounds
// in the dark fill.
const juce::Colour captionGrey(0xff9c9c9c);
const juce::Colour valueBlue(0xffa5d2ff);
const juce::Colour groupBackground(0xff2e2e2e);

// Wraps the image in a new ImageComponent with the given placement and hands ownership to the
// caller.
std::unique_ptr<juce::ImageComponent> makePicture(const juce::Image& picture, juce::RectanglePlacement placement)
{
    auto component = std::make_unique<juce::ImageComponent>();
    component->setImage(picture, placement);
    return component;
}

juce::Image productLogo()
{
    return tavrin::loadEmbeddedPng(EditorArtwork::AppLogo_png, EditorArtwork::AppLogo_pngSize);
}
} // namespace

// The couplings dereference each control they look up by name, so all of these must exist before
// registerProviders runs.
void Peer::createControls()
{
    createHeaderControls();
    learnKeyArea.createControls();
    createFooterValueControls();
    createContentControls();
    createProductInformationButtons();
}

void Peer::createHeaderControls()
{
    // Raw pointers are kept before ownership moves into the factory, so the style can treat the
    // buttons as one set.
    juce::Array<juce::Button*> viewButtons;
    for (const auto& view : tavrin::melvora::editorViews)
    {
        if (view.button == nullptr)
            continue;

        auto button = std::make_unique<juce::TextButton>();
        // Radio group 1 makes the view buttons exclusive, and toggling on click keeps the chosen
        // one down.
        button->setRadioGroupId(1);
        button->setClickingTogglesState(true);
        viewButtons.add(button.get());
        // The row's button name picks the section under ViewSelector, while viewButtonName gives
        // the key the couplings find the button by.
        placeComponent("*/ViewSelector/" + juce::String(view.button), tavrin::melvora::viewButtonName(view),
                       std::move(button));
    }
    tavrin::melvora::ViewSelectorStyle::apply(viewButtons);

    placeComponent("*/InputScale/Label",
                   &components.createLabel("InputScaleLabel", "In", juce::Justification::right, 15.0f, captionGrey));
    // BorderSize takes top, left, bottom, right, so the text gets 9 pixels on the left and none on
    // the right.
    placeComponent("*/InputScale/Root",
                   &components.createComboBox(Names::inputScaleRootComboBox, juce::Button::ConnectedOnRight,
                                              juce::BorderSize<int>(1, 9, 1, 0), 15.0f, valueBlue));
    // The arrows are stored by name because the style below and the couplings both fetch them.
    placeComponent("*/InputScale/Root/*/Up", Names::inputScaleRootUpButton, std::make_unique<juce::TextButton>());
    placeComponent("*/InputScale/Root/*/Down", Names::inputScaleRootDownButton, std::make_unique<juce::TextButton>());
    placeComponent(
        "*/InputScale/Scale",
        &components.createComboBox(Names::inputScaleComboBox, juce::Button::ConnectedOnLeft, {}, 14.0f, valueBlue));
    // These lookups succeed even if a path missed, since each button is stored before it is
    // placed.
    tavrin::melvora::UpDownButtonsStyle::apply(*components.find<juce::Button>(Names::inputScaleRootUpButton),
                                               *components.find<juce::Button>(Names::inputScaleRootDownButton));
}

void Peer::createContentControls()
{
    components.createRoundedBorder(Names::contentBorder, false, 0);
    // This second logo is kept only in the factory: selectedViewChanged shows it in the content
    // area in place of the pitch matrix when the view's row sets logoContent.
    components.add(Names::logoSimpleView, makePicture(productLogo(), juce::RectanglePlacement::centred));
    // The header needs its own picture component, since a JUCE component has only one parent at a
    // time.
    placeComponent("*/Logo", "Logo", makePicture(productLogo(), juce::RectanglePlacement::centred));
    // The picture reaches 2 pixels above and 3 below the header.
    if (auto* logo = section("*/Logo"))
        logo->setComponentInsets(juce::BorderSize<int>(-2, 0, -3, 0));

    // Each group's knobs lie on its background.
    const auto placeKnobs = [this](int group)
    {
        for (const auto& knob : tavrin::melvora::peerKnobs)
        {
            if (knob.group != group)
                continue;

            const auto& id = knob.parameterId;
            placeComponent("*/" + id + "/Label",
                           &components.createLabel(tavrin::melvora::knobLabelName(knob), knob.label,
                                                   juce::Justification::centred, 14.0f, captionGrey));
            // findParameter is dereferenced, so every id in peerKnobs must name a parameter of the
            // processor.
            placeComponent("*/" + id + "/Slider", &components.createRotarySlider(tavrin::melvora::knobSliderName(knob),
                                                                                 *processor->findParameter(id)));
        }
    };

    // Each background is placed before its group's knobs so they lie on it; group 1 is joined at
    // its bottom edge and group 2 at its top, where the two meet.
    placeComponent("*/Content/Advanced/Group1",
                   &components.createRoundedBackground("AdvancedContentGroup1Background", groupBackground,
                                                       juce::Button::ConnectedOnBottom));
    placeKnobs(1);

    placeComponent("*/Content/Advanced/Group2",
                   &components.createRoundedBackground("AdvancedContentGroup2Background", groupBackground,
                                                       juce::Button::ConnectedOnTop));
    placeKnobs(2);
}

void Peer::createFooterValueControls()
{
    // The output root is a plain label inside a border, not a combo box: it only shows the name
    // the couplings convert from the root index.
    placeComponent("*/OutputScale/Label",
                   &components.createLabel("OutputScaleLabel", "Out", juce::Justification::right, 15.0f, captionGrey));
    placeComponent("*/OutputScale/Root",
                   &components.createRoundedBorder("OutputScaleRootBorder", false, juce::Button::ConnectedOnRight));
    placeComponent(
        "*/OutputScale/Root/Label",
        &components.createLabel(Names::outputScaleRootLabel, {}, juce::Justification::centred, 15.0f, captionGrey));
    placeComponent(
        "*/OutputScale/Scale",
        &components.createComboBox(Names::outputScaleComboBox, juce::Button::ConnectedOnLeft, {}, 14.0f, valueBlue));

    // The slider is made directly rather than through the factory, so its range and default are
    // set here from the parameter.
    const auto& parameter = *processor->findParameter(ParameterIds::pitchCorrect);
    auto pitchCorrect = std::make_unique<juce::Slider>(Names::pitchCorrectSlider);
    tavrin::melvora::PitchCorrectSliderStyle::apply(*pitchCorrect);
    // Alt-double-click returns it to the parameter's default in plain units.
    pitchCorrect->setDoubleClickReturnValue(true, parameter.getDefaultPlainValue(), juce::ModifierKeys::altModifier);
    // The range runs from the plain value at normalised 0 to the one at 1, with interval 0 for
    // continuous movement; a parameter mapping 0..1 to 0..100 gives a 0 to 100 slider.
    pitchCorrect->setRange(parameter.toPlain(0.0f), parameter.toPlain(1.0f), 0.0);
    placeComponent("*/PitchCorrect", Names::pitchCorrectSlider, std::move(pitchCorrect));

    placeComponent("*/Transpose/Label",
                   &components.createLabel("TransposeLabel", "Trans", juce::Justification::right, 15.0f, captionGrey));
    placeComponent("*/Transpose/Value", &components.createRoundedBorder("TransposeValue", true, 0));
    placeComponent("*/Transpose/*/Up", Names::transposeUpButton, std::make_unique<juce::TextButton>());
    placeComponent("*/Transpose/*/Down", Names::transposeDownButton, std::make_unique<juce::TextButton>());
    // The editor label shows transpose text that the couplings format through TransposeConverter.
    placeComponent(
        "*/Transpose/*/Editor",
        &components.createLabel(Names::transposeEditor, {}, juce::Justification::centred, 14.0f, valueBlue, true, 0.0));
    tavrin::melvora::UpDownButtonsStyle::apply(*components.find<juce::Button>(Names::transposeUpButton),
                                               *components.find<juce::Button>(Names::transposeDownButton));
}

void Peer::createProductInformationButtons()
{
    // Both buttons are stored by name so the style can be applied to the pair.
    placeComponent("*/Preferences", Names::preferencesButton, std::make_unique<juce::TextButton>());
    placeComponent("*/Help", Names::helpButton, std::make_unique<juce::TextButton>());
    tavrin::melvora::ProductInformationButtonsStyle::apply(*components.find<juce::Button>(Names::preferencesButton),
                                                           *components.find<juce::Button>(Names::helpButton));
}
