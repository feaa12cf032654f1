#pragma once

// Writes a key-mapping set into the user settings (key "KeyMapping") whenever the set changes.
// Refers to both, owns neither; both must outlive it. Message thread.

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin
{

class KeyMappingAutoSaver : private juce::ChangeListener
{
public:
    KeyMappingAutoSaver(juce::KeyPressMappingSet& mappings, juce::ApplicationProperties& properties);
    ~KeyMappingAutoSaver() override;

private:
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    juce::KeyPressMappingSet& mappings;
    juce::ApplicationProperties& properties;
};

} // namespace tavrin
