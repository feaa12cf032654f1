#pragma once

// The editor a command was invoked from: the nearest juce::AudioProcessorEditor among the ancestors
// of the invocation's originating component (the component itself does not count). Null without an
// originating component or without such an ancestor. Message thread.

#include <juce_audio_processors/juce_audio_processors.h>

namespace tavrin::melvora
{

inline juce::AudioProcessorEditor* findEditorOfInvocation(const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    return info.originatingComponent != nullptr
               ? info.originatingComponent->findParentComponentOfClass<juce::AudioProcessorEditor>()
               : nullptr;
}

} // namespace tavrin::melvora
