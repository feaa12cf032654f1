#include "tools/key/KeyTool.h"

#include "tests/dsp/keydetect/KeyMaterial.h"
#include "tests/tools/host/WavBytes.h"
#include "tools/key/RecordingFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <unistd.h>

namespace
{
using melvora::tools::Recording;

struct Run
{
    int status;
    std::string out;
    std::string err;
    int reads;
};

// Runs the tool on arguments with a reader that serves `recording` (or fails) and counts its calls.
Run run(const std::vector<std::string>& arguments, const std::optional<Recording>& recording = std::nullopt)
{
    std::ostringstream out, err;
    int reads = 0;
    const auto read = [&](const std::string& path, std::vector<std::string>&,
                          std::string& error) -> std::optional<Recording>
    {
        ++reads;
        if (!recording)
            error = "cannot read " + path;
        return recording;
    };
    const int status = melvora::tools::runKeyTool(arguments, read, out, err);
    return {status, out.str(), err.str(), reads};
}

TEST(KeyTool, HelpPrintsTheUsageAndSucceeds)
{
    for (const char* option : {"-h", "--help"})
    {
        const auto result = run({option});
        EXPECT_EQ(result.status, 0) << option;
        EXPECT_EQ(result.out.rfind("usage: melvora-key <in.wav>\n", 0), 0u) << option;
        EXPECT_NE(result.out.find("10 s"), std::string::npos) << option;
        EXPECT_EQ(result.err, "") << option;
        EXPECT_EQ(result.reads, 0) << option;
    }
}

TEST(KeyTool, WrongArgumentsAndUnreadableFilesFail)
{
    const struct
    {
        std::vector<std::string> arguments;
        const char* problem;
    } cases[] = {
        {{}, "expects one recording and nothing else, not 0 arguments"},
        {{"a.wav", "b.wav"}, "expects one recording and nothing else, not 2 arguments"},
        {{"-h", "a.wav"}, "expects one recording and nothing else, not 2 arguments"},
        {{"--verbose"}, "unknown option --verbose"},
        {{"a.wav", "-x"}, "unknown option -x"},
    };
    for (const auto& c : cases)
    {
        const auto result = run(c.arguments);
        EXPECT_EQ(result.status, 2) << c.problem;
        EXPECT_EQ(result.err.rfind("melvora-key: " + std::string(c.problem) + "\nusage: melvora-key", 0), 0u)
            << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.reads, 0);
    }
    const auto missing = run({"missing.wav"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "melvora-key: cannot read missing.wav\n");
    EXPECT_EQ(missing.out, "");
}

// The ending line comes before the key, which stays the last line.
TEST(KeyTool, PrintsTheEndingThenTheKey)
{
    const double rate = 44100.0;
    Recording cadence{keyMaterial::render(keyMaterial::cadence({7, true}, 8.0), keyMaterial::Instrument::organ, rate,
                                          2, 8.0),
                      rate};
    const auto result = run({"g.wav"}, cadence);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const auto lines = result.out.find('\n');
    ASSERT_NE(lines, std::string::npos);
    EXPECT_EQ(result.out.rfind("ended at ", 0), 0u);
    EXPECT_NE(result.out.find(": one key held for over a second\n"), std::string::npos);
    EXPECT_EQ(result.out.substr(lines + 1), "G major\n");

    Recording brief{keyMaterial::render(keyMaterial::cadence({7, true}, 1.0), keyMaterial::Instrument::organ, rate, 1,
                                        1.0),
                    rate};
    EXPECT_EQ(run({"short.wav"}, brief).out,
              "the recording ended before the detection did (1.00 s long, 1.00 s of non-silent audio heard)\nnone\n");
}

class KeyToolFiles : public testing::Test
{
protected:
    std::string path = testing::TempDir() + "key-tool-" + std::to_string(::getpid()) + ".wav";
    void TearDown() override { std::remove(path.c_str()); }

    ::Run runOn(const std::string& file)
    {
        std::ostringstream out, err;
        const int status = melvora::tools::runKeyTool({file}, melvora::tools::readRecordingFile, out, err);
        return {status, out.str(), err.str(), 1};
    }
};

// The damaged and unsupported files as a user meets them: what was wrong goes to the error stream, and
// only a file that could be read runs the detection.
TEST_F(KeyToolFiles, DamagedAndUnsupportedFilesSayWhatWasWrong)
{
    using namespace wavBytes;
    Format format;
    format.rate = 44100;
    const struct
    {
        const char* name;
        Bytes file;
        int status;
        const char* err;
    } cases[] = {
        {"cut recording", riff({chunk("fmt ", formatContents(format)), chunk("data", samples16(1, 4410), 0x80000000u)}),
         0,
         " has a header that claims 2147483648 bytes of audio, more than the 8820 bytes the file holds; reading those"},
        {"header alone", riff({chunk("fmt ", formatContents(format)), chunk("data", {}, 44100 * 2 * 3)}), 2,
         " holds no audio (its header claims 264600 bytes of it, the file holds 0 bytes)"},
        {"8 kHz", wav16(8000, 1, 8000 * 14), 2,
         " is at 8000 Hz, below the rates Melvora processes (11025 Hz to 768000 Hz)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        writeFile(path, c.file);
        const auto result = runOn(path);
        EXPECT_EQ(result.status, c.status);
        const auto prefix = c.status == 0 ? "melvora-key: warning: " : "melvora-key: ";
        EXPECT_EQ(result.err, prefix + path + c.err + "\n");
        // The cut recording is 0.1 s long: the detection runs and ends with the recording.
        EXPECT_EQ(result.out, c.status == 0 ? "the recording ended before the detection did (0.10 s long, 0.10 s of "
                                              "non-silent audio heard)\nnone\n"
                                            : "");
    }
}

TEST_F(KeyToolFiles, AFolderOrAMissingFileIsNamedForWhatItIs)
{
    EXPECT_EQ(runOn(path).err, "melvora-key: " + path + " does not exist\n");
    const auto folder = runOn(testing::TempDir());
    EXPECT_EQ(folder.status, 2);
    EXPECT_EQ(folder.err, "melvora-key: " + testing::TempDir() + " is a folder, not a WAV file\n");
}
} // namespace
