#pragma once

// The effect's editor window: black, with one child, the Peer, which covers it. The editor takes the
// Peer's size whenever the Peer changes it, and gives the Peer its own size when resized from outside.
// Closing it closes the panels shown over it. The framework owns and deletes it; the processor keeps
// no pointer to it. Message thread.

#include "framework/ui/RobotoTypefaceLookAndFeel.h"
#include "plugin/editor/Peer.h"

#include <juce_audio_processors/juce_audio_processors.h>

class MelvoraPlugin;

// The Roboto look as JUCE's default while any editor of the process is open. A base ahead of JUCE's
// editor, so that it is in place before anything of the editor is made and goes after all of it.
// Only an editor installs it: the faces it opens make JUCE read every font of the system first.
class MelvoraEditorLook
{
protected:
    MelvoraEditorLook();

private:
    juce::SharedResourcePointer<tavrin::RobotoTypefaceLookAndFeel> look;
};

class MelvoraPluginEditor final : private MelvoraEditorLook, public juce::AudioProcessorEditor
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
