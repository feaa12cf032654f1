#pragma once

// A picture of a hosted plug-in's editor, taken as a user would see it: the editor is opened in a
// desktop window of the host (the plug-in draws into it through its own native window), and the
// window's pixels are read back from the X server, once the plug-in has drawn and its picture has
// settled. Needs an X display (Xvfb will do; see WindowManagerAtoms.h for a bare one).
//
// Thread: the host's message thread (where the instance was created); allocates.

#include <juce_audio_processors/juce_audio_processors.h>

namespace melvora::render
{
// The effect's views, as its state document numbers them.
inline constexpr int firstView = 0;
inline constexpr int lastView = 3;

// Puts `view` into the plug-in's state, which the editor opens in. Refuses (false, `error` set) a
// state that is not the effect's document in JUCE's VST3 wrapping.
bool selectView(juce::AudioPluginInstance& plugin, int view, juce::String& error);

// The editor's picture at its own size; invalid with `error` set when the plug-in has no editor or
// nothing was drawn within `timeoutMs`. A picture that keeps changing (an animation) is taken as it
// is when the time is up.
juce::Image takeEditorScreenshot(juce::AudioPluginInstance& plugin, int timeoutMs, juce::String& error);
} // namespace melvora::render
