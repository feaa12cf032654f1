#pragma once

// JUCE inside the AAX module, for as long as one effect object lives: the framework initialised,
// and a message thread of the module's own that runs JUCE's dispatch loop (an AAX host on Linux
// lends the module no run loop). The thread starts with the first holder and stops with the last;
// stopping it ends its loop before JUCE shuts down.

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

class MelvoraAaxMessageThread final : private juce::Thread
{
public:
    MelvoraAaxMessageThread();
    ~MelvoraAaxMessageThread() override;

private:
    void run() override;

    juce::WaitableEvent started;
};

struct MelvoraAaxJuceRuntime
{
    juce::ScopedJuceInitialiser_GUI initialiser;
    juce::SharedResourcePointer<MelvoraAaxMessageThread> messageThread;
};
