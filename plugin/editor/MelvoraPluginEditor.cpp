#include "plugin/editor/MelvoraPluginEditor.h"

#include "framework/ui/Panel.h"
#include "plugin/processor/MelvoraPlugin.h"

MelvoraPluginEditor::MelvoraPluginEditor(MelvoraPlugin& processor)
    : juce::AudioProcessorEditor(processor), peer(processor)
{
    addAndMakeVisible(peer);
    setSize(peer.getWidth(), peer.getHeight());
}

MelvoraPluginEditor::~MelvoraPluginEditor()
{
    closePanels();
}

// A panel shown over the editor is its child. One that would delete itself when dismissed goes now,
// while the Peer it may call is still whole; left alone it would stay modal, orphaned, after the
// editor (its look-and-feel and whatever its buttons reach) is gone. A panel that its creator keeps
// is only dismissed: the creator deletes it.
void MelvoraPluginEditor::closePanels()
{
    for (int i = getNumChildComponents(); --i >= 0;)
    {
        auto* panel = dynamic_cast<tavrin::Panel*>(getChildComponent(i));
        if (panel == nullptr)
            continue;

        if (panel->keptAfterDismiss)
            panel->close();
        else
            delete panel;
    }
}

void MelvoraPluginEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff000000));
}

void MelvoraPluginEditor::resized()
{
    peer.setSize(getWidth(), getHeight());
}

void MelvoraPluginEditor::childBoundsChanged(juce::Component* child)
{
    if (child == &peer)
        setSize(peer.getWidth(), peer.getHeight());
}
