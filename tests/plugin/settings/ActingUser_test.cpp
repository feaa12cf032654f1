// Root acting for a user (a host started with sudo -E, or a setuid-root host the user started) has
// exactly that user's rights in every settings step, on the calling thread alone: a link to a file
// only root can read is neither read, copied nor replaced, and what a store makes is the user's from
// the first moment, even when root is killed the instant it has made a folder.

#include "plugin/settings/ActingUser.h"
#include "plugin/settings/UserSettings.h"

#include "tests/plugin/settings/ProcessIds.h"
#include "tests/plugin/settings/TemporarySettingsHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Named: every test file of this executable is compiled as one.
namespace acting_user_test
{
using tavrin::melvora::ActingUser;
using tavrin::melvora::ActingUserScope;
using tavrin::test::ProcessIds;
using tavrin::test::TemporarySettingsHome;

constexpr uid_t user = 4242; // no account: the group is that of the entry that names the user
constexpr gid_t usersGroup = 4242;

std::atomic<bool> dieAfterMakingAFolder{false};
} // namespace acting_user_test

// Every mkdirat of this executable comes here: a child that sets the flag is killed the instant the
// first folder it makes exists, as a host killed at the worst moment.
extern "C" int mkdirat(int folder, const char* name, mode_t mode) noexcept
{
    const auto made = static_cast<int>(::syscall(SYS_mkdirat, folder, name, mode));

    if (made == 0 && acting_user_test::dieAfterMakingAFolder.load())
        ::raise(SIGKILL);

    return made;
}

namespace acting_user_test
{
struct stat statusOf(const juce::File& file)
{
    struct stat status
    {
    };
    EXPECT_EQ(::lstat(file.getFullPathName().toRawUTF8(), &status), 0) << file.getFullPathName();
    return status;
}

void giveToUser(const juce::File& file)
{
    ASSERT_EQ(::lchown(file.getFullPathName().toRawUTF8(), user, usersGroup), 0) << file.getFullPathName();
}

std::vector<gid_t> threadGroups()
{
    std::vector<gid_t> groups(static_cast<std::size_t>(::getgroups(0, nullptr)));
    groups.resize(static_cast<std::size_t>(::getgroups(static_cast<int>(groups.size()), groups.data())));
    std::sort(groups.begin(), groups.end());
    return groups;
}

juce::XmlElement makePreset(const juce::String& name)
{
    juce::XmlElement preset("Preset");
    preset.setAttribute("Name", name);
    return preset;
}

// How the host came to run as root for the user.
struct Start
{
    const char* name;
    bool realUidIsUsers;
};

const Start starts[] = {
    {"sudo -E: root's real uid, the user's HOME", false},
    {"a setuid-root host the user started", true},
};

// The process's ids for as long as it lives: a setuid-root host's of the user's, or root's as they are.
class StartedAs final
{
public:
    explicit StartedAs(const Start& start)
    {
        if (start.realUidIsUsers)
            ids.emplace(user, 0, usersGroup);
    }

    bool taken() const { return !ids || ids->taken; }

private:
    std::optional<ProcessIds> ids;
};

class ActingUserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "acting for a user needs root";

        // The user's HOME and configuration folder, in a folder of root's that the user can enter.
        ASSERT_EQ(::chmod(top.getFullPathName().toRawUTF8(), 0755), 0);
        giveToUser(settingsHome.home());
        giveToUser(settingsHome.config());
    }

    TemporarySettingsHome settingsHome;
    const juce::File top = settingsHome.home().getParentDirectory();
    const juce::File settingsFile = settingsHome.currentSettingsFile();
    const juce::File tavrin = settingsHome.config().getChildFile("Tavrin");
};

// Who root acts for, from its real uid or from the owners on the way to the settings folder, looked at
// without following a link that anyone but root made.
TEST_F(ActingUserTest, RootActsForTheRealUserOrTheFirstOwnerOnTheWayThatIsNotRoot)
{
    const auto rootsFolder = top.getChildFile("root's");
    ASSERT_TRUE(rootsFolder.createDirectory());
    const auto rootsLink = top.getChildFile("root's link to the configuration");
    ASSERT_TRUE(settingsHome.config().createSymbolicLink(rootsLink, false));
    const auto usersLink = top.getChildFile("user's link to root's folder");
    ASSERT_TRUE(rootsFolder.createSymbolicLink(usersLink, false));
    giveToUser(usersLink);

    const struct
    {
        const char* name;
        juce::File configuration;
        bool realUidIsUsers;
        std::optional<uid_t> actsFor;
    } rows[] = {
        {"the user's folders", settingsHome.config(), false, user},
        {"root's folders all the way", rootsFolder, false, std::nullopt},
        {"root's link to the user's folders", rootsLink, false, user},
        {"the user's link to root's folder", usersLink, false, user},
        {"a setuid host in root's folders", rootsFolder, true, user},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const StartedAs startedAs({row.name, row.realUidIsUsers});
        ASSERT_TRUE(startedAs.taken());
        const auto acting = tavrin::melvora::actingUserFor(row.configuration.getChildFile("Tavrin/Melvora"));

        ASSERT_EQ(acting.has_value(), row.actsFor.has_value());
        if (acting)
        {
            EXPECT_EQ(acting->user, *row.actsFor);
            EXPECT_EQ(acting->group, usersGroup);
            // A setuid host's groups are already the user's; sudo's are root's and are replaced.
            EXPECT_EQ(acting->groups.has_value(), !row.realUidIsUsers);
        }
    }
}

// The library's setgroups would change every thread; the scope changes the calling one alone, and
// gives it back as it was.
TEST_F(ActingUserTest, AScopeChangesTheCallingThreadAloneAndRestoresIt)
{
    const auto rootOnly = top.getChildFile("root only");
    ASSERT_TRUE(rootOnly.replaceWithText("private"));
    ASSERT_EQ(::chmod(rootOnly.getFullPathName().toRawUTF8(), 0600), 0);
    const auto groupsBefore = threadGroups();

    // Started before the scope: a thread started inside it would inherit the identity.
    std::promise<void> scopeTaken;
    std::promise<std::pair<uid_t, std::vector<gid_t>>> otherThreadSaw;
    std::thread other(
        [&]
        {
            scopeTaken.get_future().wait();
            otherThreadSaw.set_value({tavrin::melvora::fileSystemUser(), threadGroups()});
        });

    {
        const ActingUserScope scope(ActingUser{user, 4343, std::vector<gid_t>{4444, 4343}});
        ASSERT_TRUE(scope.holds());
        EXPECT_EQ(tavrin::melvora::fileSystemUser(), user);
        EXPECT_EQ(threadGroups(), (std::vector<gid_t>{4343, 4444}));
        EXPECT_EQ(::open(rootOnly.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC), -1);
        EXPECT_EQ(errno, EACCES);

        scopeTaken.set_value();
        const auto [otherUser, otherGroups] = otherThreadSaw.get_future().get();
        EXPECT_EQ(otherUser, 0u);
        EXPECT_EQ(otherGroups, groupsBefore);
    }
    other.join();

    EXPECT_EQ(tavrin::melvora::fileSystemUser(), 0u);
    EXPECT_EQ(threadGroups(), groupsBefore);
    EXPECT_EQ(rootOnly.loadFileAsString(), "private");
}

// The user's settings path a link to a file only root can read (a private key), in a folder of root's
// that the user can enter, or in the user's own: nothing of it is read, nothing is copied beside it
// (where the user could read the copy), and no store replaces it.
TEST_F(ActingUserTest, RootStoringForAUserReadsAndWritesOnlyWhatTheUserCould)
{
    const char* const key = "-----BEGIN PRIVATE KEY-----";

    for (const auto& start : starts)
        for (const bool keyInUsersFolder : {false, true})
        {
            SCOPED_TRACE(start.name);
            SCOPED_TRACE(keyInUsersFolder ? "the key in a folder of the user's" : "the key in a folder of root's");
            const auto keyFolder = (keyInUsersFolder ? settingsHome.home() : top).getChildFile("keys");
            const auto keyFile = keyFolder.getChildFile("host.key");
            ASSERT_TRUE(keyFolder.createDirectory());
            if (keyInUsersFolder)
                giveToUser(keyFolder);
            ASSERT_TRUE(keyFile.replaceWithText(key));
            ASSERT_EQ(::chmod(keyFile.getFullPathName().toRawUTF8(), 0600), 0);

            ASSERT_TRUE(settingsFile.getParentDirectory().createDirectory());
            giveToUser(tavrin);
            giveToUser(settingsFile.getParentDirectory());
            ASSERT_TRUE(keyFile.createSymbolicLink(settingsFile, false));
            giveToUser(settingsFile);

            {
                const StartedAs startedAs(start);
                ASSERT_TRUE(startedAs.taken());
                tavrin::melvora::UserSettings settings;
                EXPECT_EQ(settings.getPropertiesFile()->getAllProperties().size(), 0);
                EXPECT_EQ(settings.readMicrotuningPresets(), nullptr);
                EXPECT_FALSE(settings.appendMicrotuningPreset(makePreset("root")));
            }

            const auto status = statusOf(keyFile);
            EXPECT_EQ(status.st_uid, 0u);
            EXPECT_EQ(status.st_mode & 07777, 0600u);
            EXPECT_EQ(status.st_nlink, 1u);
            EXPECT_EQ(keyFile.loadFileAsString(), key);

            // Nothing beside it but the user's own lock, in the user's folder.
            for (const auto& entry : keyFolder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
                if (entry != keyFile)
                {
                    EXPECT_TRUE(keyInUsersFolder && entry.getFileName() == ".host.key.lock") << entry.getFileName();
                    EXPECT_EQ(statusOf(entry).st_uid, user) << entry.getFileName();
                }

            ASSERT_TRUE(keyFolder.deleteRecursively());
            ASSERT_TRUE(tavrin.deleteRecursively());
        }
}

// What a store of root's makes for the user is the user's from the first moment: the folders, the
// file and its lock, and the first folder even when root is killed the instant it exists.
TEST_F(ActingUserTest, WhatRootMakesForAUserIsTheUsersFromTheFirstMoment)
{
    for (const auto& start : starts)
    {
        SCOPED_TRACE(start.name);
        {
            const StartedAs startedAs(start);
            ASSERT_TRUE(startedAs.taken());
            tavrin::melvora::UserSettings settings;
            EXPECT_TRUE(settings.appendMicrotuningPreset(makePreset("root")));
        }

        for (const auto& made : {tavrin, settingsFile.getParentDirectory(), settingsFile,
                                 settingsFile.getSiblingFile(".Melvora.settings.lock")})
        {
            EXPECT_EQ(statusOf(made).st_uid, user) << made.getFullPathName();
            EXPECT_EQ(statusOf(made).st_gid, usersGroup) << made.getFullPathName();
        }
        ASSERT_TRUE(tavrin.deleteRecursively());

        const pid_t child = ::fork();
        if (child == 0)
        {
            if (start.realUidIsUsers && (::setresgid(usersGroup, usersGroup, 0) != 0 || ::setresuid(user, 0, 0) != 0))
                ::_exit(2);
            dieAfterMakingAFolder = true;
            tavrin::melvora::UserSettings settings;
            settings.appendMicrotuningPreset(makePreset("killed"));
            ::_exit(3);
        }

        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "exit code " << WEXITSTATUS(status);
        ASSERT_TRUE(tavrin.isDirectory());
        EXPECT_FALSE(settingsFile.getParentDirectory().exists());
        EXPECT_EQ(statusOf(tavrin).st_uid, user);
        ASSERT_TRUE(tavrin.deleteRecursively());
    }
}

} // namespace acting_user_test
