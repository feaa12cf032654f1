#pragma once

// The command line of melvora-key, apart from reading the file, so that it runs without JUCE:
//   melvora-key <in.wav>      the ending line, then the proposed key as the last line; exit 0
//   melvora-key -h | --help   the usage on standard output; exit 0
// Anything else, or a file that cannot be read: what was wrong on the error stream and exit 2. What
// was wrong with a file that could still be read goes to the error stream as warnings.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace melvora::tools
{
struct Recording
{
    std::vector<std::vector<float>> channels; // one vector per channel, all of one length
    double sampleRate = 0.0;
};

// Reads the file at path, adding what was wrong with it to warnings, or gives nothing and a reason in
// error.
using RecordingReader = std::function<std::optional<Recording>(const std::string& path,
                                                               std::vector<std::string>& warnings, std::string& error)>;

// arguments: without the program's name. Returns the exit status.
int runKeyTool(const std::vector<std::string>& arguments, const RecordingReader& read, std::ostream& out,
               std::ostream& err);
} // namespace melvora::tools
