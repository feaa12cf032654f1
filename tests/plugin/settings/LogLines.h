#pragma once

// The lines given to the framework's log while it lives, from any thread, and the file-system user each
// was written with: a host's log file is opened with the writing thread's rights. The logger in place
// before is put back afterwards.

#include <juce_core/juce_core.h>

#include <mutex>
#include <sys/fsuid.h>
#include <vector>

namespace tavrin::test
{

class LogLines final : public juce::Logger
{
public:
    LogLines() : before(juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger(this); }
    ~LogLines() override { juce::Logger::setCurrentLogger(before); }

    void logMessage(const juce::String& message) override
    {
        const auto writer = static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1)));
        const std::scoped_lock guard(mutex);
        written.add(message);
        writtenBy.push_back(writer);
    }

    juce::StringArray lines() const
    {
        const std::scoped_lock guard(mutex);
        return written;
    }

    // Line by line, whose file-system rights wrote it.
    std::vector<uid_t> writers() const
    {
        const std::scoped_lock guard(mutex);
        return writtenBy;
    }

private:
    juce::Logger* const before;
    mutable std::mutex mutex;
    juce::StringArray written;
    std::vector<uid_t> writtenBy;

    JUCE_DECLARE_NON_COPYABLE(LogLines)
};

} // namespace tavrin::test
