// The places where JUCE itself reads bytes from outside and makes a String of them: the environment,
// HOME and TMPDIR behind File, the working folder, a link's target and a folder's entries. Bytes that
// are not UTF-8 come back as U+FFFD (the name no longer leads to the file: it is only a name), never
// as a string that overruns its buffer.

#include "tests/juce/Utf8Bytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>

namespace melvora::test
{
namespace
{
// Names of one folder level: the long Latin-1 names that overran the buffer, short ones, cut and
// overlong sequences, and valid UTF-8 as a control.
const std::string names[] = {
    "\xE0" + std::string(120, 'a'),
    "\xC3" + std::string(120, '\xFF'),
    "\xF0\x90\x80" + std::string(120, 'x'),
    "caf\xE9",
    "\xE0 faire",
    "\xED\xA0\x80 surrogate",
    "\xC0\xAF overlong",
    "\xC3",
    "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5",
};

// Sets an environment variable for the scope, then puts back what was there.
class EnvironmentValue
{
public:
    EnvironmentValue(const char* variable, const std::string& value) : name(variable)
    {
        if (const auto* old = std::getenv(variable))
            previous = old;
        ::setenv(variable, value.c_str(), 1);
    }

    ~EnvironmentValue()
    {
        if (previous)
            ::setenv(name, previous->c_str(), 1);
        else
            ::unsetenv(name);
    }

    EnvironmentValue(const EnvironmentValue&) = delete;
    EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};

// A new empty folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "melvora-juce-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }

    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    std::string path;
};

TEST(Utf8FromOutside, EnvironmentVariables)
{
    for (const auto& name : names)
    {
        const EnvironmentValue value("MELVORA_TEST_BYTES", name);
        EXPECT_EQ(disagreement(juce::SystemStats::getEnvironmentVariable("MELVORA_TEST_BYTES", {}), expectedText(name)),
                  "")
            << hex(name);
    }
}

// HOME behind "~" and the home folder, TMPDIR behind the temporary folder: the path is only a name,
// so none of them needs to exist.
TEST(Utf8FromOutside, HomeAndTemporaryFolders)
{
    for (const auto& name : names)
    {
        const auto path = "/nowhere/" + name;
        const auto expected = expectedText(path);
        const EnvironmentValue home("HOME", path);
        const EnvironmentValue temporary("TMPDIR", path);
        EXPECT_EQ(disagreement(juce::File("~").getFullPathName(), expected), "") << hex(name);
        EXPECT_EQ(disagreement(juce::File("~/x").getFullPathName(), expectedText(path + "/x")), "") << hex(name);
        const auto homeFolder = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
        EXPECT_EQ(disagreement(homeFolder.getFullPathName(), expected), "") << hex(name);
        const auto temporaryFolder = juce::File::getSpecialLocation(juce::File::tempDirectory);
        EXPECT_EQ(disagreement(temporaryFolder.getFullPathName(), expected), "") << hex(name);
    }
}

TEST(Utf8FromOutside, WorkingFolderAndLinkTargets)
{
    const TemporaryFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const auto previous = std::filesystem::current_path();
    for (const auto& name : names)
    {
        const auto path = folder.path + "/" + name;
        ASSERT_TRUE(std::filesystem::create_directory(path)) << hex(name);
        ASSERT_EQ(::chdir(path.c_str()), 0) << hex(name);
        const auto workingFolder = juce::File::getCurrentWorkingDirectory();
        std::filesystem::current_path(previous);
        EXPECT_EQ(disagreement(workingFolder.getFullPathName(), expectedText(path)), "") << hex(name);

        const auto link = folder.path + "/link";
        std::filesystem::create_symlink(path, link);
        const auto target = juce::File(juce::String(link)).getLinkedTarget();
        std::filesystem::remove(link);
        EXPECT_EQ(disagreement(target.getFullPathName(), expectedText(path)), "") << hex(name);
    }
}

// An entry whose name is not UTF-8 is listed by its replaced name, which leads to nothing.
TEST(Utf8FromOutside, FolderEntries)
{
    const TemporaryFolder folder;
    ASSERT_FALSE(folder.path.empty());
    std::set<std::string> expected;
    for (const auto& name : names)
    {
        ASSERT_TRUE(std::filesystem::create_directory(folder.path + "/" + name)) << hex(name);
        expected.insert(expectedText(name).bytes);
    }

    const juce::File juceFolder(juce::String(folder.path));
    std::set<std::string> listed;
    for (const auto& entry : juce::RangedDirectoryIterator(juceFolder, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto name = entry.getFile().getFileName();
        const auto bytes = name.toStdString();
        // Its walks agree; it still names the folder only when it was text.
        EXPECT_EQ(disagreement(name, expectedText(bytes)), "") << hex(bytes);
        EXPECT_EQ(entry.getFile().isDirectory(), bytes.find("\xEF\xBF\xBD") == std::string::npos) << hex(bytes);
        listed.insert(bytes);
    }
    EXPECT_EQ(listed, expected);

    std::set<std::string> found;
    for (const auto& child : juceFolder.findChildFiles(juce::File::findFilesAndDirectories, false))
        found.insert(child.getFileName().toStdString());
    EXPECT_EQ(found, expected);
}
} // namespace
} // namespace melvora::test
