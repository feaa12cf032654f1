/*
 * Lays out the preferences panel from markup, places factory-made controls into its sections, and
 * couples three local bindings to those controls. The constructor builds first and binds second,
 * because binding looks the controls up by name in the factory. Each binding starts from the state
 * model's current value and also feeds a provider that lights Apply. OK writes the copies and
 * closes with 0, Apply writes them and greys itself, and Cancel closes with 1 without writing.
 */
#include "plugin/editor/PreferencePanel.h"

#include "framework/binding/AllowedValuesAwareComboBoxProvider.h"
#include "framework/binding/GenericProvider.h"
#include "framework/binding/ToggleButtonProvider.h"
#include "framework/ui/EmbeddedPng.h"
#include "plugin/editor/EditorMarkups.h"

#include <EditorArtwork.h>

namespace tavrin::melvora
{

namespace
{
constexpr int bottomEdge = 8;
constexpr int topEdge = 4;
const juce::Colour barColour(0xff2e2e2e);
const juce::Colour labelColour(0xff9c9c9c);
const juce::Colour valueColour(0xffd8d8d8);
const auto centredLeft = juce::Justification::centredLeft;

// The separator is the label grey darkened to 71 % (0x9c * 0.7112187 truncates to 0x6e).
juce::Colour separatorColour()
{
    const auto darken = [](juce::uint8 channel) { return static_cast<juce::uint8>(channel * 0.7112187); };
    return juce::Colour(darken(labelColour.getRed()), darken(labelColour.getGreen()), darken(labelColour.getBlue()),
                        labelColour.getAlpha());
}

// These are the combo box's allowed values, 1 to 6 semitones, each labelled by its count; for
// example, 3 gives "+/- 3 st".
std::vector<AllowedValuesValidation<int>::AllowedValue> quantizationRanges()
{
    std::vector<AllowedValuesValidation<int>::AllowedValue> ranges;
    for (int semitones = 1; semitones <= 6; ++semitones)
        ranges.emplace_back(semitones, "+/- " + std::to_string(semitones) + " st");
    return ranges;
}
} // namespace

PreferencePanel::PreferencePanel(StateModel& stateModel, juce::ApplicationCommandManager&)
    : Panel({0, 0, width, height}, false, nullptr),
      state(stateModel),
      rootSection(std::make_unique<Layout::Section>("root"))
{
    setWantsKeyboardFocus(true);
    setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);
    // The content passes clicks on to its children without taking them itself, so the controls
    // placed inside it still get the mouse.
    content.setInterceptsMouseClicks(false, true);

    // The section lays out the content member, which the panel owns.
    rootSection->setComponentNotOwned(&content);
    addAndMakeVisible(content);

    // This order is required: bindLocalCopies looks up controls that only build creates.
    build();
    bindLocalCopies();
}

PreferencePanel::~PreferencePanel() = default;

void PreferencePanel::build()
{
    for (const auto& [path, withConstants, markup] : markups::preferencePanel)
    {
        // An empty path applies the markup at the root. A path that matches no section is skipped
        // without notice, and the constants are used only for entries flagged to take them.
        auto* section = juce::String(path).isEmpty() ? rootSection.get() : rootSection->findByPath(path);
        if (section != nullptr)
            section->applyMarkup(markup,
                                 withConstants ? markups::preferenceConstants : std::map<std::string, std::string>{});
    }

    // Sections are given components without owning them. A path that matches nothing leaves that
    // component unplaced.
    const auto place = [this](const juce::String& path, juce::Component& component)
    {
        if (auto* section = rootSection->findByPath(path))
            section->setComponentNotOwned(&component);
    };

    place("Header", components.createRoundedBackground("HeaderBackground", barColour, bottomEdge));
    place("Footer", components.createRoundedBackground("FooterBackground", barColour, topEdge));

    auto& logo = components.add("Logo", std::make_unique<juce::ImageComponent>("Logo"));
    logo.setImage(loadEmbeddedPng(EditorArtwork::AppLogo_png, EditorArtwork::AppLogo_pngSize),
                  juce::RectanglePlacement::centred);
    logo.setInterceptsMouseClicks(false, true);
    place("Header/*/Logo", logo);

    place("Header/*/PreferencesLabel", components.createLabel("PreferencesLabel", "Preferences",
                                                              juce::Justification::centredRight, 20.0f, labelColour));
    place("Content/*/MidiQuantizationRange/Label",
          components.createLabel("MidiQuantizationRangeLabel", "MIDI quantization range", centredLeft, 14.0f,
                                 labelColour));
    place("Content/*/MidiQuantizationRange/ComboBox",
          components.createComboBox(quantizationRangeComboBox, 0, juce::BorderSize<int>(0), 14.0f, valueColour));
    place("Content/*/MidiInputIsActive/Label",
          components.createLabel("MIDIInputLabel", "MIDI input", centredLeft, 14.0f, labelColour));
    place("Content/*/MIDIToHostPropagation/Label",
          components.createLabel("MIDIToHostPropagationLabel", " Set map point parameters on MIDI input", centredLeft,
                                 14.0f, labelColour));
    place("Content/*/MidiInputIsActive/*/Button", components.createToggleSwitch(midiInputButton, "on", "off"));
    place("Content/*/MIDIToHostPropagation/*/Button",
          components.createToggleSwitch(mapPointsFromMidiButton, "on", "off"));
    place("Content/*/Separator", components.createPlainBackground("ContentSeparator1", separatorColour()));
    place("Footer/*/OkButton", components.createTextButton(okButton, "OK"));
    place("Footer/*/ApplyButton", components.createTextButton(applyButton, "Apply"));
    place("Footer/*/CancelButton", components.createTextButton(cancelButton, "Cancel"));

    for (const auto* path : {"Header", "Footer"})
        if (auto* section = rootSection->findByPath(path))
            section->setComponentInsets(juce::BorderSize<int>(1));
    if (auto* separator = rootSection->findByPath("Content/*/Separator"))
        separator->setComponentInsets(juce::BorderSize<int>(0, 10, 0, 10));

    // Apply starts greyed out, since nothing has changed yet.
    components.find(applyButton)->setEnabled(false);
    for (const auto* name : {okButton, applyButton, cancelButton})
        components.find<juce::Button>(name)->addListener(this);
}

void PreferencePanel::bindLocalCopies()
{
    using DataBinding::GenericProvider;
    constexpr auto label = "PreferencePanel::preferencesChanged";

    // The copy is seeded once from the state model's value. The only write back to the state model
    // is applyPreferences.
    midiInput.setDefaultValue(state.midiInputIsActive.getValue());
    midiInput.addProvider(new DataBinding::ToggleButtonProvider(*components.find<juce::Button>(midiInputButton)), true);
    // This provider calls preferencesChanged on each change of the copy, even one back to the
    // first value, which lights Apply.
    midiInput.addProvider(new GenericProvider<bool>(label, this, &PreferencePanel::preferencesChanged), false);

    mapPointsFromMidi.setDefaultValue(state.setMapPointParametersOnMidiInput.getValue());
    mapPointsFromMidi.addProvider(
        new DataBinding::ToggleButtonProvider(*components.find<juce::Button>(mapPointsFromMidiButton)), true);
    mapPointsFromMidi.addProvider(new GenericProvider<bool>(label, this, &PreferencePanel::preferencesChanged), false);

    quantizationRange.setDefaultValue(state.midiQuantizationRange.getValue());
    // The validation restricts the copy to the six ranges that quantizationRanges lists.
    quantizationRange.setValidation(new AllowedValuesValidation<int>(quantizationRanges()));
    quantizationRange.addProvider(new DataBinding::AllowedValuesAwareComboBoxProvider<int>(
                                      *components.find<juce::ComboBox>(quantizationRangeComboBox)),
                                  true);
    quantizationRange.addProvider(new GenericProvider<int>(label, this, &PreferencePanel::preferencesChanged), false);
}

void PreferencePanel::resized()
{
    content.setBounds(0, 0, getWidth(), getHeight());
}

void PreferencePanel::buttonClicked(juce::Button* button)
{
    if (button == components.find(okButton))
    {
        // Writing happens before closing, so OK keeps the edits.
        applyPreferences();
        closeWithResult(0);
    }
    else if (button == components.find(applyButton))
    {
        applyPreferences();
    }
    else if (button == components.find(cancelButton))
    {
        // Cancel writes nothing, so the copies' edits are dropped with the panel.
        closeWithResult(1);
    }
}

void PreferencePanel::applyPreferences()
{
    using Source = DataBinding::ValueChangeSourceType;
    state.midiQuantizationRange.setValue(quantizationRange.getValue(), Source::Internal);
    state.midiInputIsActive.setValue(midiInput.getValue(), Source::Internal);
    state.setMapPointParametersOnMidiInput.setValue(mapPointsFromMidi.getValue(), Source::Internal);
    // Apply greys out until the next change of any copy.
    components.find(applyButton)->setEnabled(false);
}

// There are two overloads because the generic providers are typed by value, int for the range and
// bool for the toggles.
void PreferencePanel::preferencesChanged(const DataBinding::ValueChangedEvent<int>&)
{
    components.find(applyButton)->setEnabled(true);
}

void PreferencePanel::preferencesChanged(const DataBinding::ValueChangedEvent<bool>&)
{
    components.find(applyButton)->setEnabled(true);
}

} // namespace tavrin::melvora
