#pragma once

// Polls plug parameters and wakes their listeners (on the message thread) when a value moved by a
// hundredth or more since the last poll. A registered parameter leaves the notification of its
// changes to this thread; when the thread ends, its parameters notify by themselves again.
// Threads: register from any thread, before or while the thread runs; the thread holds a reference
// to every registered parameter until it ends. The destructor stops the thread, waiting at most one
// second.

#include "framework/binding/PlugParameter.h"

namespace tavrin
{

class PlugParameterChangeAndNotifyThread final : public juce::Thread
{
public:
    explicit PlugParameterChangeAndNotifyThread(int pollIntervalMs);
    ~PlugParameterChangeAndNotifyThread() override;

    // A parameter already registered is not added again.
    void addParameter(PlugParameter& parameter);

    void run() override;

private:
    void pollOnce();
    void releaseParameters();

    // Guards the two arrays, which registration and the poll share; they stay the same length.
    juce::CriticalSection lock;
    juce::ReferenceCountedArray<PlugParameter> parameters;
    juce::Array<float> lastValues;
    const int intervalMs;
};

} // namespace tavrin
