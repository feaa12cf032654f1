#pragma once

// The command line of melvora-key, apart from reading the file, so that it runs without JUCE:
//   melvora-key <in.wav>      the ending line, then the proposed key as the last line; exit 0
//   melvora-key -h | --help   the usage on standard output; exit 0 (wherever it stands, HelpArgument.h)
// Anything else (an argument that is not UTF-8 included, a "~/" name that cannot be placed), or a file
// that cannot be read: what was wrong on the error stream and exit 2. What was wrong with a file that
// could still be read goes to the error stream as warnings. The file is read only as far as the
// detection goes. A name beginning with "~" is placed in a home folder (HomeFolderNames.h); a
// relative one is left to the system, so the working folder's path is never read.

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace melvora::tools
{
// A recording, read block by block as far as the detection goes.
class Recording
{
public:
    virtual ~Recording() = default;
    virtual int channels() const = 0;
    virtual double sampleRate() const = 0;
    // Fills rows[c][0 .. n) with the next n <= maxFrames frames and returns n; 0 at the end, and where
    // the file fails to give them (failure() then says why).
    virtual std::size_t read(float* const* rows, std::size_t maxFrames) = 0;
    virtual std::string failure() const = 0;
    // What was wrong with the samples read so far.
    virtual std::vector<std::string> sampleWarnings() const = 0;
};

// Opens the file at path, adding what was wrong with its header to warnings, or gives nothing and a
// reason in error.
using RecordingReader = std::function<std::unique_ptr<Recording>(
    const std::string& path, std::vector<std::string>& warnings, std::string& error)>;

// arguments: without the program's name. Returns the exit status.
int runKeyTool(const std::vector<std::string>& arguments, const RecordingReader& read, std::ostream& out,
               std::ostream& err);
} // namespace melvora::tools
