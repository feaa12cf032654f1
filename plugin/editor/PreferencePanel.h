#pragma once

// The MIDI preferences, shown modally over the editor: the quantization range (1 .. 6 semitones),
// MIDI input on or off, and whether MIDI input sets the map-point parameters. The controls edit
// copies taken when the panel opens; OK and Apply write the copies into the state model, Cancel and
// Escape drop them. Apply is lit by any change of a control since opening or since the last Apply,
// even one that returns a control to its first value. The result is 0 for OK (and Escape), 1 for
// Cancel. Message thread.

#include "framework/binding/Binding.h"
#include "framework/layout/Section.h"
#include "framework/ui/Panel.h"
#include "plugin/editor/ComponentFactory.h"
#include "plugin/processor/StateModel.h"

#include <memory>

namespace tavrin::melvora
{

class PreferencePanel : public Panel, public juce::Button::Listener
{
public:
    static constexpr int width = 400;
    static constexpr int height = 300;

    // The controls that the panel makes and then couples or listens to, by their names in its factory.
    static constexpr const char* quantizationRangeComboBox = "MidiQuantizationRangeComboBox";
    static constexpr const char* midiInputButton = "MIDIInputButton";
    static constexpr const char* mapPointsFromMidiButton = "MIDIToHostPropagationButton";
    static constexpr const char* okButton = "OkButton";
    static constexpr const char* applyButton = "ApplyButton";
    static constexpr const char* cancelButton = "CancelButton";

    // The command manager is the editor's, taken for the command's sake; the panel does not use it.
    PreferencePanel(StateModel& stateModel, juce::ApplicationCommandManager& commandManager);
    ~PreferencePanel() override;

    void resized() override;
    void buttonClicked(juce::Button* button) override;

    void applyPreferences();
    // Any change of a control's copy lights Apply.
    void preferencesChanged(const DataBinding::ValueChangedEvent<int>& event);
    void preferencesChanged(const DataBinding::ValueChangedEvent<bool>& event);

    ComponentFactory& getComponents() { return components; }

private:
    void build();
    void bindLocalCopies();

    StateModel& state;
    std::unique_ptr<Layout::Section> rootSection;
    juce::Component content;
    ComponentFactory components;
    DataBinding::Binding<int> quantizationRange{""};
    DataBinding::Binding<bool> midiInput{""};
    DataBinding::Binding<bool> mapPointsFromMidi{""};

    JUCE_DECLARE_NON_COPYABLE(PreferencePanel)
};

} // namespace tavrin::melvora
