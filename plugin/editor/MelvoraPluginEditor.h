#pragma once

// The effect's editor window: black, with one child, the Peer, which covers it. The editor takes the
// Peer's size whenever the Peer changes it, and gives the Peer its own size when resized from outside.
// Closing it closes the panels shown over it. The framework owns and deletes it; the processor keeps
// no pointer to it. Message thread.

#include "plugin/editor/Peer.h"

#include <juce_audio_processors/juce_audio_processors.h>

class MelvoraPlugin;

class MelvoraPluginEditor final : public juce::AudioProcessorEditor
{
public:
    explicit MelvoraPluginEditor(MelvoraPlugin& processor);
    ~MelvoraPluginEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged(juce::Component* child) override;

private:
    void closePanels();

    Peer peer;

    JUCE_DECLARE_NON_COPYABLE(MelvoraPluginEditor)
};
