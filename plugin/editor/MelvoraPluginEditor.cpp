#include "plugin/editor/MelvoraPluginEditor.h"

#include "framework/ui/Panel.h"
#include "plugin/processor/MelvoraPlugin.h"

MelvoraEditorLook::MelvoraEditorLook()
{
    juce::LookAndFeel::setDefaultLookAndFeel(&look.get());
}

MelvoraPluginEditor::MelvoraPluginEditor(MelvoraPlugin& processor)
    : juce::AudioProcessorEditor(processor),
      peer(processor)
{
    addAndMakeVisible(peer);
    setSize(peer.getWidth(), peer.getHeight());
}

MelvoraPluginEditor::~MelvoraPluginEditor()
{
    closePanels();
}

// A panel shown over the editor is its child. One that would delete itself when dismissed goes now,
// while the Peer its buttons may reach is still whole; left alone it would stay behind, modal and
// orphaned, whenever it watched some other window than this editor. A panel that its creator keeps
// is the creator's to delete (it stops being modal when it stops showing).
void MelvoraPluginEditor::closePanels()
{
    for (int i = getNumChildComponents(); --i >= 0;)
    {
        auto* panel = dynamic_cast<tavrin::Panel*>(getChildComponent(i));
        if (panel != nullptr && !panel->keptAfterDismiss)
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
