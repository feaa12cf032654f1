#pragma once

// Carries a change of the map made off the message thread to the manager's listeners. It refers to
// its manager weakly: a message still queued when the manager is destroyed does nothing. A message
// whose new map is no longer the current one when it runs does nothing either: whatever replaced
// that map was announced after it (at once by setMapping, or by a later message), and announcing
// the older change last would leave the listeners showing a map that is gone.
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

    // Calls the manager's listeners, last added first, with the carried maps and flag, while the
    // carried new map is still the current one.
    void messageCallback() override;

private:
    juce::WeakReference<MappingManager> manager;
    MappingManager::Mapping old;
    MappingManager::Mapping now;
    bool fromAudioThread;
};

} // namespace tavrin::melvora
