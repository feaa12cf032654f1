/*
 * Watches plug parameters and notifies for them. Registration marks a parameter as polled, which
 * stops its own applyValue from notifying, and records its current value. Each pass of run
 * compares every parameter with its recorded value, triggers the parameter's asynchronous update
 * when the whole hundredths differ, then waits for the interval. When the loop ends, or at
 * destruction, each parameter notifies by itself again and its reference is released.
 */
#include "framework/binding/PlugParameterChangeAndNotifyThread.h"

#include <cmath>

namespace tavrin
{

namespace
{
// Whole hundredths, in double: a float times 100 can exceed every integer type.
bool sameToTheSecondDecimal(float a, float b) noexcept
{
    // 0.509 and 0.511 differ (50 against 51) although they are only 0.002 apart, while 0.501 and
    // 0.509 count as the same.
    return std::trunc(100.0 * a) == std::trunc(100.0 * b);
}
} // namespace

PlugParameterChangeAndNotifyThread::PlugParameterChangeAndNotifyThread(int pollIntervalMs)
    : juce::Thread("PlugParameterChangeAndNotifyThread"),
      intervalMs(pollIntervalMs)
{
}

PlugParameterChangeAndNotifyThread::~PlugParameterChangeAndNotifyThread()
{
    stopThread(1000);
    // Also covers a thread that never ran; when run already released everything, the arrays are
    // empty and nothing changes.
    releaseParameters();
}

void PlugParameterChangeAndNotifyThread::addParameter(PlugParameter& parameter)
{
    const juce::ScopedLock scopedLock(lock);

    if (parameters.contains(&parameter))
        return;

    parameter.polledByThread.store(true);
    parameters.add(&parameter);
    // Adding at the same index as the parameter keeps the two arrays paired.
    lastValues.add(parameter.getValue());
}

void PlugParameterChangeAndNotifyThread::run()
{
    while (!threadShouldExit())
    {
        pollOnce();
        // The wait returns early when the thread is asked to stop, so the destructor does not wait
        // out the full interval.
        wait(intervalMs);
    }

    releaseParameters();
}

void PlugParameterChangeAndNotifyThread::pollOnce()
{
    const juce::ScopedLock scopedLock(lock);

    for (int i = 0; i < parameters.size(); ++i)
    {
        const PlugParameter::Ptr parameter = parameters[i];
        const auto current = parameter->getValue();

        if (!sameToTheSecondDecimal(current, lastValues[i]))
        {
            parameter->triggerAsyncUpdate();
            // The value is recorded only on a change, so small moves add up against the last
            // recorded value until they cross a hundredth.
            lastValues.set(i, current);
        }
    }
}

void PlugParameterChangeAndNotifyThread::releaseParameters()
{
    const juce::ScopedLock scopedLock(lock);

    // Each parameter goes back to triggering its own notifications.
    for (auto* parameter : parameters)
        parameter->stopPolling();

    parameters.clear();
    lastValues.clear();
}

} // namespace tavrin
