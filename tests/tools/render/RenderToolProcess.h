#pragma once

// melvora-render run as a user runs it, from the tests of its commands.

#include "tests/support/SpawnedTool.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace renderTool
{
// The tool's exit code and what it wrote (standard output and error together); -1 when it does not
// start or outlives a generous time-out that only a hanging tool reaches.
inline int run(const juce::StringArray& arguments, juce::String& output)
{
    std::vector<std::string> bytes;
    for (const auto& argument : arguments)
        bytes.push_back(argument.toStdString());
    std::string said;
    const int code = spawnedTool::run(MELVORA_RENDER_TOOL, bytes, said);
    // Read by its length: the bytes are copied as they are, whatever they hold.
    output = juce::String::fromUTF8(said.data(), static_cast<int>(said.size()));
    return code;
}
} // namespace renderTool
