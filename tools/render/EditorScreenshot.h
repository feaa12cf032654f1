#pragma once

// A picture of a hosted plug-in's editor, taken as a user would see it: the editor is opened in a
// desktop window of the host (the plug-in draws into it through its own native window), and the
// window's pixels are read back from the X server, once the plug-in has drawn and its picture has
// settled. Needs an X display (Xvfb will do; see WindowManagerAtoms.h for a bare one).
//
// Thread: the host's message thread (where the instance was created); allocates.

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <utility>
#include <vector>

namespace melvora::render
{
// The effect's views, as its state document numbers them.
inline constexpr int firstView = 0;
inline constexpr int lastView = 3;

// Puts `view` into the plug-in's state, which the editor opens in. Refuses (false, `error` set) a
// state that is not the effect's document in JUCE's VST3 wrapping.
bool selectView(juce::AudioPluginInstance& plugin, int view, juce::String& error);

// Sets each parameter (name, number in its own units) as setParameterFromText does, hands the values
// to the plug-in with blocks of silence (prepared at `sampleRate` and `blockSize` for them, released
// afterwards), and then puts `view` into the state when there is one. A state read before the
// plug-in has taken a value in would bring the old value back, so the state's round trip is
// repeated, the values set again, until every one comes through it. False with `error` set on a
// refused parameter, a refused state or when `timeoutMs` runs out.
bool setParametersAndView(juce::AudioPluginInstance& plugin,
                          const std::vector<std::pair<juce::String, juce::String>>& parameters, std::optional<int> view,
                          double sampleRate, int blockSize, int timeoutMs, juce::String& error);

// The editor's picture at its own size; invalid with `error` set when the plug-in has no editor or
// nothing was drawn within `timeoutMs`. A picture that keeps changing (an animation) is taken as it
// is when the time is up. JUCE's start-up badge, which the first editors of a process show in their
// bottom-right corner, is waited out: while that corner is opaque black the picture is not kept (an
// editor whose own corner is black is therefore taken when the time is up).
juce::Image takeEditorScreenshot(juce::AudioPluginInstance& plugin, int timeoutMs, juce::String& error);
} // namespace melvora::render
