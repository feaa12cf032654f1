#pragma once

// Writing a file that the user names, without losing what was there: the new contents go into a
// temporary file beside it, which takes the name by a rename only once it has been written and
// checked. A folder at the name is refused and never replaced. The temporary file is named
// "<target's name>.melvora_temp<hex>.tmp" ("melvora_temp<hex>.tmp" where that name or its path would
// be too long, and where even that path would pass the system's limit, as many random hex digits
// alone as fit; other digits where a name is taken), and removed by SIGINT and SIGTERM too
// (RemovalOnInterrupt.h). Any thread; allocates.

#include <juce_core/juce_core.h>

#include <functional>

namespace melvora::host
{
// Writes and checks `temporary`; false with `error` set when that fails.
using FileWriter = std::function<bool(const juce::File& temporary, juce::String& error)>;

// The reason that `target` cannot be written to, checked before any work: empty when it can be tried.
juce::String refusedOutput(const juce::File& target);

// Replaces `target` with what `write` puts into a temporary file beside it; false with `error` set,
// and `target` as it was, when every name that fits for that file is taken, or the write or the
// rename fails.
bool replaceFile(const juce::File& target, const FileWriter& write, juce::String& error);
} // namespace melvora::host
