#pragma once

// The lines given to the framework's log while it lives, from any thread; the logger in place before
// is put back afterwards.

#include <juce_core/juce_core.h>

#include <mutex>

namespace tavrin::test
{

class LogLines final : public juce::Logger
{
public:
    LogLines() : before(juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger(this); }
    ~LogLines() override { juce::Logger::setCurrentLogger(before); }

    void logMessage(const juce::String& message) override
    {
        const std::scoped_lock guard(mutex);
        written.add(message);
    }

    juce::StringArray lines() const
    {
        const std::scoped_lock guard(mutex);
        return written;
    }

private:
    juce::Logger* const before;
    mutable std::mutex mutex;
    juce::StringArray written;

    JUCE_DECLARE_NON_COPYABLE(LogLines)
};

} // namespace tavrin::test
