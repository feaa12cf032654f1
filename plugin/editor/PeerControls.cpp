// The Peer's controls, each placed in its section of the main markup as it is made (what is made
// later lies on top). The learn-key controls and the content border are placed by the
// state callbacks instead (the learn-key area's and the view's).

#include "plugin/editor/Peer.h"

#include "framework/ui/EmbeddedPng.h"
#include "plugin/editor/ButtonStyles.h"
#include "plugin/editor/ControlStyles.h"
#include "plugin/processor/MelvoraPlugin.h"
#include "plugin/processor/ParameterIds.h"

#include <EditorArtwork.h>

namespace
{
namespace ParameterIds = tavrin::melvora::ParameterIds;

const juce::Colour captionGrey(0xff9c9c9c);
const juce::Colour valueBlue(0xffa5d2ff);
const juce::Colour groupBackground(0xff2e2e2e);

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
    const juce::StringArray views{"Simple", "Normal", "Advanced"};
    for (const auto& view : views)
    {
        auto button = std::make_unique<juce::TextButton>();
        button->setRadioGroupId(1);
        button->setClickingTogglesState(true);
        placeComponent("*/ViewSelector/" + view, view + "ViewButton", std::move(button));
    }
    tavrin::melvora::ViewSelectorStyle::apply(*components.find<juce::Button>("SimpleViewButton"),
                                              *components.find<juce::Button>("NormalViewButton"),
                                              *components.find<juce::Button>("AdvancedViewButton"));

    placeComponent("*/InputScale/Label",
                   &components.createLabel("InputScaleLabel", "In", juce::Justification::right, 15.0f, captionGrey));
    placeComponent("*/InputScale/Root",
                   &components.createComboBox("InputScaleRootComboBox", juce::Button::ConnectedOnRight,
                                              juce::BorderSize<int>(1, 9, 1, 0), 15.0f, valueBlue));
    placeComponent("*/InputScale/Root/*/Up", "InputScaleRootUpButton", std::make_unique<juce::TextButton>());
    placeComponent("*/InputScale/Root/*/Down", "InputScaleRootDownButton", std::make_unique<juce::TextButton>());
    placeComponent("*/InputScale/Scale", &components.createComboBox("InputScaleComboBox", juce::Button::ConnectedOnLeft,
                                                                    {}, 14.0f, valueBlue));
    tavrin::melvora::UpDownButtonsStyle::apply(*components.find<juce::Button>("InputScaleRootUpButton"),
                                               *components.find<juce::Button>("InputScaleRootDownButton"));
}

void Peer::createContentControls()
{
    components.createRoundedBorder("ContentBorder", false, 0);
    components.add("LogoSimpleView", makePicture(productLogo(), juce::RectanglePlacement::centred));
    placeComponent("*/Logo", "Logo", makePicture(productLogo(), juce::RectanglePlacement::centred));
    // The picture reaches 2 pixels above and 3 below the header.
    if (auto* logo = section("*/Logo"))
        logo->setComponentInsets(juce::BorderSize<int>(-2, 0, -3, 0));

    // A knob's section and controls are named after its parameter.
    struct Knob
    {
        const juce::String& id;
        const char* label;
    };
    const auto placeKnob = [this](const Knob& knob)
    {
        placeComponent(
            "*/" + knob.id + "/Label",
            &components.createLabel(knob.id + "Label", knob.label, juce::Justification::centred, 14.0f, captionGrey));
        placeComponent("*/" + knob.id + "/Slider",
                       &components.createRotarySlider(knob.id + "Slider", *processor->findParameter(knob.id)));
    };

    placeComponent("*/Content/Advanced/Group1",
                   &components.createRoundedBackground("AdvancedContentGroup1Background", groupBackground,
                                                       juce::Button::ConnectedOnBottom));
    for (const auto& knob : {Knob{ParameterIds::sensitivity, "Sensitivity"},
                             Knob{ParameterIds::transients, "Transients"}, Knob{ParameterIds::smoothing, "Smoothing"}})
        placeKnob(knob);

    placeComponent("*/Content/Advanced/Group2",
                   &components.createRoundedBackground("AdvancedContentGroup2Background", groupBackground,
                                                       juce::Button::ConnectedOnTop));
    placeKnob({ParameterIds::dryWet, "Dry/Wet"});
}

void Peer::createFooterValueControls()
{
    placeComponent("*/OutputScale/Label",
                   &components.createLabel("OutputScaleLabel", "Out", juce::Justification::right, 15.0f, captionGrey));
    placeComponent("*/OutputScale/Root",
                   &components.createRoundedBorder("OutputScaleRootBorder", false, juce::Button::ConnectedOnRight));
    placeComponent(
        "*/OutputScale/Root/Label",
        &components.createLabel("OutputScaleRootLabel", {}, juce::Justification::centred, 15.0f, captionGrey));
    placeComponent(
        "*/OutputScale/Scale",
        &components.createComboBox("OutputScaleComboBox", juce::Button::ConnectedOnLeft, {}, 14.0f, valueBlue));

    const auto& parameter = *processor->findParameter(ParameterIds::pitchCorrect);
    auto pitchCorrect = std::make_unique<juce::Slider>("PitchCorrectSlider");
    tavrin::melvora::PitchCorrectSliderStyle::apply(*pitchCorrect);
    pitchCorrect->setDoubleClickReturnValue(true, parameter.getDefaultPlainValue(), juce::ModifierKeys::altModifier);
    pitchCorrect->setRange(parameter.toPlain(0.0f), parameter.toPlain(1.0f), 0.0);
    placeComponent("*/PitchCorrect", "PitchCorrectSlider", std::move(pitchCorrect));

    placeComponent("*/Transpose/Label",
                   &components.createLabel("TransposeLabel", "Trans", juce::Justification::right, 15.0f, captionGrey));
    placeComponent("*/Transpose/Value", &components.createRoundedBorder("TransposeValue", true, 0));
    placeComponent("*/Transpose/*/Up", "TransposeUpButton", std::make_unique<juce::TextButton>());
    placeComponent("*/Transpose/*/Down", "TransposeDownButton", std::make_unique<juce::TextButton>());
    placeComponent("*/Transpose/*/Editor", &components.createLabel("TransposeEditor", {}, juce::Justification::centred,
                                                                   14.0f, valueBlue, true, 0.0));
    tavrin::melvora::UpDownButtonsStyle::apply(*components.find<juce::Button>("TransposeUpButton"),
                                               *components.find<juce::Button>("TransposeDownButton"));
}

void Peer::createProductInformationButtons()
{
    placeComponent("*/Preferences", "PreferencesButton", std::make_unique<juce::TextButton>());
    placeComponent("*/Help", "HelpButton", std::make_unique<juce::TextButton>());
    tavrin::melvora::ProductInformationButtonsStyle::apply(*components.find<juce::Button>("PreferencesButton"),
                                                           *components.find<juce::Button>("HelpButton"));
}
