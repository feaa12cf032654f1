#include "tests/support/ScopedVariable.h"
#include "tests/support/SpawnedTool.h"
#include "tests/tools/host/WavBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>

// Arguments are bytes: each tool refuses one that is not UTF-8 with exit status 2 and says which, with
// the bytes that are not UTF-8 shown as \xNN, before anything reads it as text; and so does a tool
// that needs a working folder or a home folder whose path is not UTF-8.

namespace
{
const std::string render = MELVORA_RENDER_TOOL;
const std::string key = MELVORA_KEY_TOOL;
const std::string melody = MELVORA_EXAMPLE_MELODY_TOOL;
const std::string pitchReport = MELVORA_PITCH_REPORT_TOOL;

std::string toolName(const std::string& program)
{
    return std::filesystem::path(program).filename().string();
}

// A folder of the test's own, removed with what it holds.
class ToolArguments : public testing::Test
{
protected:
    std::string folder;

    void SetUp() override
    {
        std::string pattern = testing::TempDir() + "tool-arguments-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern + "/";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::set<std::string> entries(const std::string& in) const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(in))
            names.insert(entry.path().filename().native());
        return names;
    }
};

void expectNoSanitizerReport(const std::string& said)
{
    EXPECT_EQ(said.find("Sanitizer"), std::string::npos) << said;
    EXPECT_EQ(said.find("runtime error"), std::string::npos) << said;
}

TEST_F(ToolArguments, AnArgumentThatIsNotUtf8IsRefusedByEveryTool)
{
    const std::string as(120, 'a');
    const struct
    {
        std::string bytes;
        std::string shown;
    } names[] = {
        {"\xE0" + as, "\\xE0" + as},                  // a lead byte without its continuation
        {"\x80" + as, "\\x80" + as},                  // a continuation without its lead
        {"\xE0 faire.wav", "\\xE0 faire.wav"},        // Latin-1
        {"\xC1\xA1\xC1\xA1", "\\xC1\\xA1\\xC1\\xA1"}, // "aa" in overlong forms
        {"caf\xC3\xA9\xE9", "caf\xC3\xA9\\xE9"},      // UTF-8, then Latin-1
    };
    const std::string wav = folder + "in.wav";
    const std::string out = folder + "out.wav";
    wavBytes::writeFile(wav, wavBytes::wav16(44100, 1, 4410));
    const std::string name = "NAME";
    const struct
    {
        const std::string& tool;
        std::vector<std::string> arguments; // NAME stands for the name
    } commands[] = {
        {render, {name, out}}, {render, {wav, name}}, {render, {"--param", "DryWet=0", wav, out, "--plugin", name}},
        {key, {name}},         {melody, {name}},      {pitchReport, {wav, name}},
    };
    for (const auto& n : names)
    {
        // Each name names a readable recording: only its bytes are wrong.
        wavBytes::writeFile(folder + n.bytes, wavBytes::wav16(44100, 1, 4410));
        const auto before = entries(folder);
        for (const auto& c : commands)
        {
            auto arguments = c.arguments;
            for (auto& argument : arguments)
                if (argument == name)
                    argument = folder + n.bytes;
            SCOPED_TRACE(toolName(c.tool) + " " + n.shown);
            std::string said;
            EXPECT_EQ(spawnedTool::run(c.tool, arguments, said), 2) << said;
            EXPECT_EQ(said.rfind(toolName(c.tool) + ": argument \"" + folder + n.shown +
                                     "\" is not valid UTF-8 (stray bytes shown as \\xNN)",
                                 0),
                      0u)
                << said;
            expectNoSanitizerReport(said);
            EXPECT_EQ(entries(folder), before);
        }
        std::filesystem::remove(folder + n.bytes);
    }
}

// "-h" or "--help" as an argument of its own, wherever it stands: the usage on standard output, exit
// status 0, and nothing written, whatever else is given (render and key have tests of their own).
TEST_F(ToolArguments, HelpIsTheUsageOnStandardOutputAndWritesNothing)
{
    const struct
    {
        const std::string& tool;
        std::vector<std::string> arguments;
    } commands[] = {
        {melody, {"-h"}},
        {melody, {"--help"}},
        {melody, {"out.wav", "-h"}},
        {melody, {"\xE0.wav", "--help"}},
        {pitchReport, {"-h"}},
        {pitchReport, {"--help"}},
        {pitchReport, {"a.wav", "b.wav", "--help"}},
        {pitchReport, {"--tolerance", "10", "-h", "a.wav"}},
    };
    for (const auto& c : commands)
    {
        std::string shown;
        for (const auto& argument : c.arguments)
            shown += " " + argument;
        SCOPED_TRACE(toolName(c.tool) + shown);
        // The shell sends standard error away, so that only standard output is read.
        std::vector<std::string> arguments{"-c", "exec \"$@\" 2>/dev/null", "sh", c.tool};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        std::string out;
        EXPECT_EQ(spawnedTool::run("/bin/sh", arguments, out, folder), 0) << out;
        EXPECT_EQ(out.rfind("usage: " + toolName(c.tool) + " ", 0), 0u) << out;
        std::string said;
        EXPECT_EQ(spawnedTool::run(c.tool, c.arguments, said, folder), 0) << said;
        EXPECT_EQ(said, out) << "standard error is not empty";
        EXPECT_TRUE(entries(folder).empty());
    }
}

// JUCE reads the working folder for a relative name, and its plug-in hosting reads it always.
TEST_F(ToolArguments, AWorkingFolderThatIsNotUtf8IsRefusedWhereAToolReadsIt)
{
    // Long enough after the stray byte for JUCE's overrun to pass its allocation's rounding.
    const std::string tail(40, 'b');
    const std::string shownFolder = folder + "dossier-\\xE0" + tail;
    const std::string here = folder + "dossier-\xE0" + tail;
    ASSERT_TRUE(std::filesystem::create_directory(here));
    const std::string wav = folder + "in.wav";
    wavBytes::writeFile(wav, wavBytes::wav16(44100, 1, 4410));
    wavBytes::writeFile(here + "/in.wav", wavBytes::wav16(44100, 1, 4410));
    const struct
    {
        const std::string& tool;
        std::vector<std::string> arguments;
        int status;
    } commands[] = {
        {render, {wav, folder + "out.wav"}, 2},
        {melody, {"melody.wav"}, 2},
        {pitchReport, {"in.wav", "in.wav"}, 2},
        // Names from / need no working folder; the key tool reads its file without JUCE.
        {melody, {folder + "melody.wav"}, 0},
        {key, {"in.wav"}, 0},
    };
    for (const auto& c : commands)
    {
        SCOPED_TRACE(toolName(c.tool) + " " + c.arguments[0]);
        std::string said;
        EXPECT_EQ(spawnedTool::run(c.tool, c.arguments, said, here), c.status) << said;
        if (c.status == 2)
        {
            EXPECT_EQ(said.rfind(toolName(c.tool) + ": the working folder \"" + shownFolder +
                                     "\" is not valid UTF-8 (stray bytes shown as \\xNN)",
                                 0),
                      0u)
                << said;
        }
        expectNoSanitizerReport(said);
    }
    EXPECT_EQ(entries(here), std::set<std::string>{"in.wav"});
    EXPECT_EQ(entries(folder), (std::set<std::string>{"dossier-\xE0" + tail, "in.wav", "melody.wav"}));
}

// The example melody and its report take UTF-8 names beyond ASCII (the render and key tools' own
// tests cover theirs).
TEST_F(ToolArguments, NamesBeyondAsciiInUtf8AreTaken)
{
    const std::string name = "m\xC3\xA9lodie \xE2\x99\xAA.wav";
    std::string said;
    ASSERT_EQ(spawnedTool::run(melody, {folder + name}, said), 0) << said;
    EXPECT_EQ(entries(folder), std::set<std::string>{name});
    // The melody against itself: every note misses by its own detuning, at most 40 cents.
    EXPECT_EQ(spawnedTool::run(pitchReport, {folder + name, name, "--tolerance", "50"}, said, folder), 0) << said;
    expectNoSanitizerReport(said);
}

// A quoted "~/" name (the shell left it alone) is placed in HOME, read as bytes: with a HOME that is not
// UTF-8 text, or none, every tool refuses it, and nothing is written, neither in HOME nor at a path
// cut short beside it.
TEST_F(ToolArguments, ATildeNameNeedsAHomeInUtf8)
{
    const std::string wav = folder + "in.wav";
    wavBytes::writeFile(wav, wavBytes::wav16(44100, 1, 4410));
    const struct
    {
        const std::string& tool;
        std::vector<std::string> arguments;
    } commands[] = {
        {melody, {"~/x.wav"}},
        {render, {wav, "~/x.wav"}},
        {render, {"~/in.wav", folder + "x.wav"}},
        {render, {"--plugin", "~/x.vst3", wav, folder + "x.wav"}},
        {render, {"--screenshot", "~/x.png"}},
        {key, {"~/in.wav"}},
        {pitchReport, {"~/in.wav", wav}},
    };
    const std::string as(120, 'a');
    const struct
    {
        std::optional<std::string> home; // under the test's folder
        std::string why;
    } homes[] = {
        {"\xE0 faire", "HOME \"" + folder + "\\xE0 faire\" is not valid UTF-8 (stray bytes shown as \\xNN)"},
        {"\xE0" + as, "HOME \"" + folder + "\\xE0" + as + "\" is not valid UTF-8 (stray bytes shown as \\xNN)"},
        {std::nullopt, "HOME is not set"},
    };
    for (const auto& h : homes)
    {
        const auto home = h.home ? std::optional(folder + *h.home) : std::nullopt;
        if (home)
        {
            ASSERT_TRUE(std::filesystem::create_directory(*home));
            wavBytes::writeFile(*home + "/in.wav", wavBytes::wav16(44100, 1, 4410));
        }
        const auto before = entries(folder);
        const scopedVariable::ScopedVariable homeVariable("HOME", home);
        for (const auto& c : commands)
        {
            SCOPED_TRACE(toolName(c.tool) + " " + c.arguments[0] + (h.home ? " in " + *h.home : " without HOME"));
            std::string said;
            EXPECT_EQ(spawnedTool::run(c.tool, c.arguments, said), 2) << said;
            const auto tilde = *std::find_if(c.arguments.begin(), c.arguments.end(),
                                             [](const std::string& argument) { return argument.starts_with('~'); });
            EXPECT_EQ(said.rfind(toolName(c.tool) + ": cannot place \"" + tilde + "\": " + h.why, 0), 0u) << said;
            expectNoSanitizerReport(said);
            EXPECT_EQ(entries(folder), before);
            if (home)
            {
                EXPECT_EQ(entries(*home), std::set<std::string>{"in.wav"});
            }
        }
        if (home)
            std::filesystem::remove_all(*home);
    }
}

// With a HOME in UTF-8, beyond ASCII, and "~" names for every file, each tool reads and writes there.
TEST_F(ToolArguments, ATildeNameIsPlacedInHome)
{
    const std::string home = folder + "\xC3\xA0 faire/";
    ASSERT_TRUE(std::filesystem::create_directory(home));
    const scopedVariable::ScopedVariable homeVariable("HOME", home);
    const struct
    {
        const std::string& tool;
        std::vector<std::string> arguments;
        std::set<std::string> inHome; // afterwards
    } commands[] = {
        {melody, {"~/melody.wav"}, {"melody.wav"}},
        {key, {"~/melody.wav"}, {"melody.wav"}},
        // The melody against itself: every note misses by its own detuning, at most 40 cents.
        {pitchReport, {"~/melody.wav", "~/melody.wav", "--tolerance", "50"}, {"melody.wav"}},
        {render, {"--param", "DryWet=0", "~/melody.wav", "~/out.wav"}, {"melody.wav", "out.wav"}},
    };
    for (const auto& c : commands)
    {
        SCOPED_TRACE(toolName(c.tool));
        std::string said;
        EXPECT_EQ(spawnedTool::run(c.tool, c.arguments, said), 0) << said;
        expectNoSanitizerReport(said);
        EXPECT_EQ(entries(home), c.inHome);
    }
    EXPECT_EQ(entries(folder), std::set<std::string>{"\xC3\xA0 faire"});
}

// A working folder removed while a tool runs in it: names from / need none, and a relative name is
// refused with the reason.
TEST_F(ToolArguments, AWorkingFolderThatIsGoneIsNeededOnlyByRelativeNames)
{
    const std::string wav = folder + "in.wav";
    wavBytes::writeFile(wav, wavBytes::wav16(44100, 1, 4410));
    const std::string gone = folder + "gone";
    const struct
    {
        const std::string& tool;
        std::vector<std::string> arguments;
        int status;
        std::set<std::string> written;
    } commands[] = {
        {render, {"--param", "DryWet=0", wav, folder + "out.wav"}, 0, {"out.wav"}},
        {render, {wav, "out.wav"}, 2, {}},
        {melody, {folder + "melody.wav"}, 0, {"melody.wav"}},
        {melody, {"melody.wav"}, 2, {}},
    };
    for (const auto& c : commands)
    {
        SCOPED_TRACE(toolName(c.tool) + " " + c.arguments.back());
        ASSERT_TRUE(std::filesystem::create_directory(gone));
        // The shell enters the folder, removes it and becomes the tool.
        std::vector<std::string> arguments{"-c", "cd \"$0\" && rmdir \"$0\" && exec \"$@\"", gone, c.tool};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        std::string said;
        EXPECT_EQ(spawnedTool::run("/bin/sh", arguments, said), c.status) << said;
        if (c.status == 2)
        {
            EXPECT_EQ(said.rfind(toolName(c.tool) + ": cannot read the working folder: No such file or directory", 0),
                      0u)
                << said;
        }
        expectNoSanitizerReport(said);
        auto expected = c.written;
        expected.insert("in.wav");
        EXPECT_EQ(entries(folder), expected);
        for (const auto& name : c.written)
            std::filesystem::remove(folder + name);
    }
}
} // namespace
