/*
 * Exercises runKeyTool, the command-line front of the key detection, through its reader parameter.
 * Most tests pass a lambda that serves MemoryRecording objects from vectors and counts its calls
 * and the frames handed out. That lets them check that help and usage errors open nothing, and
 * that a long recording is read only as far as the detection goes. The KeyToolFiles fixture
 * instead passes readRecordingFile on WAV bytes written to a temporary path, so damaged,
 * unsupported and oddly named files reach the tool as a user's would. Each test checks the exit
 * status, the standard output and the error stream.
 */
#include "tools/key/KeyTool.h"

#include "tests/dsp/keydetect/KeyMaterial.h"
#include "tests/tools/host/WavBytes.h"
#include "tools/key/KeyOfAudio.h"
#include "tools/key/RecordingFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <unistd.h>

namespace
{
// A recording in memory, one vector per channel.
class MemoryRecording final : public melvora::tools::Recording
{
public:
    // position: where the reading has come to, kept by the caller.
    MemoryRecording(std::vector<std::vector<float>> samples, double rate, std::size_t& position)
        : samples(std::move(samples)),
          rate(rate),
          position(position)
    {
    }
    int channels() const override { return static_cast<int>(samples.size()); }
    double sampleRate() const override { return rate; }
    // Serves min(maxFrames, frames left) from every channel at the shared position and advances
    // it, so once the end is reached each call returns 0. Channel 0's length stands for all
    // channels, so every channel must be at least that long.
    std::size_t read(float* const* rows, std::size_t maxFrames) override
    {
        const auto n = std::min(maxFrames, samples[0].size() - position);
        for (std::size_t c = 0; c < samples.size(); ++c)
            std::copy_n(samples[c].begin() + static_cast<std::ptrdiff_t>(position), n, rows[c]);
        position += n;
        return n;
    }
    // A recording in memory has no failure and no sample warnings to report, so both come back
    // empty.
    std::string failure() const override { return {}; }
    std::vector<std::string> sampleWarnings() const override { return {}; }

private:
    std::vector<std::vector<float>> samples;
    double rate;
    // A reference, so the count of frames served outlives the recording once the tool discards it,
    // and run can return it.
    std::size_t& position;
};

// The outcome of one tool run. run fills reads and framesRead by counting, while
// KeyToolFiles::runOn sets reads to 1 and leaves framesRead at 0.
struct Run
{
    int status;
    std::string out;
    std::string err;
    int reads;
    std::size_t framesRead = 0;
};

// Runs the tool on arguments with a reader that serves `samples` at `rate` (or fails when there are
// none) and counts its calls.
Run run(const std::vector<std::string>& arguments, const std::vector<std::vector<float>>& samples = {},
        double rate = 44100.0)
{
    std::ostringstream out, err;
    int reads = 0;
    std::size_t framesRead = 0;
    // Each call builds a new MemoryRecording from a copy of samples, and every such recording adds
    // its progress to the one framesRead.
    const auto read = [&](const std::string& path, std::vector<std::string>&,
                          std::string& error) -> std::unique_ptr<melvora::tools::Recording>
    {
        ++reads;
        // An empty sample list makes the reader fail as a missing file would: the error text is
        // set and nullptr returned.
        if (samples.empty())
        {
            error = "cannot read " + path;
            return nullptr;
        }
        return std::make_unique<MemoryRecording>(samples, rate, framesRead);
    };
    const int status = melvora::tools::runKeyTool(arguments, read, out, err);
    return {status, out.str(), err.str(), reads, framesRead};
}

// Wherever it stands, before anything else is judged.
TEST(KeyTool, HelpPrintsTheUsageAndSucceeds)
{
    // Help stands first, last, beside a file name and beside an option the tool would otherwise
    // refuse (--verbose). Each must still print the usage, exit 0 and never call the reader.
    const std::vector<std::string> commands[] = {
        {"-h"}, {"--help"}, {"-h", "a.wav"}, {"a.wav", "--help"}, {"--verbose", "-h"}, {"\xE0.wav", "--help"},
    };
    for (const auto& arguments : commands)
    {
        SCOPED_TRACE(arguments.size() == 1 ? arguments[0] : arguments[0] + " " + arguments[1]);
        const auto result = run(arguments);
        EXPECT_EQ(result.status, 0);
        // rfind from position 0 returns 0 only when the output starts with the usage line.
        EXPECT_EQ(result.out.rfind("usage: melvora-key <in.wav>\n", 0), 0u) << result.out;
        EXPECT_NE(result.out.find("10 s"), std::string::npos);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.reads, 0);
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
        {{"--verbose"}, "unknown option --verbose"},
        {{"a.wav", "-x"}, "unknown option -x"},
    };
    for (const auto& c : cases)
    {
        const auto result = run(c.arguments);
        // Usage errors exit with status 2 before any file is read, and the error stream starts
        // with the problem followed by the usage.
        EXPECT_EQ(result.status, 2) << c.problem;
        EXPECT_EQ(result.err.rfind("melvora-key: " + std::string(c.problem) + "\nusage: melvora-key", 0), 0u)
            << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.reads, 0);
    }
    // With no samples the reader fails; its error text follows the tool's name, the status is 2
    // and nothing goes to standard output.
    const auto missing = run({"missing.wav"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "melvora-key: cannot read missing.wav\n");
    EXPECT_EQ(missing.out, "");
}

// The ending line comes before the key, which stays the last line.
TEST(KeyTool, PrintsTheEndingThenTheKey)
{
    const double rate = 44100.0;
    // Root 7 in major, which keyProposalName spells G major.
    const auto cadence =
        keyMaterial::render(keyMaterial::cadence({7, true}, 8.0), keyMaterial::Instrument::organ, rate, 2, 8.0);
    const auto result = run({"g.wav"}, cadence, rate);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // lines marks the end of the first line; everything after it must be exactly the key line, so
    // the key is the second and last line.
    const auto lines = result.out.find('\n');
    ASSERT_NE(lines, std::string::npos);
    EXPECT_EQ(result.out.rfind("ended at ", 0), 0u);
    EXPECT_NE(result.out.find(": one key held for over a second\n"), std::string::npos);
    EXPECT_EQ(result.out.substr(lines + 1), "G major\n");

    const auto brief =
        keyMaterial::render(keyMaterial::cadence({7, true}, 1.0), keyMaterial::Instrument::organ, rate, 1, 1.0);
    // A one-second mono cadence with no silence runs out before the detection ends, so the seconds
    // heard equal its length and the key is none.
    EXPECT_EQ(run({"short.wav"}, brief, rate).out,
              "the recording ended before the detection did (1.00 s long, 1.00 s of non-silent audio heard)\nnone\n");
}

// The detection ends within seconds: the rest of a long recording is never read.
TEST(KeyTool, ReadsTheRecordingOnlyAsFarAsTheDetectionGoes)
{
    const double rate = 44100.0;
    const auto cadence =
        keyMaterial::render(keyMaterial::cadence({7, true}, 60.0), keyMaterial::Instrument::organ, rate, 1, 60.0);
    const auto result = run({"long.wav"}, cadence, rate);
    EXPECT_EQ(result.out.substr(result.out.find('\n') + 1), "G major\n");
    // stod reads the seconds after "ended at " and stops at the " s" that follows them.
    const auto ended = std::stod(result.out.substr(std::string("ended at ").size()));
    // Reading may pass the point where the detection ended by less than one host block, and must
    // stop well short of the end: under 30 s of the 60 s.
    EXPECT_LT(result.framesRead, ended * rate + melvora::tools::hostBlockSize);
    EXPECT_LT(result.framesRead, cadence[0].size() / 2);
}

class KeyToolFiles : public testing::Test
{
protected:
    // The process id keeps concurrent test processes off each other's file. TearDown removes
    // whatever path holds at the end, including a path a test reassigns.
    std::string path = testing::TempDir() + "key-tool-" + std::to_string(::getpid()) + ".wav";
    void TearDown() override { std::remove(path.c_str()); }

    ::Run runOn(const std::string& file)
    {
        std::ostringstream out, err;
        const int status = melvora::tools::runKeyTool({file}, melvora::tools::readRecordingFile, out, err);
        // readRecordingFile is passed straight through, so nothing counts its calls.
        return {status, out.str(), err.str(), 1};
    }
};

// The damaged and unsupported files as a user meets them: what was wrong goes to the error stream, and
// only a file that could be read runs the detection.
TEST_F(KeyToolFiles, DamagedAndUnsupportedFilesSayWhatWasWrong)
{
    using namespace wavBytes;
    // Only the rate is set; the other fields keep their WavBytes defaults.
    Format format;
    format.rate = 44100;
    const struct
    {
        const char* name;
        Bytes file;
        // 0 for a file read with a warning, 2 for one refused.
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
        {"chunks whose ids are not text",
         riff({chunk("\x01\x02\xFE\xFF", Bytes(10, 'x')), chunk("fmt ", formatContents(format)),
               chunk("\0\0\0\0", Bytes(7, 0), std::nullopt, false), chunk("data", samples16(1, 4410))}),
         0, " lacks the pad byte after an unnamed chunk of odd size"},
    };
    // The numbers in the messages follow from the bytes. 4410 mono 16-bit frames hold 8820 bytes,
    // 44100 * 2 * 3 claims 264600 bytes, and 8000 Hz lies below the 11025 Hz floor, so that file
    // is refused.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same path, so a single file is left for TearDown.
        writeFile(path, c.file);
        const auto result = runOn(path);
        EXPECT_EQ(result.status, c.status);
        // A readable file's problem is a warning and the run still exits 0; a refused file's
        // problem is an error with status 2.
        const auto prefix = c.status == 0 ? "melvora-key: warning: " : "melvora-key: ";
        EXPECT_EQ(result.err, prefix + path + c.err + "\n");
        // The files read are 0.1 s long: the detection runs and ends with the recording.
        EXPECT_EQ(result.out, c.status == 0 ? "the recording ended before the detection did (0.10 s long, 0.10 s of "
                                              "non-silent audio heard)\nnone\n"
                                            : "");
    }
}

// Samples are read block by block: those that are not numbers are counted as they come, and said once.
TEST_F(KeyToolFiles, SamplesThatAreNotNumbersAreCountedInOneWarning)
{
    using namespace wavBytes;
    Format floats;
    // Tag 3 with 32 bits declares float samples.
    floats.tag = 3;
    floats.bits = 32;
    Bytes samples;
    // k = 0, 1000, 2000, 3000 and 4000 get the other bit pattern: the five samples that the single
    // warning must count across all blocks.
    for (int k = 0; k < 4410; ++k)
        put32(samples, k % 1000 == 0 ? 0x7FC00000u : 0u);
    writeFile(path, riff({chunk("fmt ", formatContents(floats)), chunk("data", samples)}));
    const auto result = runOn(path);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "melvora-key: warning: " + path +
                              " holds 5 sample(s) that are not finite numbers (infinite, NaN or beyond float "
                              "range); read as 0\n");
}

// A name is the bytes given, beyond ASCII too.
TEST_F(KeyToolFiles, ANameBeyondAsciiIsRead)
{
    // Reassigning path before writing makes TearDown remove this file rather than the default
    // name.
    path = testing::TempDir() + "cl\xC3\xA9-" + std::to_string(::getpid()) + ".wav";
    wavBytes::writeFile(path, wavBytes::wav16(44100, 1, 4410));
    const auto result = runOn(path);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // Only the text after the first line is checked: 0.1 s is too short for the detection to end,
    // so the key is none.
    EXPECT_EQ(result.out.substr(result.out.find('\n') + 1), "none\n");
}

TEST_F(KeyToolFiles, AFolderOrAMissingFileIsNamedForWhatItIs)
{
    // Nothing has written the fixture's path in this test, so it is reported as missing. The
    // status is not checked here.
    EXPECT_EQ(runOn(path).err, "melvora-key: " + path + " does not exist\n");
    // Passing the temporary directory itself gives the tool a folder, which it names as such and
    // refuses with status 2.
    const auto folder = runOn(testing::TempDir());
    EXPECT_EQ(folder.status, 2);
    EXPECT_EQ(folder.err, "melvora-key: " + testing::TempDir() + " is a folder, not a WAV file\n");
}
} // namespace
