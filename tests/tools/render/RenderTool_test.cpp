#include "tests/tools/host/WavBytes.h"
#include "tests/tools/render/RenderToolProcess.h"
#include "tools/host/WavFile.h"

#include <gtest/gtest.h>

// melvora-render's audio command on arguments and files that it must refuse or read with a warning.

namespace
{
class RenderTool : public testing::Test
{
protected:
    juce::TemporaryFile input{".wav"};
    juce::TemporaryFile output{".wav"};

    void write(const wavBytes::Bytes& file) const
    {
        wavBytes::writeFile(input.getFile().getFullPathName().toStdString(), file);
    }
};

TEST_F(RenderTool, AUsageErrorNamesTheArgumentAndWhy)
{
    const struct
    {
        juce::StringArray arguments;
        const char* problem;
    } cases[] = {
        {{"--block", "0", "a.wav", "b.wav"},
         "--block 0: the block size is a whole number of samples from 1 to 1048576"},
        {{"--block", "abc", "a.wav", "b.wav"}, "--block abc: the block size is a whole number"},
        {{"--block", "99999999999999999999", "a.wav", "b.wav"}, "--block 99999999999999999999: the block size"},
        {{"--param", "PitchCorrect", "a.wav", "b.wav"}, "--param PitchCorrect: expects NAME=VALUE"},
        {{"--frobnicate", "a.wav", "b.wav"}, "unknown option --frobnicate"},
        {{"a.wav", "b.wav", "--block"}, "--block needs a value"},
        {{"a.wav"}, "expects an input and an output WAV file, not 1 file(s)"},
    };
    for (const auto& c : cases)
    {
        juce::String said;
        EXPECT_EQ(renderTool::run(c.arguments, said), 2) << c.problem;
        EXPECT_TRUE(said.startsWith("melvora-render: " + juce::String(c.problem))) << said;
        EXPECT_TRUE(said.contains("\nusage: melvora-render")) << said;
    }
}

TEST_F(RenderTool, HelpPrintsTheUsageAndSucceeds)
{
    for (const char* option : {"-h", "--help"})
    {
        juce::String said;
        EXPECT_EQ(renderTool::run({option}, said), 0) << option;
        EXPECT_TRUE(said.startsWith("usage: melvora-render")) << said;
    }
}

// A folder named as the output is refused before any work, whether it is empty or not, and stays as
// it was.
TEST_F(RenderTool, AFolderAsTheOutputIsRefusedAndKept)
{
    write(wavBytes::wav16(44100, 1, 4410));
    const juce::TemporaryFile folders;
    const auto empty = folders.getFile().getChildFile("empty");
    const auto full = folders.getFile().getChildFile("full");
    ASSERT_TRUE(empty.createDirectory() && full.getChildFile("take.wav").create());
    const struct
    {
        juce::StringArray arguments;
        juce::File folder;
    } cases[] = {
        {{input.getFile().getFullPathName(), empty.getFullPathName()}, empty},
        {{input.getFile().getFullPathName(), full.getFullPathName()}, full},
        {{"--screenshot", empty.getFullPathName()}, empty},
        {{"--screenshot", full.getFullPathName()}, full},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments.joinIntoString(" "));
        juce::String said;
        EXPECT_EQ(renderTool::run(c.arguments, said), 1);
        EXPECT_EQ(said, "melvora-render: " + c.folder.getFullPathName() + " is a folder; the output must be a file\n");
        EXPECT_TRUE(c.folder.isDirectory());
    }
    EXPECT_TRUE(full.getChildFile("take.wav").existsAsFile());
    folders.getFile().deleteRecursively();
}

// Refused files are refused before the plug-in is loaded, and nothing is written.
TEST_F(RenderTool, AnUnreadableOrUnsupportedFileIsRefusedWithItsReason)
{
    using namespace wavBytes;
    const struct
    {
        const char* name;
        Bytes file;
        const char* reason;
    } cases[] = {
        {"header alone", riff({chunk("fmt ", formatContents({})), chunk("data", {}, 44100 * 2 * 3)}),
         " holds no audio (its header claims 264600 bytes of it, the file holds 0 bytes)"},
        {"8 kHz", wav16(8000, 1, 8000), " is at 8000 Hz, below the rates Melvora processes (11025 Hz to 768000 Hz)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        write(c.file);
        output.getFile().deleteFile();
        juce::String said;
        EXPECT_EQ(renderTool::run({input.getFile().getFullPathName(), output.getFile().getFullPathName()}, said), 1);
        EXPECT_EQ(said, "melvora-render: " + input.getFile().getFullPathName() + c.reason + "\n");
        EXPECT_FALSE(output.getFile().exists());
    }
    juce::String said;
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getFullPathName();
    EXPECT_EQ(renderTool::run({folder, output.getFile().getFullPathName()}, said), 1);
    EXPECT_EQ(said, "melvora-render: " + folder + " is a folder, not a WAV file\n");
}

// A recording cut while it was written renders what it holds, and says that its header claims more.
TEST_F(RenderTool, ACutRecordingRendersWhatItHoldsWithAWarning)
{
    using namespace wavBytes;
    constexpr int heldFrames = 4410;
    write(riff({chunk("fmt ", formatContents({})), chunk("data", samples16(1, heldFrames), 0x80000000u)}, 0x80000024u));
    juce::String said;
    ASSERT_EQ(renderTool::run(
                  {"--param", "DryWet=0", input.getFile().getFullPathName(), output.getFile().getFullPathName()}, said),
              0)
        << said;
    EXPECT_TRUE(said.contains("melvora-render: warning: " + input.getFile().getFullPathName() +
                              " has a header that claims 2147483648 bytes of audio, more than the 8820 bytes the "
                              "file holds; reading those\n"))
        << said;

    juce::String error;
    const auto rendered = melvora::host::readWav(output.getFile(), error);
    ASSERT_TRUE(rendered) << error;
    EXPECT_EQ(rendered->samples.getNumSamples(), heldFrames);
    EXPECT_TRUE(rendered->warnings.isEmpty());
    // All dry: the held samples come back as they were.
    for (int k = 0; k < heldFrames; ++k)
        ASSERT_EQ(rendered->samples.getSample(0, k), static_cast<float>(static_cast<std::int16_t>(k * 7)) / 32768.0f)
            << k;
}
} // namespace
