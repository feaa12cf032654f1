#include "plugin/settings/SettingsFile.h"

#include "plugin/settings/ActingUser.h"
#include "tests/plugin/settings/ProcessIds.h"
#include "tests/plugin/settings/TemporarySettingsHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace swapped_while_moving
{
// Another program's steps, each run in turn at the start of the next rename of this executable (not of a
// rename that a step makes): what another account does in the window between looking at a file and moving
// it, and between moving it and looking at what arrived.
std::mutex guard;
std::deque<std::function<void()>> steps;
thread_local bool inAStep = false;

void runTheNextStep()
{
    std::function<void()> step;
    {
        const std::scoped_lock lock(guard);
        if (inAStep || steps.empty())
            return;
        step = std::move(steps.front());
        steps.pop_front();
    }
    inAStep = true;
    step();
    inAStep = false;
}

std::size_t stepsLeft()
{
    const std::scoped_lock lock(guard);
    return steps.size();
}
} // namespace swapped_while_moving

// Every rename of this executable comes here, and goes on to the kernel.
extern "C" int rename(const char* from, const char* to) noexcept
{
    swapped_while_moving::runTheNextStep();
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0u));
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) noexcept
{
    swapped_while_moving::runTheNextStep();
    return static_cast<int>(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

namespace
{
using tavrin::melvora::makeSettingsFileOptions;
using tavrin::melvora::settingsFilePath;
using tavrin::test::TemporarySettingsHome;

TEST(SettingsFileOptions, CurrentAndOlderOptionsDifferOnlyInTheirFolder)
{
    const TemporarySettingsHome settingsHome;

    for (const bool current : {true, false})
    {
        SCOPED_TRACE(current ? "current" : "older");
        const auto options = makeSettingsFileOptions(current);

        EXPECT_EQ(options.applicationName, "Melvora");
        EXPECT_EQ(options.filenameSuffix, "settings");
        EXPECT_EQ(options.osxLibrarySubFolder, "Application Support");
        EXPECT_FALSE(options.commonToAllUsers);
        EXPECT_TRUE(options.ignoreCaseOfKeyNames);
        EXPECT_FALSE(options.doNotSave);
        EXPECT_EQ(options.millisecondsBeforeSaving, 0);
        EXPECT_EQ(options.storageFormat, juce::PropertiesFile::storeAsCompressedBinary);
        EXPECT_EQ(options.processLock, nullptr);
    }

    EXPECT_EQ(makeSettingsFileOptions(true).getDefaultFile(), settingsHome.currentSettingsFile());
    EXPECT_EQ(makeSettingsFileOptions(false).getDefaultFile(), settingsHome.olderSettingsFile());
    EXPECT_EQ(settingsFilePath(true), settingsHome.currentSettingsFile());
    EXPECT_EQ(settingsFilePath(false), settingsHome.olderSettingsFile());
}

TEST(SettingsFileOptions, WithoutAnAbsoluteConfigurationFolderTheFileLivesUnderHomeDotConfig)
{
    const TemporarySettingsHome settingsHome;
    const auto expected = settingsHome.home().getChildFile(".config/Tavrin/Melvora/Melvora.settings");

    // Also an absolute folder whose name is not UTF-8 text: a cut sequence before a long tail.
    const auto notText = settingsHome.home().getFullPathName().toStdString() + "/\xE0\x80" + std::string(120, 'x');

    for (const char* configured :
         {static_cast<const char*>(nullptr), "", "relative/folder", "~/config", notText.c_str()})
    {
        SCOPED_TRACE(configured == nullptr ? "unset" : configured);

        if (configured == nullptr)
            TemporarySettingsHome::unsetVariable("XDG_CONFIG_HOME");
        else
            TemporarySettingsHome::setVariable("XDG_CONFIG_HOME", configured);

        EXPECT_EQ(makeSettingsFileOptions(true).getDefaultFile(), expected);
        EXPECT_EQ(settingsFilePath(true), expected);
    }
}

// HOME as bytes that are not text names a folder no juce::File can: there is then no settings file,
// rather than one in a folder the user did not name. A configuration folder that is text still holds it.
TEST(SettingsFileOptions, AHomeThatIsNotTextLeavesNoSettingsFileUnlessTheConfigurationFolderIsText)
{
    const TemporarySettingsHome settingsHome;
    TemporarySettingsHome::setVariable("HOME", settingsHome.home().getFullPathName().toStdString() + "/\xE0" +
                                                   std::string(120, 'x'));

    TemporarySettingsHome::unsetVariable("XDG_CONFIG_HOME");
    EXPECT_EQ(settingsFilePath(true), std::nullopt);
    EXPECT_EQ(settingsFilePath(false), std::nullopt);

    TemporarySettingsHome::setVariable("XDG_CONFIG_HOME", settingsHome.config().getFullPathName().toStdString());
    EXPECT_EQ(settingsFilePath(true), settingsHome.currentSettingsFile());
}

TEST(SettingsFileMigration, MovesOnlyWhenTheOlderFileExistsAndTheCurrentOneDoesNot)
{
    const struct
    {
        const char* name;
        bool olderPresent;
        bool currentPresent;
        const char* expectedCurrent; // content afterwards, null when absent
        bool olderRemains;
    } cases[] = {
        {"older only", true, false, "older", false},
        {"both", true, true, "current", true},
        {"current only", false, true, "current", false},
        {"neither", false, false, nullptr, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TemporarySettingsHome settingsHome;
        const auto older = settingsHome.olderSettingsFile();
        const auto current = settingsHome.currentSettingsFile();

        if (c.olderPresent)
        {
            ASSERT_TRUE(older.getParentDirectory().createDirectory() && older.replaceWithText("older"));
        }

        if (c.currentPresent)
        {
            ASSERT_TRUE(current.getParentDirectory().createDirectory() && current.replaceWithText("current"));
        }

        tavrin::melvora::migrateSettingsFile();

        EXPECT_EQ(current.existsAsFile(), c.expectedCurrent != nullptr);

        if (c.expectedCurrent != nullptr)
        {
            EXPECT_EQ(current.loadFileAsString(), c.expectedCurrent);
        }

        EXPECT_EQ(older.existsAsFile(), c.olderRemains);

        if (c.olderRemains)
        {
            EXPECT_EQ(older.loadFileAsString(), "older");
        }
    }
}

TEST(SettingsFileMigration, AFailedMoveLeavesTheOlderFileInPlace)
{
    const TemporarySettingsHome settingsHome;
    const auto older = settingsHome.olderSettingsFile();
    ASSERT_TRUE(older.getParentDirectory().createDirectory() && older.replaceWithText("older"));

    // A plain file where the current folder belongs: the folder cannot be made.
    ASSERT_TRUE(settingsHome.currentSettingsFile().getParentDirectory().replaceWithText("in the way"));

    tavrin::melvora::migrateSettingsFile();

    EXPECT_EQ(older.loadFileAsString(), "older");
}

// Another account puts its link at the older file's name just before the move (in a folder it may write
// to): what arrives in the current folder is looked at, and that link goes back.
TEST(SettingsFileMigration, AnotherAccountsEntrySwappedInJustBeforeTheMoveIsNotMoved)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account's entry needs root";

    constexpr uid_t otherAccount = 40133;
    const TemporarySettingsHome settingsHome;
    const auto older = settingsHome.olderSettingsFile();
    const auto current = settingsHome.currentSettingsFile();
    const auto privateFile = settingsHome.home().getChildFile("private");
    ASSERT_TRUE(older.getParentDirectory().createDirectory() && older.replaceWithText("older"));
    ASSERT_TRUE(privateFile.replaceWithText("private"));

    swapped_while_moving::steps = {
        [&]
        {
            ASSERT_TRUE(older.moveFileTo(older.getSiblingFile("moved away")));
            ASSERT_TRUE(privateFile.createSymbolicLink(older, false));
            ASSERT_EQ(::lchown(older.getFullPathName().toRawUTF8(), otherAccount, otherAccount), 0);
        }};
    tavrin::melvora::migrateSettingsFile();
    ASSERT_EQ(swapped_while_moving::stepsLeft(), 0u) << "the move did not happen";

    struct stat status
    {
    };
    EXPECT_NE(::lstat(current.getFullPathName().toRawUTF8(), &status), 0) << "the link is in the current folder";
    ASSERT_EQ(::lstat(older.getFullPathName().toRawUTF8(), &status), 0);
    EXPECT_EQ(status.st_uid, otherAccount);
    EXPECT_EQ(privateFile.loadFileAsString(), "private");
}

// Another account that may write to the user's Tavrin folder puts a folder of its own at the older file's
// name just before the move, and the user's file back just before what arrived is sent back: the move
// ends with the user's file at the new name and that account's folder where it was, whether the user's own
// host moves it or root acting for the user.
TEST(SettingsFileMigration, AnotherAccountsFolderSwappedInGoesBackAndTheUsersFileMoves)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the user's file and another account's folder need root";

    constexpr uid_t user = 40134;
    constexpr uid_t otherAccount = 40135;

    for (const bool usersOwnHost : {true, false})
    {
        SCOPED_TRACE(usersOwnHost ? "the user's own host" : "root acting for the user");
        const TemporarySettingsHome settingsHome;
        const auto older = settingsHome.olderSettingsFile();
        const auto current = settingsHome.currentSettingsFile();
        const auto tavrin = older.getParentDirectory();
        const auto hidden = tavrin.getChildFile("hidden");
        const auto othersFolder = tavrin.getChildFile("other account's");
        ASSERT_TRUE(tavrin.createDirectory() && older.replaceWithText("older"));
        ASSERT_TRUE(othersFolder.createDirectory() && othersFolder.getChildFile("its own").replaceWithText("its own"));
        ASSERT_EQ(::chmod(settingsHome.home().getParentDirectory().getFullPathName().toRawUTF8(), 0755), 0);
        for (const auto& [entry, owner] :
             {std::pair{settingsHome.config(), user}, std::pair{tavrin, user}, std::pair{older, user},
              std::pair{othersFolder, otherAccount}, std::pair{othersFolder.getChildFile("its own"), otherAccount}})
            ASSERT_EQ(::chown(entry.getFullPathName().toRawUTF8(), owner, owner), 0);
        for (const auto& folder : {tavrin, othersFolder})
            ASSERT_EQ(::chmod(folder.getFullPathName().toRawUTF8(), 0777), 0);

        swapped_while_moving::steps = {[&]
                                       {
                                           ASSERT_TRUE(older.moveFileTo(hidden));
                                           ASSERT_TRUE(othersFolder.moveFileTo(older));
                                       },
                                       [&] { ASSERT_TRUE(hidden.moveFileTo(older)); }};
        {
            std::optional<tavrin::test::ProcessIds> usersIds;
            std::optional<tavrin::melvora::ActingUserScope> actingForTheUser;
            if (usersOwnHost)
            {
                ASSERT_TRUE(usersIds.emplace(user, user, user).taken);
            }
            else
            {
                ASSERT_TRUE(actingForTheUser
                                .emplace(tavrin::melvora::ActingFor{
                                    tavrin::melvora::ActingUser{user, user, std::vector<gid_t>{}}, {}})
                                .holds());
            }
            tavrin::melvora::migrateSettingsFile();
        }
        ASSERT_EQ(swapped_while_moving::stepsLeft(), 0u) << "the other account did not get to act";

        struct stat status
        {
        };
        ASSERT_EQ(::lstat(current.getFullPathName().toRawUTF8(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_uid, user);
        EXPECT_EQ(current.loadFileAsString(), "older");
        ASSERT_EQ(::lstat(older.getFullPathName().toRawUTF8(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_uid, otherAccount);
        EXPECT_EQ(older.getChildFile("its own").loadFileAsString(), "its own");
        EXPECT_FALSE(hidden.exists());
    }
}

TEST(SettingsFile, MicrotuningPresetsElementIsNewAndEmpty)
{
    const auto first = tavrin::melvora::createMicrotuningPresetsElement();
    const auto second = tavrin::melvora::createMicrotuningPresetsElement();

    ASSERT_NE(first, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->getTagName(), "MicrotuningPresets");
    EXPECT_EQ(first->getNumChildElements(), 0);
    EXPECT_EQ(first->getNumAttributes(), 0);
}

} // namespace
