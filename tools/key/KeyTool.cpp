/*
 * Runs the melvora-key command line: help first, then a UTF-8 check of the arguments, then exactly
 * one argument that is not an option, placed through the home-folder rule, then the injected
 * reader opens the recording. Key detection pulls frames from that recording only until it ends;
 * warnings, any read failure and finally the ending line and key name are written, with exit 0 for
 * success or help and 2 for every refusal.
 */
#include "tools/key/KeyTool.h"

#include "tools/host/HelpArgument.h"
#include "tools/host/HomeFolderNames.h"
#include "tools/host/Utf8Arguments.h"
#include "tools/key/KeyOfAudio.h"

#include <ostream>

namespace melvora::tools
{
namespace
{
constexpr const char* usage =
    "usage: melvora-key <in.wav>\n"
    "       melvora-key -h | --help\n"
    "Runs \"Learn key\" over a recording as the plug-in hears it (silent blocks skipped) and prints\n"
    "when and why the detection ended, then the proposed key as the last line (\"F# minor\",\n"
    "\"Bb major\", or \"none\" when the recording ends first or no key is found).\n"
    "The detection ends as soon as one key has held for over a second, or after 10 s of audio\n"
    "that is not silent.\n";
} // namespace

int runKeyTool(const std::vector<std::string>& arguments, const RecordingReader& read, std::ostream& out,
               std::ostream& err)
{
    // Help is checked before anything else, so it wins over arguments that would otherwise be
    // refused.
    if (host::asksForHelp(arguments))
    {
        out << usage;
        return 0;
    }
    if (const auto refusal = host::argumentNotUtf8(arguments); !refusal.empty())
    {
        err << "melvora-key: " << refusal << "\n" << usage;
        return 2;
    }
    // The first argument starting with "-" is reported as an unknown option; only when there is
    // none does the count message follow, e.g. ["a.wav", "-x"] gives "unknown option -x".
    if (arguments.size() != 1 || arguments[0].starts_with("-"))
    {
        for (const auto& argument : arguments)
            if (argument.starts_with("-"))
            {
                err << "melvora-key: unknown option " << argument << "\n" << usage;
                return 2;
            }
        err << "melvora-key: expects one recording and nothing else, not " << arguments.size() << " arguments\n"
            << usage;
        return 2;
    }
    std::string error;
    const auto path = host::withHomeFolder(arguments[0], error);
    if (!path)
    {
        err << "melvora-key: " << error << "\n";
        return 2;
    }
    // Header warnings are printed even when the file then cannot be opened, ahead of the reason.
    std::vector<std::string> warnings;
    const auto recording = read(*path, warnings, error);
    for (const auto& warning : warnings)
        err << "melvora-key: warning: " << warning << "\n";
    if (recording == nullptr)
    {
        err << "melvora-key: " << error << "\n";
        return 2;
    }
    const auto proposal = keyOfFrames(recording->channels(), recording->sampleRate(),
                                      [&](float* const* rows, std::size_t n) { return recording->read(rows, n); });
    // These cover only the samples the detection pulled, not the whole file.
    for (const auto& warning : recording->sampleWarnings())
        err << "melvora-key: warning: " << warning << "\n";
    // A read failure makes read return 0, which keyOfFrames takes for the end of the recording, so
    // the proposal is thrown away here and the run exits 2.
    if (const auto failure = recording->failure(); !failure.empty())
    {
        err << "melvora-key: " << failure << "\n";
        return 2;
    }
    out << keyEndingDescription(proposal) << "\n" << keyProposalName(proposal) << std::endl;
    return 0;
}
} // namespace melvora::tools
