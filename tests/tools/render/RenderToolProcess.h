#pragma once

// melvora-render run as a user runs it, from the tests of its commands.

#include <juce_core/juce_core.h>

namespace renderTool
{
// The tool's exit code and what it wrote (standard output and error together); -1 when it does not
// start, -2 when it outlives a generous time-out that only a hanging tool reaches.
inline int run(const juce::StringArray& arguments, juce::String& output)
{
    juce::StringArray command{MELVORA_RENDER_TOOL};
    command.addArray(arguments);
    juce::ChildProcess tool;
    if (!tool.start(command))
        return -1;
    output = tool.readAllProcessOutput();
    return tool.waitForProcessToFinish(120000) ? static_cast<int>(tool.getExitCode()) : -2;
}
} // namespace renderTool
