#include "tests/support/SpawnedTool.h"
#include "tests/tools/host/WavBytes.h"
#include "tests/tools/render/RenderToolProcess.h"
#include "tools/host/WavFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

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
        // Help is an argument of its own, not an option's value.
        {{"--block", "-h", "a.wav", "b.wav"}, "--block -h: the block size is a whole number"},
    };
    for (const auto& c : cases)
    {
        juce::String said;
        EXPECT_EQ(renderTool::run(c.arguments, said), 2) << c.problem;
        EXPECT_TRUE(said.startsWith("melvora-render: " + juce::String(c.problem))) << said;
        EXPECT_TRUE(said.contains("\nusage: melvora-render")) << said;
    }
}

TEST_F(RenderTool, HelpPrintsTheUsageWhereverItStands)
{
    const juce::StringArray commands[] = {
        {"-h"},
        {"--help"},
        {"--block", "256", "-h"},
        {"in.wav", "out.wav", "--help"},
        {"--param", "PitchCorrect=100", "-h", "in.wav"},
    };
    for (const auto& arguments : commands)
    {
        juce::String said;
        EXPECT_EQ(renderTool::run(arguments, said), 0) << arguments.joinIntoString(" ");
        EXPECT_TRUE(said.startsWith("usage: melvora-render")) << said;
    }
}

// A parameter that the plug-in refuses is a wrong argument like any other, for audio and for the
// picture alike, and nothing is written.
TEST_F(RenderTool, ARefusedParameterIsAUsageError)
{
    write(wavBytes::wav16(44100, 1, 4410));
    const auto audio = juce::StringArray{input.getFile().getFullPathName(), output.getFile().getFullPathName()};
    const auto picture = output.getFile().withFileExtension(".png");
    const struct
    {
        const char* assignment;
        juce::StringArray command;
        const char* problem;
    } cases[] = {
        {"Pitch=1", audio, "unknown parameter 'Pitch'; the plug-in has: Sensitivity, "},
        {"PitchCorrect=101", audio, "parameter PitchCorrect takes 0 to 100 %, not 101"},
        {"Smoothing=5 s", audio, "parameter Smoothing: '5 s' is not a number; it takes 0 to 300 ms"},
        {"Bypass=0.5", audio, "parameter Bypass takes Off, On (or 0 or 1), not 0.5"},
        // Numbers that strtod reads but the plug-in reads as 0.
        {"PitchCorrect=0x10", audio, "parameter PitchCorrect: the plug-in reads '0x10' as 0 %, not 16"},
        {"Transpose=0x0c", audio, "parameter Transpose: the plug-in reads '0x0c' as 0 st, not 12"},
        {"Transpose=0x1p3", audio, "parameter Transpose: the plug-in reads '0x1p3' as 0 st, not 8"},
        // A switch's step is a number too.
        {"Bypass=0x1", audio, "parameter Bypass: the plug-in reads '0x1' as Off, not 1"},
        {"PitchCorrect=full",
         {"--screenshot", picture.getFullPathName()},
         "parameter PitchCorrect: 'full' is not a number; it takes 0 to 100 %"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.assignment);
        juce::StringArray arguments{"--param", c.assignment};
        arguments.addArray(c.command);
        juce::String said;
        EXPECT_EQ(renderTool::run(arguments, said), 2);
        EXPECT_TRUE(said.startsWith("melvora-render: " + juce::String(c.problem))) << said;
        EXPECT_TRUE(said.contains("\nusage: melvora-render")) << said;
        EXPECT_FALSE(output.getFile().exists() || picture.exists());
    }
}

// Values written as a host shows them, unit and all: all dry, the output is the input itself.
TEST_F(RenderTool, AValueWrittenAsTheHostShowsItIsTaken)
{
    using namespace wavBytes;
    constexpr int frames = 4410;
    write(wav16(44100, 1, frames));
    juce::String said;
    ASSERT_EQ(renderTool::run({"--param", "DryWet=0 %", "--param", "PitchCorrect=100%", "--param", "Smoothing=0 ms",
                               "--param", "Transpose=12st", input.getFile().getFullPathName(),
                               output.getFile().getFullPathName()},
                              said),
              0)
        << said;
    juce::String error;
    const auto rendered = melvora::host::readWav(output.getFile(), error);
    ASSERT_TRUE(rendered) << error;
    ASSERT_EQ(rendered->samples.getNumSamples(), frames);
    for (int k = 0; k < frames; ++k)
        ASSERT_EQ(rendered->samples.getSample(0, k), static_cast<float>(static_cast<std::int16_t>(k * 7)) / 32768.0f)
            << k;
}

// File names in UTF-8 beyond ASCII, and an output name at the 255-byte limit, with nothing left beside
// it. (Names that are not UTF-8 are refused: tests/tools/arguments.)
TEST_F(RenderTool, NamesBeyondAsciiAndAtTheLengthLimitAreTaken)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE(folder.getFile().createDirectory());
    const auto named = [&](const char* bytes) { return folder.getFile().getChildFile(juce::String::fromUTF8(bytes)); };
    const auto longest = "x" + juce::String::repeatedString(juce::String::fromUTF8("\xC3\xA9"), 125) + ".wav";
    ASSERT_EQ(longest.getNumBytesAsUTF8(), 255u);
    const struct
    {
        juce::File in;
        juce::File out;
    } cases[] = {
        {named("\xC3\xA9t\xC3\xA9.wav"), named("sortie-\xC3\xA9.wav")},
        {named("in.wav"), folder.getFile().getChildFile(longest)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.out.getFileName());
        wavBytes::writeFile(c.in.getFullPathName().toStdString(), wavBytes::wav16(44100, 1, 4410));
        juce::String said;
        EXPECT_EQ(renderTool::run({"--param", "DryWet=0", c.in.getFullPathName(), c.out.getFullPathName()}, said), 0)
            << said;
        juce::String error;
        const auto rendered = melvora::host::readWav(c.out, error);
        ASSERT_TRUE(rendered) << error;
        EXPECT_EQ(rendered->samples.getNumSamples(), 4410);
        EXPECT_EQ(folder.getFile().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 2);
        c.in.deleteFile();
        c.out.deleteFile();
    }
    folder.getFile().deleteRecursively();
}

// Folders under `root`, nested as deep as it takes for a path `length` bytes long.
std::string deepFolder(const std::string& root, std::size_t length)
{
    std::string folder = root;
    while (folder.size() < length)
    {
        const auto left = length - folder.size() - 1;
        auto part = std::min<std::size_t>(200, left);
        // No part of none left for the last one.
        if (left - part == 1)
            --part;
        folder.append("/").append(part, 'd');
    }
    EXPECT_TRUE(std::filesystem::create_directories(folder));
    return folder;
}

std::set<std::string> entries(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Outputs at the longest paths that the system takes (PATH_MAX counts the zero byte), in folders
// nested that deep, with a short name: each is written, and nothing is left beside it.
TEST_F(RenderTool, OutputsAtTheLongestPathsAreWritten)
{
    write(wavBytes::wav16(44100, 1, 4410));
    const juce::TemporaryFile scratch;
    const std::string root = scratch.getFile().getFullPathName().toStdString();
    const std::string name = "o.wav";
    for (std::size_t length = PATH_MAX - 17; length <= PATH_MAX - 1; ++length)
    {
        SCOPED_TRACE(length);
        const auto folder = deepFolder(root, length - 1 - name.size());
        const auto output = folder + "/" + name;
        ASSERT_EQ(output.size(), length);
        juce::String said;
        EXPECT_EQ(renderTool::run({"--param", "DryWet=0", input.getFile().getFullPathName(), output}, said), 0) << said;
        EXPECT_EQ(entries(folder), std::set<std::string>{name});
        juce::String error;
        const auto rendered = melvora::host::readWav(juce::File(output), error);
        EXPECT_TRUE(rendered && rendered->samples.getNumSamples() == 4410) << error;
        std::filesystem::remove_all(root);
    }
}

// Beside an output whose path leaves room for a temporary name of one hex digit, a name that is taken
// gives way to another digit: with 15 of the 16 taken, every render finds the one left (each draws
// its own digits, so four in a row are never all lucky); with all 16 taken, nothing is written.
TEST_F(RenderTool, ATakenTemporaryNameGivesWayToAnotherOfTheSameLength)
{
    write(wavBytes::wav16(44100, 1, 4410));
    const juce::TemporaryFile scratch;
    const std::string root = scratch.getFile().getFullPathName().toStdString();
    const auto folder = deepFolder(root, PATH_MAX - 3);
    const auto output = folder + "/o";
    ASSERT_EQ(output.size(), std::size_t{PATH_MAX - 1});
    std::set<std::string> taken;
    for (const char digit : std::string("0123456789abcde"))
    {
        taken.insert(std::string(1, digit));
        wavBytes::writeFile(folder + "/" + digit, {});
    }
    auto written = taken;
    written.insert("o");
    for (int render = 0; render < 4; ++render)
    {
        SCOPED_TRACE(render);
        juce::String said;
        EXPECT_EQ(renderTool::run({"--param", "DryWet=0", input.getFile().getFullPathName(), output}, said), 0) << said;
        EXPECT_EQ(entries(folder), written);
        juce::String error;
        const auto rendered = melvora::host::readWav(juce::File(output), error);
        EXPECT_TRUE(rendered && rendered->samples.getNumSamples() == 4410) << error;
    }
    std::filesystem::remove(output);
    wavBytes::writeFile(folder + "/f", {});
    taken.insert("f");
    juce::String said;
    EXPECT_EQ(renderTool::run({input.getFile().getFullPathName(), output}, said), 1);
    EXPECT_EQ(said.toStdString(), "melvora-render: cannot write " + output +
                                      ": every name that fits for a temporary file beside it is taken\n");
    EXPECT_EQ(entries(folder), taken);
    std::filesystem::remove_all(root);
}

// Ctrl-C or SIGTERM in the middle of a render: the half-written file goes, an output that was there
// stays as it was, and the tool ends as the signal ends a process. The input holds hours of silence
// (a sparse file), so the render is still running whenever the signal comes.
TEST_F(RenderTool, ASignalledRenderLeavesNoTemporaryFile)
{
    const juce::TemporaryFile scratch;
    ASSERT_TRUE(scratch.getFile().createDirectory());
    const std::filesystem::path folder = scratch.getFile().getFullPathName().toStdString();
    const auto in = folder / "in.wav";
    const auto out = folder / "out.wav";
    constexpr std::uint32_t dataBytes = 2'000'000'000u;
    wavBytes::writeFile(in.string(), wavBytes::riff({wavBytes::chunk("fmt ", wavBytes::formatContents({})),
                                                     wavBytes::chunk("data", {}, dataBytes)},
                                                    dataBytes + 36));
    std::filesystem::resize_file(in, 44 + std::uintmax_t{dataBytes});
    const wavBytes::Bytes oldTake{'o', 'l', 'd'};
    const auto names = [&]
    {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            found.insert(entry.path().filename().string());
        return found;
    };

    for (const auto& [signal, outputBefore] : {std::pair{SIGINT, true}, std::pair{SIGTERM, false}})
    {
        SCOPED_TRACE(signal);
        std::filesystem::remove(out);
        if (outputBefore)
            wavBytes::writeFile(out.string(), oldTake);
        const auto left = names();
        spawnedTool::Process render(MELVORA_RENDER_TOOL, {in.string(), out.string()});
        ASSERT_GT(render.id(), 0);
        // The temporary file appears once the plug-in is loaded.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        std::string temporary;
        while (temporary.empty() && render.running() && std::chrono::steady_clock::now() < deadline)
        {
            for (const auto& name : names())
                if (!left.contains(name))
                    temporary = name;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(temporary.empty()) << render.said();
        ASSERT_EQ(::kill(render.id(), signal), 0);
        const int status = render.wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status << "\n" << render.said();
        EXPECT_EQ(names(), left);
        // Named after the output, so that one that SIGKILL leaves shows whose it was.
        EXPECT_TRUE(temporary.starts_with("out.wav.melvora_temp") && temporary.ends_with(".tmp")) << temporary;
        if (outputBefore)
        {
            std::ifstream kept(out, std::ios::binary);
            EXPECT_EQ(wavBytes::Bytes(std::istreambuf_iterator<char>(kept), {}), oldTake);
        }
    }
    scratch.getFile().deleteRecursively();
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

// Chunks that some writers name with bytes that are not text are walked past by their sizes.
TEST_F(RenderTool, ChunksWhoseIdsAreNotTextAreWalkedPast)
{
    using namespace wavBytes;
    write(riff({chunk("\x01\x02\xFE\xFF", Bytes(10, 'x')), chunk("fmt ", formatContents({})),
                chunk("\0\0\0\0", Bytes(7, 0), std::nullopt, false), chunk("data", samples16(1, 4410))}));
    juce::String said;
    EXPECT_EQ(renderTool::run({input.getFile().getFullPathName(), output.getFile().getFullPathName()}, said), 0);
    EXPECT_TRUE(said.startsWith("melvora-render: warning: " + input.getFile().getFullPathName() +
                                " lacks the pad byte after an unnamed chunk of odd size\n"))
        << said;
    juce::String error;
    const auto rendered = melvora::host::readWav(output.getFile(), error);
    ASSERT_TRUE(rendered) << error;
    EXPECT_EQ(rendered->samples.getNumSamples(), 4410);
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
