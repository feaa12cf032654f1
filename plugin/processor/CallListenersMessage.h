#pragma once

// Carries a change of the map made off the message thread to the manager's listeners. Every posted
// change is announced, even when the map has changed again since: two map points moved in one host
// block are two messages, and a listener that repaints only what a change touches needs both. It
// refers to its manager weakly: a message still queued when the manager is destroyed does nothing.
// Created on any thread (the audio thread posts it); its callback runs on the message thread.

#include "plugin/processor/MappingManager.h"

#include <juce_events/juce_events.h>

namespace tavrin::melvora
{

class CallListenersMessage final : public juce::CallbackMessage
{
public:
    CallListenersMessage(MappingManager& target, const MappingManager::Mapping& oldMapping,
                         const MappingManager::Mapping& newMapping, bool fromAudio) noexcept;

    // Calls the manager's listeners, last added first, with the carried maps and flag.
    void messageCallback() override;

private:
    juce::WeakReference<MappingManager> manager;
    MappingManager::Mapping old;
    MappingManager::Mapping now;
    bool fromAudioThread;
};

} // namespace tavrin::melvora
