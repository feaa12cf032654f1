#include "plugin/editor/MelvoraPluginEditor.h"

#include "plugin/processor/MelvoraPlugin.h"

MelvoraPluginEditor::MelvoraPluginEditor(MelvoraPlugin& processor) : juce::AudioProcessorEditor(processor)
{
    addAndMakeVisible(peer);
    setSize(peer.getWidth(), peer.getHeight());
}

MelvoraPluginEditor::~MelvoraPluginEditor() = default;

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
