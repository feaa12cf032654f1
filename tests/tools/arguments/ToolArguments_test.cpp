#include "tests/support/ScopedVariable.h"
#include "tests/support/SpawnedTool.h"
#include "tests/tools/host/WavBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <pwd.h>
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

// With a HOME in UTF-8, beyond ASCII, and "~" names for every file, each tool reads and writes there;
// and, as in a shell, a "~name" where there is no user of that name is the file's own name, in the
// working folder.
TEST_F(ToolArguments, ATildeNameIsPlacedInHomeAndOneOfNoUserIsItself)
{
    const std::string home = folder + "\xC3\xA0 faire/";
    const std::string here = folder + "here/";
    const std::string noUser = "melvora-no-such-user";
    ASSERT_EQ(::getpwnam("draft.wav"), nullptr);
    ASSERT_EQ(::getpwnam("take.wav"), nullptr);
    ASSERT_EQ(::getpwnam(noUser.c_str()), nullptr);
    ASSERT_TRUE(std::filesystem::create_directory(home) && std::filesystem::create_directories(here + "~" + noUser));
    const scopedVariable::ScopedVariable homeVariable("HOME", home);
    using Names = std::set<std::string>;
    const struct
    {
        const std::string& tool;
        std::vector<std::string> arguments;
        Names inHome;                        // afterwards
        Names inHere;                        // afterwards, besides the folder "~melvora-no-such-user"
        Names inNoUser;                      // afterwards, in that folder
        const char* workingFolder = nullptr; // `here` when none
    } commands[] = {
        {melody, {"~/melody.wav"}, {"melody.wav"}, {}, {}},
        {key, {"~/melody.wav"}, {"melody.wav"}, {}, {}},
        // The melody against itself: every note misses by its own detuning, at most 40 cents.
        {pitchReport, {"~/melody.wav", "~/melody.wav", "--tolerance", "50"}, {"melody.wav"}, {}, {}},
        {render, {"--param", "DryWet=0", "~/melody.wav", "~/out.wav"}, {"melody.wav", "out.wav"}, {}, {}},
        {melody, {"~draft.wav"}, {"melody.wav", "out.wav"}, {"~draft.wav"}, {}},
        {key, {"~draft.wav"}, {"melody.wav", "out.wav"}, {"~draft.wav"}, {}},
        {pitchReport,
         {"~draft.wav", "~/melody.wav", "--tolerance", "50"},
         {"melody.wav", "out.wav"},
         {"~draft.wav"},
         {}},
        {render,
         {"--param", "DryWet=0", "~draft.wav", "~take.wav"},
         {"melody.wav", "out.wav"},
         {"~draft.wav", "~take.wav"},
         {}},
        {melody,
         {"~" + noUser + "/melody.wav"},
         {"melody.wav", "out.wav"},
         {"~draft.wav", "~take.wav"},
         {"melody.wav"}},
        {render,
         {"--param", "DryWet=0", "~" + noUser + "/melody.wav", "~" + noUser + "/out.wav"},
         {"melody.wav", "out.wav"},
         {"~draft.wav", "~take.wav"},
         {"melody.wav", "out.wav"}},
        // Full names, in a working folder where nothing can be made: the temporary file goes beside
        // the output, whatever its name.
        {melody,
         {here + "~melody.wav"},
         {"melody.wav", "out.wav"},
         {"~draft.wav", "~take.wav", "~melody.wav"},
         {"melody.wav", "out.wav"},
         "/proc"},
        {render,
         {"--param", "DryWet=0", here + "~melody.wav", here + "~out.wav"},
         {"melody.wav", "out.wav"},
         {"~draft.wav", "~take.wav", "~melody.wav", "~out.wav"},
         {"melody.wav", "out.wav"},
         "/proc"},
    };
    for (const auto& c : commands)
    {
        std::string shown = toolName(c.tool);
        for (const auto& argument : c.arguments)
            shown += " " + argument;
        SCOPED_TRACE(shown);
        std::string said;
        EXPECT_EQ(spawnedTool::run(c.tool, c.arguments, said, c.workingFolder ? c.workingFolder : here), 0) << said;
        expectNoSanitizerReport(said);
        EXPECT_EQ(entries(home), c.inHome);
        auto expected = c.inHere;
        expected.insert("~" + noUser);
        EXPECT_EQ(entries(here), expected);
        EXPECT_EQ(entries(here + "~" + noUser), c.inNoUser);
    }
    EXPECT_EQ(entries(folder), (Names{"\xC3\xA0 faire", "here"}));
}

// Where a user of that name exists, a "~name" is in that user's home folder, as in a shell, even
// with a file of that very name in the working folder; "./" before it names the file.
TEST_F(ToolArguments, ATildeNameOfAUserIsThatUsersHomeFolder)
{
    const auto* root = ::getpwnam("root");
    ASSERT_NE(root, nullptr);
    const std::string rootHome = root->pw_dir;
    ASSERT_TRUE(std::filesystem::is_directory(rootHome));
    wavBytes::writeFile(folder + "~root", wavBytes::wav16(44100, 1, 4410));
    const auto before = std::filesystem::last_write_time(folder + "~root");
    const struct
    {
        const std::string& tool;
        std::vector<std::string> arguments;
        int status;
        std::string said; // the start of it
    } commands[] = {
        {key, {"~root"}, 2, "melvora-key: " + rootHome + " is a folder, not a WAV file"},
        {pitchReport, {"~root", "./~root"}, 2, "melvora-pitch-report: " + rootHome + " is a folder, not a WAV file"},
        {melody, {"~root"}, 1, "melvora-example-melody: " + rootHome + " is a folder; the output must be a file"},
        {render, {"./~root", "~root"}, 1, "melvora-render: " + rootHome + " is a folder; the output must be a file"},
        {key, {"./~root"}, 0, ""},
    };
    for (const auto& c : commands)
    {
        SCOPED_TRACE(toolName(c.tool) + " " + c.arguments[0]);
        std::string said;
        EXPECT_EQ(spawnedTool::run(c.tool, c.arguments, said, folder), c.status) << said;
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
        expectNoSanitizerReport(said);
        EXPECT_EQ(entries(folder), std::set<std::string>{"~root"});
        EXPECT_EQ(std::filesystem::last_write_time(folder + "~root"), before);
    }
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
