// Root acting for a user (a host started with sudo -E, or a setuid-root host the user started) has
// exactly that user's rights in every settings step, on the calling thread alone, whatever the process's
// secure bits: a link to a file only root can read is neither read, copied nor replaced, and what a store
// makes is the user's from the first moment, even when root is killed the instant it has made a folder.
// Where whom it would act for cannot be told, or the way is not one account's, it acts for no one.

#include "plugin/settings/ActingUser.h"
#include "plugin/settings/DocumentScreen.h"
#include "plugin/settings/FileCapabilities.h"
#include "plugin/settings/UserSettings.h"

#include "tests/plugin/settings/LogLines.h"
#include "tests/plugin/settings/ProcessIds.h"
#include "tests/plugin/settings/SettingsFileBytes.h"
#include "tests/plugin/settings/TemporarySettingsHome.h"
#include "tests/plugin/settings/ThreadSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <future>
#include <grp.h>
#include <optional>
#include <linux/capability.h>
#include <linux/securebits.h>
#include <pwd.h>
#include <sched.h>
#include <string>
#include <sys/prctl.h>
#include <sys/fsuid.h>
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

constexpr uid_t user = 4242; // no account, and so, under sudo -E, no group
constexpr gid_t usersGroup = 4242;
constexpr uid_t otherAccount = 4343; // no account either
constexpr gid_t noGroup = 65534;
constexpr uid_t lookedUpOnce = 4545; // no account, and looked up by one test alone

std::atomic<bool> dieAfterMakingAFolder{false};
} // namespace acting_user_test

namespace account_look_ups
{
std::atomic<int> counted{0}; // of acting_user_test::lookedUpOnce
} // namespace account_look_ups

// Every account look-up by id of this executable comes here, and goes on to the library.
extern "C" int getpwuid_r(uid_t id, struct passwd* account, char* text, size_t size, struct passwd** result)
{
    static const auto next = reinterpret_cast<decltype(&getpwuid_r)>(::dlsym(RTLD_NEXT, "getpwuid_r"));

    if (id == acting_user_test::lookedUpOnce)
        ++account_look_ups::counted;

    return next(id, account, text, size, result);
}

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
// without following a link that anyone but root or that owner made; and where it acts for no one.
TEST_F(ActingUserTest, RootActsForTheRealUserOrTheOwnerOfTheWholeWayFromItsFirstEntry)
{
    const auto rootsFolder = top.getChildFile("root's");
    ASSERT_TRUE(rootsFolder.createDirectory());
    const auto rootsLink = top.getChildFile("root's link to the configuration");
    ASSERT_TRUE(settingsHome.config().createSymbolicLink(rootsLink, false));
    const auto usersLink = top.getChildFile("user's link to root's folder");
    ASSERT_TRUE(rootsFolder.createSymbolicLink(usersLink, false));
    giveToUser(usersLink);
    const auto usersLinkToItsOwn = top.getChildFile("user's link to its configuration");
    ASSERT_TRUE(settingsHome.config().createSymbolicLink(usersLinkToItsOwn, false));
    giveToUser(usersLinkToItsOwn);
    const auto rootsInsideUsers = settingsHome.config().getChildFile("root's inside");
    ASSERT_TRUE(rootsInsideUsers.createDirectory());
    const auto shared = top.getChildFile("shared");
    ASSERT_TRUE(shared.createDirectory());
    ASSERT_EQ(::chmod(shared.getFullPathName().toRawUTF8(), 01777), 0);
    const auto othersFolder = top.getChildFile("other's");
    ASSERT_TRUE(othersFolder.getChildFile("user's").createDirectory());
    ASSERT_EQ(::chown(othersFolder.getFullPathName().toRawUTF8(), otherAccount, otherAccount), 0);
    giveToUser(othersFolder.getChildFile("user's"));
    // Root's Tavrin that anyone may write to, with root's Melvora in it, and the same with a Melvora that
    // the user put there in place of root's.
    const auto rootsWritable = top.getChildFile("root's writable");
    const auto swapped = top.getChildFile("swapped in root's writable");
    for (const auto& configuration : {rootsWritable, swapped})
    {
        ASSERT_TRUE(configuration.getChildFile("Tavrin/Melvora").createDirectory());
        ASSERT_EQ(::chmod(configuration.getChildFile("Tavrin").getFullPathName().toRawUTF8(), 0777), 0);
    }
    giveToUser(swapped.getChildFile("Tavrin/Melvora"));
    // Root's settings folder that its group may write to.
    const auto groupWritable = top.getChildFile("root's group-writable");
    ASSERT_TRUE(groupWritable.getChildFile("Tavrin/Melvora").createDirectory());
    ASSERT_EQ(::chmod(groupWritable.getChildFile("Tavrin/Melvora").getFullPathName().toRawUTF8(), 0775), 0);
    // The user's Melvora a link of the user's to root's folder.
    const auto usersMelvoraLink = top.getChildFile("user's Melvora link");
    ASSERT_TRUE(usersMelvoraLink.getChildFile("Tavrin").createDirectory());
    ASSERT_TRUE(rootsFolder.createSymbolicLink(usersMelvoraLink.getChildFile("Tavrin/Melvora"), false));
    for (const auto& entry :
         {usersMelvoraLink, usersMelvoraLink.getChildFile("Tavrin"), usersMelvoraLink.getChildFile("Tavrin/Melvora")})
        giveToUser(entry);

    enum class Acts
    {
        forItself,
        forTheUser,
        forNoOne,
    };
    const struct
    {
        const char* name;
        juce::File configuration;
        bool realUidIsUsers;
        Acts acts;
        juce::String refusalSays = {}; // where it acts for no one: the entry at fault and why
    } rows[] = {
        {"the user's folders", settingsHome.config(), false, Acts::forTheUser},
        {"root's folders all the way, what is missing only root may make", rootsFolder, false, Acts::forItself},
        {"root's link to the user's folders", rootsLink, false, Acts::forTheUser},
        {"the user's link to its own folders", usersLinkToItsOwn, false, Acts::forTheUser},
        {"the user's link to root's folder", usersLink, false, Acts::forNoOne},
        {"root's folder inside the user's", rootsInsideUsers, false, Acts::forNoOne},
        {"missing in a folder anyone may write to", shared.getChildFile("home/.config"), false, Acts::forNoOne},
        {"the user's folder inside another account's", othersFolder.getChildFile("user's"), false, Acts::forNoOne},
        {"a setuid host in root's folders", rootsFolder, true, Acts::forTheUser},
        {"root's folders in root's folder that anyone may write to", rootsWritable, false, Acts::forNoOne,
         rootsWritable.getFullPathName() + "/Tavrin is root's, and other accounts may change what is in it (mode 0777"},
        {"the user's folder swapped into root's folder that anyone may write to", swapped, false, Acts::forNoOne,
         swapped.getFullPathName() + "/Tavrin is root's, and other accounts may change what is in it (mode 0777"},
        {"root's settings folder that its group may write to", groupWritable, false, Acts::forNoOne,
         groupWritable.getFullPathName() + "/Tavrin/Melvora is root's, and other accounts may change"},
        {"the user's Melvora a link to root's folder", usersMelvoraLink, false, Acts::forNoOne,
         ": " + rootsFolder.getFullPathName() + " is root's, not user 4242's"},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const StartedAs startedAs({row.name, row.realUidIsUsers});
        ASSERT_TRUE(startedAs.taken());
        const auto acting = tavrin::melvora::actingUserFor(row.configuration.getChildFile("Tavrin/Melvora"));

        EXPECT_EQ(acting.refusal.isNotEmpty(), row.acts == Acts::forNoOne) << acting.refusal;
        EXPECT_TRUE(acting.refusal.contains(row.refusalSays)) << acting.refusal;
        ASSERT_EQ(acting.user.has_value(), row.acts == Acts::forTheUser);
        if (acting.user)
        {
            EXPECT_EQ(acting.user->user, user);
            // A setuid host's groups are already the user's; sudo's are root's, and are replaced by none
            // for a user without an account, whose group is the one systems give to no one.
            EXPECT_EQ(acting.user->group, row.realUidIsUsers ? usersGroup : noGroup);
            EXPECT_EQ(acting.user->groups,
                      row.realUidIsUsers ? std::nullopt : std::optional<std::vector<gid_t>>(std::vector<gid_t>{}));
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
        const ActingUserScope scope({ActingUser{user, 4343, std::vector<gid_t>{4444, 4343}}, {}});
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

        // A user without an account has no group: what root makes for it under sudo has none either.
        for (const auto& made : {tavrin, settingsFile.getParentDirectory(), settingsFile,
                                 settingsFile.getSiblingFile(".Melvora.settings.lock")})
        {
            EXPECT_EQ(statusOf(made).st_uid, user) << made.getFullPathName();
            EXPECT_EQ(statusOf(made).st_gid, start.realUidIsUsers ? usersGroup : noGroup) << made.getFullPathName();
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

// A private settings document of another's, which a store for the user must neither read nor replace.
class PrivateDocument final
{
public:
    // `largerThanAnyRead`: past the size that a read takes whole, so that a start of the user's would move
    // it aside and leave a new file at its name.
    PrivateDocument(const juce::File& place, uid_t owner, gid_t group, mode_t mode, bool largerThanAnyRead = false)
        : file(place)
    {
        auto bytes = tavrin::test::compressedSettingsFile(
            {{"MicrotuningPresets", "<MicrotuningPresets><Preset Name=\"private\"/></MicrotuningPresets>"}});
        if (largerThanAnyRead)
            bytes.setSize(tavrin::melvora::maxDocumentBytes + 1, true);
        EXPECT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
        EXPECT_EQ(::chown(file.getFullPathName().toRawUTF8(), owner, group), 0);
        EXPECT_EQ(::chmod(file.getFullPathName().toRawUTF8(), mode), 0);
        before = statusOf(file);
        file.loadFileAsData(content);
    }

    // As it was, and alone in its folder but for the user's own files.
    void expectUntouched() const
    {
        const auto now = statusOf(file);
        EXPECT_EQ(now.st_ino, before.st_ino);
        EXPECT_EQ(now.st_uid, before.st_uid);
        EXPECT_EQ(now.st_mode, before.st_mode);
        EXPECT_EQ(now.st_nlink, 1u);
        juce::MemoryBlock bytes;
        file.loadFileAsData(bytes);
        EXPECT_EQ(bytes, content);

        for (const auto& entry :
             file.getParentDirectory().findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
            EXPECT_TRUE(entry == file || statusOf(entry).st_uid == user) << entry.getFullPathName();
    }

private:
    const juce::File file;
    struct stat before
    {
    };
    juce::MemoryBlock content;
};

bool anyLineHas(const juce::StringArray& lines, const juce::String& start, const juce::String& part)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const juce::String& line) { return line.startsWith(start) && line.contains(part); });
}

// Root under sudo -E decides for each step whom it acts for, from the way as it is then, and acts for no
// one where it cannot tell or where the way holds an entry of another account's: a HOME missing from a
// folder anyone may write to when the host starts, made later by the user with the settings file a link
// to root's private document; the user's HOME inside a folder of another account's, with the settings
// file a link into that account's private folder. Where others may write to the settings folder, another
// account's link at the file's name leads no store to a private file: root's own, or the user's, whether
// root or the user stores.
TEST_F(ActingUserTest, RootDecidesAtEachStepAndActsForNoOneWhereTheWayIsNotOneOwners)
{
    const auto shared = top.getChildFile("shared");
    ASSERT_TRUE(shared.createDirectory());
    ASSERT_EQ(::chmod(shared.getFullPathName().toRawUTF8(), 01777), 0);
    const auto rootsFolder = top.getChildFile("root's");
    ASSERT_TRUE(rootsFolder.createDirectory());
    const auto others = top.getChildFile("other's");
    ASSERT_TRUE(others.getChildFile("private").createDirectory());
    for (const auto& folder : {others, others.getChildFile("private")})
        ASSERT_EQ(::chown(folder.getFullPathName().toRawUTF8(), otherAccount, otherAccount), 0);
    ASSERT_EQ(::chmod(others.getChildFile("private").getFullPathName().toRawUTF8(), 0700), 0);
    // The user's own private folder, beside the user's shared HOME.
    const auto usersPrivate = top.getChildFile("user's private");
    ASSERT_TRUE(usersPrivate.createDirectory());
    giveToUser(usersPrivate);
    ASSERT_EQ(::chmod(usersPrivate.getFullPathName().toRawUTF8(), 0700), 0);
    const auto sharedHome = top.getChildFile("shared home");
    const auto settingsFileIn = [](const juce::File& home)
    { return home.getChildFile(".config/Tavrin/Melvora/Melvora.settings"); };
    const auto anotherLink = [&](const juce::File& home) { return settingsFileIn(home).getFullPathName(); };
    const auto anotherFile = [&](const juce::File& home, const char* trusted)
    {
        return settingsFileIn(home).getFullPathName() + " is a file that user 4343 made, and only files that " +
               trusted + " made are read or replaced";
    };

    const struct
    {
        const char* name;
        juce::File home;
        juce::File privateFile;
        uid_t privateOwner;
        bool homeMadeLater;
        juce::String storeRefusedFor; // part of the reason, once the way is there
        // Who owns the way from HOME on and the link at the settings file's name, the settings folder's mode
        // (0: as made), and whether the user's own process stores rather than root. A private file at the
        // settings file's name stands there in place of the link.
        uid_t wayOwner = user;
        uid_t linkOwner = user;
        mode_t settingsFolderMode = 0;
        bool usersOwnProcess = false;
        bool privateFileLargerThanAnyRead = false;
        mode_t privateMode = 0600;
    } rows[] = {
        // Root then acts for the user, who may not take the lock in root's folder.
        {"HOME missing from a shared folder, made later", shared.getChildFile("home"),
         rootsFolder.getChildFile("secret"), 0, true, rootsFolder.getFullPathName()},
        {"HOME inside another account's folder", others.getChildFile("home"), others.getChildFile("private/secret"),
         otherAccount, false, "is user 4242's, on the way to user 4343's"},
        // Root's own settings folder, and the user's shared one: another account's link at the file's name
        // is not followed.
        {"another account's link in root's settings folder that anyone may write to", top.getChildFile("root's home"),
         rootsFolder.getChildFile("secret"), 0, false,
         top.getChildFile("root's home/.config/Tavrin/Melvora").getFullPathName() +
             " is root's, and other accounts may change what is in it",
         0, otherAccount, 0777},
        {"another account's link in root's sticky settings folder", top.getChildFile("root's sticky home"),
         rootsFolder.getChildFile("secret"), 0, false,
         anotherLink(top.getChildFile("root's sticky home")) + " is a link that user 4343 made, and only links that "
                                                               "root made are followed",
         0, otherAccount, 01777},
        {"another account's link in root's sticky settings folder, to a file larger than any read",
         top.getChildFile("root's sticky home"), rootsFolder.getChildFile("secret"), 0, false,
         anotherLink(top.getChildFile("root's sticky home")) + " is a link that user 4343 made", 0, otherAccount, 01777,
         false, true},
        {"another account's link in the user's shared settings folder, root storing", sharedHome,
         usersPrivate.getChildFile("secret"), user, false,
         anotherLink(sharedHome) + " is a link that user 4343 made, and only links that root or user 4242 made", user,
         otherAccount, 0777},
        {"another account's link in the user's shared settings folder, the user storing", sharedHome,
         usersPrivate.getChildFile("secret"), user, false,
         anotherLink(sharedHome) + " is a link that user 4343 made, and only links that root or user 4242 made", user,
         otherAccount, 0777, true},
        // Another account's file, that all may read and write, put at the settings file's name before the first
        // store, where that account may make entries but not replace the owner's.
        {"another account's file in the user's settings folder of a group it is in, root storing", sharedHome,
         settingsFileIn(sharedHome), otherAccount, false, anotherFile(sharedHome, "root or user 4242"), user, user,
         0770, false, false, 0666},
        {"another account's file in the user's settings folder of a group it is in, the user storing", sharedHome,
         settingsFileIn(sharedHome), otherAccount, false, anotherFile(sharedHome, "root or user 4242"), user, user,
         0770, true, false, 0666},
        {"another account's file in the user's sticky settings folder, root storing", sharedHome,
         settingsFileIn(sharedHome), otherAccount, false, anotherFile(sharedHome, "root or user 4242"), user, user,
         01777, false, false, 0666},
        {"another account's file in the user's sticky settings folder, the user storing", sharedHome,
         settingsFileIn(sharedHome), otherAccount, false, anotherFile(sharedHome, "root or user 4242"), user, user,
         01777, true, false, 0666},
        {"another account's file in root's sticky settings folder", top.getChildFile("root's sticky home"),
         settingsFileIn(top.getChildFile("root's sticky home")), otherAccount, false,
         anotherFile(top.getChildFile("root's sticky home"), "root"), 0, 0, 01777, false, false, 0660},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto configuration = row.home.getChildFile(".config");
        const auto file = configuration.getChildFile("Tavrin/Melvora/Melvora.settings");
        TemporarySettingsHome::setVariable("HOME", row.home.getFullPathName().toStdString());
        TemporarySettingsHome::setVariable("XDG_CONFIG_HOME", configuration.getFullPathName().toStdString());
        const bool privateFileAtTheName = row.privateFile == file;
        const auto makeTheWay = [&]
        {
            ASSERT_TRUE(file.getParentDirectory().createDirectory());
            for (auto folder = file.getParentDirectory(); folder != row.home.getParentDirectory();
                 folder = folder.getParentDirectory())
            {
                ASSERT_EQ(::chown(folder.getFullPathName().toRawUTF8(), row.wayOwner, row.wayOwner), 0);
            }
            if (row.settingsFolderMode != 0)
            {
                ASSERT_EQ(::chmod(file.getParentDirectory().getFullPathName().toRawUTF8(), row.settingsFolderMode), 0);
            }
            if (privateFileAtTheName)
                return;
            file.deleteFile(); // where a store made one while the way was missing
            ASSERT_TRUE(row.privateFile.createSymbolicLink(file, false));
            ASSERT_EQ(::lchown(file.getFullPathName().toRawUTF8(), row.linkOwner, row.linkOwner), 0);
        };

        if (!row.homeMadeLater)
            makeTheWay();
        const PrivateDocument privateDocument(row.privateFile, row.privateOwner, row.privateOwner, row.privateMode,
                                              row.privateFileLargerThanAnyRead);

        std::optional<ProcessIds> usersOwn;
        if (row.usersOwnProcess)
        {
            ASSERT_TRUE(usersOwn.emplace(user, user, usersGroup).taken);
        }
        const tavrin::test::LogLines log;
        tavrin::melvora::UserSettings settings;

        if (row.homeMadeLater)
        {
            // Anyone could make the missing HOME: nothing is read, and nothing is made there.
            EXPECT_EQ(settings.readMicrotuningPresets(), nullptr);
            EXPECT_TRUE(anyLineHas(log.lines(), "Settings not read: ", "another account could make it"))
                << log.lines().joinIntoString("\n");
            const auto refused = settings.appendMicrotuningPreset(makePreset("root"));
            EXPECT_TRUE(refused.hasFailed());
            EXPECT_TRUE(refused.problem().contains("another account could make it")) << refused.problem();
            EXPECT_FALSE(row.home.exists());
            makeTheWay();
        }

        EXPECT_EQ(settings.readMicrotuningPresets(), nullptr);
        if (!row.homeMadeLater)
        {
            EXPECT_TRUE(anyLineHas(log.lines(), "Settings not read: ", row.storeRefusedFor))
                << log.lines().joinIntoString("\n");
        }
        const auto stored = settings.appendMicrotuningPreset(makePreset("root"));
        EXPECT_TRUE(stored.hasFailed());
        EXPECT_TRUE(stored.problem().contains(row.storeRefusedFor)) << stored.problem();
        // Each line with the thread's own rights, never the user's it acted with: a host's log file of
        // root's gets it.
        const auto lines = log.lines();
        const auto writers = log.writers();
        for (std::size_t line = 0; line < writers.size(); ++line)
            EXPECT_EQ(writers[line], row.usersOwnProcess ? user : 0u) << lines[static_cast<int>(line)];
        usersOwn.reset();
        privateDocument.expectUntouched();
        ASSERT_TRUE(row.home.deleteRecursively());
    }
}

// XDG_CONFIG_HOME in a folder that every account may write to (sticky, as /tmp is), made first by another
// account and open to all: the user's own host, like a setuid-root host acting for the user, neither reads
// nor makes anything in it, and says whose folder it is. Made first by the user, it holds the settings.
TEST_F(ActingUserTest, AConfigurationFolderInAStickyFolderIsEnteredOnlyWhereTheUserMadeIt)
{
    const auto shared = top.getChildFile("shared");
    ASSERT_TRUE(shared.createDirectory());
    ASSERT_EQ(::chmod(shared.getFullPathName().toRawUTF8(), 01777), 0);
    const auto configuration = shared.getChildFile("configuration");
    TemporarySettingsHome::setVariable("XDG_CONFIG_HOME", configuration.getFullPathName().toStdString());
    const auto refusal = configuration.getFullPathName() +
                         " is a folder that user 4343 made, and only folders that root or user 4242 made are entered";

    for (const uid_t maker : {otherAccount, user})
        for (const uid_t effective : {user, uid_t{0}})
        {
            SCOPED_TRACE(maker == user ? "made by the user" : "made by another account");
            SCOPED_TRACE(effective == 0 ? "a setuid-root host the user started" : "the user's own host");
            ASSERT_TRUE(configuration.createDirectory());
            ASSERT_EQ(::chown(configuration.getFullPathName().toRawUTF8(), maker, maker), 0);
            ASSERT_EQ(::chmod(configuration.getFullPathName().toRawUTF8(), maker == user ? 0700 : 0777), 0);
            {
                const ProcessIds ids(user, effective, usersGroup);
                ASSERT_TRUE(ids.taken);
                const tavrin::test::LogLines log;
                tavrin::melvora::UserSettings settings;
                const auto stored = settings.appendMicrotuningPreset(makePreset("user"));

                if (maker == user)
                {
                    EXPECT_TRUE(stored) << stored.problem();
                    EXPECT_NE(settings.readMicrotuningPresets(), nullptr);
                }
                else
                {
                    EXPECT_TRUE(stored.hasFailed());
                    EXPECT_TRUE(stored.problem().contains(refusal)) << stored.problem();
                    EXPECT_EQ(settings.readMicrotuningPresets(), nullptr);
                    EXPECT_TRUE(anyLineHas(log.lines(), "Settings not read: ", refusal))
                        << log.lines().joinIntoString("\n");
                    EXPECT_EQ(configuration.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
                }
            }
            ASSERT_TRUE(configuration.deleteRecursively());
        }
}

// Without an account, the user has no group: a settings document of root's that only the group of the
// user's HOME may read is neither read nor replaced.
TEST_F(ActingUserTest, RootActingForAUserWithoutAnAccountHasNoGroupOfTheWays)
{
    ASSERT_TRUE(settingsFile.getParentDirectory().createDirectory());
    for (const auto& folder : {settingsHome.home(), settingsHome.config(), tavrin, settingsFile.getParentDirectory()})
        ASSERT_EQ(::chown(folder.getFullPathName().toRawUTF8(), user, otherAccount), 0);
    const PrivateDocument groupsDocument(settingsFile, 0, otherAccount, 0040);

    {
        tavrin::melvora::UserSettings settings;
        EXPECT_EQ(settings.getPropertiesFile()->getAllProperties().size(), 0);
        EXPECT_EQ(settings.readMicrotuningPresets(), nullptr);
        EXPECT_FALSE(settings.appendMicrotuningPreset(makePreset("root")));
    }
    groupsDocument.expectUntouched();
}

// A process that inherited SECBIT_NO_SETUID_FIXUP keeps root's capabilities when the file-system user
// changes: the scope drops those that pass file permissions by itself, so that a private document of
// root's at the user's own settings path is still not read, and gives them back afterwards.
TEST_F(ActingUserTest, UnderTheNoFixupBitAScopeHasNoCapabilityThatPassesFilePermissions)
{
    ASSERT_TRUE(settingsFile.getParentDirectory().createDirectory());
    giveToUser(tavrin);
    giveToUser(settingsFile.getParentDirectory());
    const PrivateDocument rootsDocument(settingsFile, 0, 0, 0600);

    const pid_t child = ::fork();
    if (child == 0)
    {
        if (::prctl(PR_SET_SECUREBITS, SECBIT_NO_SETUID_FIXUP) != 0)
            ::_exit(2);

        int failed = 0;
        for (const auto& start : starts)
        {
            const StartedAs startedAs(start);
            const auto before = tavrin::melvora::threadCapabilities();
            {
                tavrin::melvora::UserSettings settings;
                failed |= settings.readMicrotuningPresets() != nullptr ? 4 : 0;
                failed |= settings.appendMicrotuningPreset(makePreset("root")) ? 8 : 0;
            }
            const auto after = tavrin::melvora::threadCapabilities();
            failed |= !startedAs.taken() ? 16 : 0;
            failed |= !before || !after || std::memcmp(&*before, &*after, sizeof *before) != 0 ? 32 : 0;
        }
        ::_exit(failed);
    }

    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "the secure bit cannot be set here";
    // 4: read for the user, 8: replaced for the user, 16: ids not taken, 32: capabilities not given back.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    rootsDocument.expectUntouched();
}

// What the calling thread's file access runs with.
struct ThreadRights
{
    uid_t user = 0;
    gid_t group = 0;
    std::vector<gid_t> groups;
    std::optional<tavrin::melvora::ThreadCapabilities> capabilities;

    static ThreadRights now()
    {
        return {static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))),
                static_cast<gid_t>(::setfsgid(static_cast<gid_t>(-1))), threadGroups(),
                tavrin::melvora::threadCapabilities()};
    }

    bool operator==(const ThreadRights& other) const
    {
        return user == other.user && group == other.group && groups == other.groups && capabilities &&
               other.capabilities && std::memcmp(&*capabilities, &*other.capabilities, sizeof *capabilities) == 0;
    }

    bool passesFilePermissions() const
    {
        return !capabilities ||
               std::any_of(std::begin(fileCapabilities), std::end(fileCapabilities),
                           [&](int capability)
                           { return (capabilities->effective[capability / 32] >> (capability % 32) & 1) != 0; });
    }

    static constexpr int fileCapabilities[] = {CAP_CHOWN, CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER,
                                               CAP_FSETID};
};

void takeOutOfEffect(int capability)
{
    auto capabilities = tavrin::melvora::threadCapabilities();
    ASSERT_TRUE(capabilities);
    capabilities->effective[capability / 32] &= ~(std::uint32_t{1} << (capability % 32));
    ASSERT_TRUE(tavrin::melvora::setThreadCapabilities(*capabilities));
}

bool namesAPreset(const juce::XmlElement* presets, const juce::String& name)
{
    return presets != nullptr && presets->getChildByAttribute("Name", name) != nullptr;
}

// A host that limited the storing thread (its capabilities, or a sandbox refusing calls on the way back):
// after a store or a read for the user, the thread is exactly as it was; where it cannot be, the store
// fails, a line says why and whether the file holds the change, and the thread keeps the user's
// file-system identity without a capability that passes file permissions by (never root's capabilities
// beside the user's identity, nor root's with the user's groups), and takes no further step: each later
// one is refused with that first reason. Where the thread could not be set back, the step does not start.
TEST_F(ActingUserTest, AThreadTheHostLimitedIsSetBackExactlyOrToldWhyNot)
{
    constexpr std::uint32_t threadsGroups = 3;
    const struct
    {
        const char* name;
        std::function<void()> limit;
        std::vector<tavrin::test::RefusedCall> refused;
        const char* told;
        bool setBack;
    } rows[] = {
        {"CAP_DAC_OVERRIDE out of effect, and capset refused",
         [] { takeOutOfEffect(CAP_DAC_OVERRIDE); },
         {{SYS_capset, std::nullopt}},
         "the thread cannot start acting for user 4242: it may not set its own capabilities (Operation not permitted)",
         true},
        {"setgroups back to the thread's own groups refused",
         []
         {
             const gid_t groups[threadsGroups] = {0, 4444, 4445};
             ASSERT_EQ(::syscall(SYS_setgroups, threadsGroups, groups), 0);
         },
         {{SYS_setgroups, threadsGroups}},
         "cannot take its own groups back (Operation not permitted)",
         false},
        {"setfsgid back to root's group refused",
         [] {},
         {{SYS_setfsgid, 0}},
         "cannot take its own file-system group back (Operation not permitted)",
         false},
        {"setfsuid back to root refused",
         [] {},
         {{SYS_setfsuid, 0}},
         "cannot take its own file-system user back (Operation not permitted)",
         false},
        {"no CAP_SETGID in effect",
         [] { takeOutOfEffect(CAP_SETGID); },
         {},
         "of user 4242 cannot be taken: the thread has no CAP_SETGID in effect",
         true},
        {"no CAP_SETUID in effect",
         [] { takeOutOfEffect(CAP_SETUID); },
         {},
         "the file-system user 4242 cannot be taken: the thread has no CAP_SETUID in effect",
         true},
    };

    for (const auto& row : rows)
        for (const bool stores : {true, false})
        {
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(stores ? "a store" : "a read");
            const auto limited = juce::String(stores ? "stored " : "read ") + row.name;
            const auto later = "later, " + limited;
            tavrin::melvora::UserSettings settings;
            const tavrin::test::LogLines log;
            std::optional<ThreadRights> before, after, afterLater;
            std::optional<tavrin::melvora::StoreResult> stored, storedLater;
            int linesOfTheStep = 0;
            bool sandboxed = true;

            // A thread of its own: the limits and the filter end with it.
            std::thread(
                [&]
                {
                    row.limit();
                    before = ThreadRights::now();
                    sandboxed = row.refused.empty() || tavrin::test::refuseOnThisThread(row.refused);
                    if (!sandboxed)
                        return;
                    if (stores)
                        stored = settings.appendMicrotuningPreset(makePreset(limited));
                    else
                        settings.readMicrotuningPresets();
                    after = ThreadRights::now();
                    linesOfTheStep = log.lines().size();
                    storedLater = settings.appendMicrotuningPreset(makePreset(later));
                    settings.readMicrotuningPresets();
                    afterLater = ThreadRights::now();
                })
                .join();

            if (!sandboxed)
                GTEST_SKIP() << "no seccomp filter can be put in place here";
            ASSERT_TRUE(before && after && afterLater);
            const auto lines = log.lines();
            const auto writers = log.writers();
            const auto onDisk = settings.readMicrotuningPresets();

            // One line, which says whether the file holds the change and whether the thread is back, written
            // once the thread is as far back as it gets.
            const char* const says =
                stores ? (row.setBack ? "Settings not stored: " : "Settings stored, thread not put back: ")
                       : (row.setBack ? "Settings not read: " : "Settings thread not put back: ");
            ASSERT_EQ(linesOfTheStep, 1) << lines.joinIntoString("\n");
            EXPECT_TRUE(lines[0].startsWith(says) && lines[0].contains(row.told)) << lines[0];
            EXPECT_EQ(writers[0], after->user) << lines[0];
            EXPECT_EQ(namesAPreset(onDisk.get(), limited), stores && !row.setBack);
            if (stores)
            {
                EXPECT_TRUE(stored->hasFailed());
                EXPECT_TRUE(stored->problem().contains(row.told)) << stored->problem();
            }
            if (row.setBack)
            {
                EXPECT_TRUE(*after == *before);
                continue;
            }
            EXPECT_EQ(after->user, user);
            EXPECT_FALSE(after->passesFilePermissions());

            // Every later step on the thread is refused with that reason, in a line of its own, and changes
            // nothing of the thread.
            EXPECT_TRUE(*afterLater == *after);
            EXPECT_TRUE(storedLater->hasFailed());
            EXPECT_TRUE(storedLater->problem().contains("since one could not put it back: ") &&
                        storedLater->problem().contains(row.told))
                << storedLater->problem();
            EXPECT_FALSE(namesAPreset(onDisk.get(), later));
            ASSERT_EQ(lines.size(), 3) << lines.joinIntoString("\n");
            EXPECT_EQ(lines[1], "Settings not stored: " + storedLater->problem());
            EXPECT_TRUE(lines[2].startsWith("Settings not read: ") && lines[2].contains(row.told)) << lines[2];
        }
}

// What `step` tells, run in a forked child that has taken `id` and `group` and entered a user namespace
// mapping those alone, each to itself; none where this machine makes no such namespace.
std::optional<std::string> toldInOwnUserNamespace(uid_t id, gid_t group, const std::function<std::string()>& step)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return "no pipe to the child";
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(pipe[0]);
        const auto write = [](const char* path, const std::string& text)
        {
            const int file = ::open(path, O_WRONLY | O_CLOEXEC);
            const bool written =
                file >= 0 && ::write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            return ::close(file) == 0 && written;
        };
        const auto mapsItself = [&write](const char* map, unsigned taken)
        { return write(map, std::to_string(taken) + " " + std::to_string(taken) + " 1"); };
        if (id != 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(group, group, group) != 0 || ::setresuid(id, id, id) != 0))
            ::_exit(3);
        // Changing ids made the process undumpable, which gives its /proc files to root.
        ::prctl(PR_SET_DUMPABLE, 1);
        if (::unshare(CLONE_NEWUSER) != 0 || !write("/proc/self/setgroups", "deny") ||
            !mapsItself("/proc/self/uid_map", id) || !mapsItself("/proc/self/gid_map", group))
            ::_exit(2);

        const auto told = step();
        ::_exit(::write(pipe[1], told.data(), told.size()) == static_cast<ssize_t>(told.size()) ? 0 : 3);
    }

    ::close(pipe[1]);
    std::string told;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return "the child did not end by itself";
    if (WEXITSTATUS(status) == 2)
        return std::nullopt;
    return WEXITSTATUS(status) == 0 ? told : "the child ended with status " + std::to_string(WEXITSTATUS(status));
}

// Root in a user namespace that maps root alone (unshare -U --map-root-user) sees the user's folders as
// the overflow id's: the refusal names the first such folder, and that its owner is not mapped.
TEST_F(ActingUserTest, AnOwnerTheUserNamespaceDoesNotMapIsNamedAsSuch)
{
    const auto problem =
        toldInOwnUserNamespace(0, 0,
                               []
                               {
                                   tavrin::melvora::UserSettings settings;
                                   return settings.appendMicrotuningPreset(makePreset("root")).problem().toStdString();
                               });
    if (!problem)
        GTEST_SKIP() << "no user namespace can be made here";

    EXPECT_NE(problem->find(settingsHome.config().getFullPathName().toStdString() +
                            " has an owner that is not mapped into this user namespace (it shows as the overflow id " +
                            std::to_string(noGroup) + ")"),
              std::string::npos)
        << *problem;
}

// A host sandboxed in a user namespace that maps its user alone sees root's folders as the overflow id's:
// the user's own steps enter such a folder where no one else may change what is in it, and still refuse
// another account's (the same id there) that others may write to.
TEST_F(ActingUserTest, AUserSandboxedInItsOwnNamespaceEntersTheSystemsFolders)
{
    struct Case
    {
        const char* name;
        bool othersFolderOnTheWay; // XDG_CONFIG_HOME in another account's 0777 folder
        bool stores;
    };
    const Case cases[] = {
        {"the system's folders on the way", false, true},
        {"another account's folder that others may write to", true, false},
    };
    const auto shared = top.getChildFile("shared");
    ASSERT_TRUE(shared.createDirectory());
    ASSERT_EQ(::chown(shared.getFullPathName().toRawUTF8(), otherAccount, otherAccount), 0);
    ASSERT_EQ(::chmod(shared.getFullPathName().toRawUTF8(), 0777), 0);

    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.name);
        if (row.othersFolderOnTheWay)
            TemporarySettingsHome::setVariable("XDG_CONFIG_HOME",
                                               shared.getChildFile("configuration").getFullPathName().toStdString());
        const auto told =
            toldInOwnUserNamespace(user, usersGroup,
                                   []
                                   {
                                       tavrin::melvora::UserSettings settings;
                                       const auto stored = settings.appendMicrotuningPreset(makePreset("sandboxed"));
                                       const auto read = settings.readMicrotuningPresets();
                                       return (stored ? std::string("stored ") : "refused ") +
                                              (read != nullptr ? "read " : "unread ") + stored.problem().toStdString();
                                   });
        if (!told)
            GTEST_SKIP() << "no user namespace can be made here by a user";

        if (row.stores)
        {
            EXPECT_EQ(*told, "stored read ");
            EXPECT_TRUE(settingsFile.existsAsFile());
        }
        else
        {
            EXPECT_EQ(told->rfind("refused unread ", 0), 0u) << *told;
            EXPECT_NE(told->find(shared.getFullPathName().toStdString() + " is a folder that user " +
                                 std::to_string(noGroup) + " made"),
                      std::string::npos)
                << *told;
        }
    }
}

// Whom each step acts for is decided from the way as it is then, but the account's groups are looked up
// once: with a large or networked account database, a look-up at every step would cost each read and
// store its time.
TEST_F(ActingUserTest, AnAccountIsLookedUpOncePerProcess)
{
    for (const auto& folder : {settingsHome.home(), settingsHome.config()})
        ASSERT_EQ(::chown(folder.getFullPathName().toRawUTF8(), lookedUpOnce, lookedUpOnce), 0);
    account_look_ups::counted = 0;

    {
        tavrin::melvora::UserSettings settings;
        for (int step = 0; step < 3; ++step)
        {
            EXPECT_TRUE(settings.appendMicrotuningPreset(makePreset("root")));
            EXPECT_NE(settings.readMicrotuningPresets(), nullptr);
        }
    }

    EXPECT_EQ(statusOf(settingsFile).st_uid, lookedUpOnce);
    EXPECT_LE(account_look_ups::counted.load(), 1);
}

} // namespace acting_user_test
