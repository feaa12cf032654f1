#pragma once

// The host's message loop, stepped by the host itself. JUCE is built without nested modal loops
// (they are unsafe inside a host's run loop), which leaves it no public call that runs the loop for a
// while and returns; hosts that wait for a plug-in's notifications use this instead.
//
// Thread: the message thread only (a juce::ScopedJuceInitialiser_GUI must be alive).

namespace melvora::host
{
// Dispatches the messages that arrive within the next `milliseconds`, then returns.
void runMessageLoop(int milliseconds);
} // namespace melvora::host
