#pragma once

// Base of an editor's main component, which knows its processor. Message thread.

#include <juce_audio_processors/juce_audio_processors.h>

namespace tavrin
{

class BasePeer : public juce::Component
{
public:
    BasePeer() : juce::Component("BasePeer") {}

    virtual juce::AudioProcessor* getAudioProcessor() { return nullptr; }
};

// The first BasePeer below the component, depth first in child order; null when there is none.
BasePeer* findBasePeerBelow(juce::Component& component);

} // namespace tavrin
