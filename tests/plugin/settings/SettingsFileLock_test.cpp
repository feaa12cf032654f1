// The settings lock where the settings are: processes storing presets through every way of reaching
// the settings folder (a bind mount, a link re-pointed while they store), and other users, or root,
// acting on the lock, keep every acknowledged preset and refuse none.

#include "plugin/settings/SettingsFile.h"
#include "plugin/settings/UserSettings.h"

#include "tests/plugin/settings/FatImageMount.h"
#include "tests/plugin/settings/ProcessHoldingUntilReleased.h"
#include "tests/plugin/settings/ProcessIds.h"
#include "tests/plugin/settings/TemporarySettingsHome.h"
#include "tests/support/HangWatchdog.h"

#include <gtest/gtest.h>

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <iostream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
using tavrin::test::TemporarySettingsHome;
using Names = std::set<juce::String>;
using Clock = std::chrono::steady_clock;

// melvora-test-settings-writer started as another process, its standard output read back.
class WriterProcess final
{
public:
    struct Options
    {
        std::string config;                // its XDG_CONFIG_HOME
        std::string prefix;                // its presets are <prefix><n>
        int count = 0;                     // how many it stores
        std::string signals;               // the folder of its ready file and of the start file
        std::vector<std::string> launcher; // a command that runs the writer, when not run directly
        uid_t user = ::geteuid();          // the user it runs as
    };

    explicit WriterProcess(const Options& options) : ready(options.signals + "/ready-" + options.prefix)
    {
        std::vector<std::string> arguments = options.launcher;
        arguments.insert(arguments.end(), {MELVORA_SETTINGS_WRITER, options.prefix, std::to_string(options.count),
                                           ready, options.signals + "/start"});
        std::vector<std::string> environment{"XDG_CONFIG_HOME=" + options.config};
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (std::string_view(*variable).rfind("XDG_CONFIG_HOME=", 0) != 0)
                environment.emplace_back(*variable);

        // Made before the fork: the child only calls what is safe between fork and exec.
        const auto pointers = [](std::vector<std::string>& texts)
        {
            std::vector<char*> list;
            for (auto& text : texts)
                list.push_back(text.data());
            list.push_back(nullptr);
            return list;
        };
        auto argv = pointers(arguments);
        auto envp = pointers(environment);
        int pipeEnds[2];
        EXPECT_EQ(::pipe(pipeEnds), 0);
        const bool switchUser = options.user != ::geteuid();
        const auto user = options.user;

        pid = ::fork();
        if (pid == 0)
        {
            ::dup2(pipeEnds[1], STDOUT_FILENO);
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
            if (switchUser && (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0))
                ::_exit(120);
            ::execvpe(argv[0], argv.data(), envp.data());
            ::_exit(121);
        }
        ::close(pipeEnds[1]);
        output = pipeEnds[0];
    }

    bool isReady() const { return ::access(ready.c_str(), F_OK) == 0; }

    bool hasEnded()
    {
        if (status < 0)
        {
            int result = 0;
            if (::waitpid(pid, &result, WNOHANG) == pid)
                status = result;
        }
        return status >= 0;
    }

    // The names of the presets it could not store; waits for its end.
    Names refusedNames()
    {
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = ::read(output, buffer, sizeof(buffer))) != 0;)
            if (got > 0)
                text.append(buffer, static_cast<std::size_t>(got));
            else if (errno != EINTR)
                break;
        ::close(output);
        while (!hasEnded())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

        Names refused;
        for (const auto& line : juce::StringArray::fromLines(juce::String::fromUTF8(text.c_str())))
            if (line.isNotEmpty())
                refused.insert(line);
        return refused;
    }

    // 0 when every store went through, 1 when some were refused, above that a failure of the writer.
    int exitCode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

private:
    const std::string ready;
    pid_t pid = -1;
    int output = -1;
    int status = -1;
};

// Starts the writers, waits until every one has read the file, lets them all store at once and
// calls `meanwhile` until they are done; the names each refused.
std::vector<Names> storeAtOnce(
    const std::vector<WriterProcess::Options>& writers,
    const std::function<void()>& meanwhile = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); })
{
    std::vector<std::unique_ptr<WriterProcess>> processes;
    for (const auto& options : writers)
        processes.push_back(std::make_unique<WriterProcess>(options));

    const auto deadline = Clock::now() + std::chrono::seconds(60);
    for (auto& process : processes)
        while (!process->isReady())
        {
            EXPECT_FALSE(process->hasEnded())
                << "a writer ended before it was ready, exit code " << process->exitCode();
            if (process->hasEnded() || Clock::now() > deadline)
                return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }

    const juce::File start(writers.front().signals + "/start");
    EXPECT_TRUE(start.create());

    while (std::any_of(processes.begin(), processes.end(), [](auto& p) { return !p->hasEnded(); }))
        meanwhile();

    std::vector<Names> refused;
    for (auto& process : processes)
    {
        refused.push_back(process->refusedNames());
        EXPECT_LE(process->exitCode(), 1) << "a writer failed";
    }

    start.deleteFile();
    for (const auto& options : writers)
        juce::File(options.signals + "/ready-" + options.prefix).deleteFile();
    return refused;
}

Names presetsIn(const juce::File& file)
{
    const juce::PropertiesFile properties(file, tavrin::melvora::makeSettingsFileOptions(true));
    Names names;
    if (const auto presets = properties.getXmlValue("MicrotuningPresets"))
        for (const auto* preset : presets->getChildIterator())
            names.insert(preset->getStringAttribute("Name"));
    return names;
}

void storePresetsAsAnotherProgram(const juce::File& file, const char* presetsText)
{
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    juce::PropertiesFile properties(file, tavrin::melvora::makeSettingsFileOptions(true));
    properties.setValue("MicrotuningPresets", presetsText);
    ASSERT_TRUE(properties.saveIfNeeded());
}

Names presetNames(const std::string& prefix, int count)
{
    Names names;
    for (int i = 0; i < count; ++i)
        names.insert(juce::String(prefix) + juce::String(i));
    return names;
}

// How many of the writers' presets were refused, and how many acknowledged ones no file holds.
struct Tally
{
    std::size_t acknowledged = 0, refused = 0, lost = 0;
};

Tally tally(const std::vector<WriterProcess::Options>& writers, const std::vector<Names>& refused, const Names& kept)
{
    Tally counts;
    for (std::size_t i = 0; i < writers.size() && i < refused.size(); ++i)
        for (const auto& name : presetNames(writers[i].prefix, writers[i].count))
            if (refused[i].count(name) != 0)
                ++counts.refused;
            else
            {
                ++counts.acknowledged;
                counts.lost += kept.count(name) == 0 ? 1 : 0;
            }
    return counts;
}

std::ostream& operator<<(std::ostream& out, const Tally& t)
{
    return out << t.acknowledged << " acknowledged, " << t.refused << " refused, " << t.lost << " lost";
}

class SettingsFileLockTest : public ::testing::Test
{
protected:
    TemporarySettingsHome settingsHome;
    const juce::File settingsFile = settingsHome.currentSettingsFile();
    const std::string config = settingsHome.config().getFullPathName().toStdString();
    const std::string signals = settingsHome.home().getFullPathName().toStdString();
    melvora::test::HangWatchdog watchdog;
};

// The configuration folder reached through a bind mount as well, as a sandbox shows a home folder: the
// mount is no link, and the lock must still be one. One writer stores through each path.
TEST_F(SettingsFileLockTest, ProcessesStoringThroughABindMountOfTheFolderKeepEveryPreset)
{
    const std::vector<std::string> privateMounts{"unshare", "--mount", "--propagation", "private"};
    auto probe = privateMounts;
    probe.push_back("/bin/true");
    if (!melvora::test::commandSucceeds(probe))
        GTEST_SKIP() << "this machine allows no private mount namespace (unshare --mount)";

    const auto mounted = settingsHome.home().getChildFile("mounted");
    ASSERT_TRUE(mounted.createDirectory());
    storePresetsAsAnotherProgram(settingsFile, "<MicrotuningPresets><Preset Name=\"kept\"/></MicrotuningPresets>");

    // The second writer alone sees the mount, in a mount namespace of its own.
    auto throughMount = privateMounts;
    throughMount.insert(throughMount.end(), {"/bin/sh", "-c", "mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\"",
                                             "sh", config, mounted.getFullPathName().toStdString()});
    const std::vector<WriterProcess::Options> writers{
        {config, "direct", 60, signals, {}},
        {mounted.getFullPathName().toStdString(), "mounted", 60, signals, throughMount},
    };

    watchdog.arm("storing through a bind mount", std::chrono::seconds(300));
    const auto refused = storeAtOnce(writers);
    watchdog.disarm();
    ASSERT_EQ(refused.size(), writers.size());

    const auto kept = presetsIn(settingsFile);
    const auto counts = tally(writers, refused, kept);
    std::cout << "through a bind mount: " << counts << "\n";
    EXPECT_EQ(counts.refused, 0u) << counts;
    EXPECT_EQ(counts.lost, 0u) << counts;
    EXPECT_EQ(kept.count("kept"), 1u);
    EXPECT_FALSE(mounted.getChildFile("Tavrin").exists()) << "the mount was not private to its writer";
}

// The settings folder a link that is re-pointed between two folders again and again while processes
// store through it: each store lands whole in one folder, and every preset a store acknowledged is in
// one of the two files, which keep what they held.
TEST_F(SettingsFileLockTest, ALinkedSettingsFolderRepointedDuringStoresLosesNothing)
{
    constexpr int leastRepointings = 1000;
    const auto first = settingsHome.home().getChildFile("first");
    const auto second = settingsHome.home().getChildFile("second");
    storePresetsAsAnotherProgram(first.getChildFile("Melvora.settings"),
                                 "<MicrotuningPresets><Preset Name=\"first kept\"/></MicrotuningPresets>");
    storePresetsAsAnotherProgram(second.getChildFile("Melvora.settings"),
                                 "<MicrotuningPresets><Preset Name=\"second kept\"/></MicrotuningPresets>");

    const auto link = settingsFile.getParentDirectory().getFullPathName().toStdString();
    const auto nextLink = link + ".next";
    ASSERT_TRUE(settingsFile.getParentDirectory().getParentDirectory().createDirectory());
    ASSERT_EQ(::symlink(first.getFullPathName().toRawUTF8(), link.c_str()), 0);

    int repointings = 0;
    bool towardsSecond = true;
    const auto repoint = [&]
    {
        // Atomically: a new link renamed over the old one.
        const auto& target = towardsSecond ? second : first;
        ::unlink(nextLink.c_str());
        if (::symlink(target.getFullPathName().toRawUTF8(), nextLink.c_str()) == 0 &&
            ::rename(nextLink.c_str(), link.c_str()) == 0)
        {
            ++repointings;
            towardsSecond = !towardsSecond;
        }
    };

    std::vector<WriterProcess::Options> allWriters;
    std::vector<Names> allRefused;
    watchdog.arm("storing through a re-pointed folder link", std::chrono::seconds(600));

    // Rounds until the link has been re-pointed often enough while stores ran.
    for (int round = 0; round < 40 && repointings < leastRepointings; ++round)
    {
        const std::vector<WriterProcess::Options> writers{
            {config, "round " + std::to_string(round) + " a", 40, signals, {}},
            {config, "round " + std::to_string(round) + " b", 40, signals, {}},
        };
        const auto refused = storeAtOnce(writers, repoint);
        ASSERT_EQ(refused.size(), writers.size());
        allWriters.insert(allWriters.end(), writers.begin(), writers.end());
        allRefused.insert(allRefused.end(), refused.begin(), refused.end());
    }
    watchdog.disarm();
    EXPECT_GE(repointings, leastRepointings);

    const auto inFirst = presetsIn(first.getChildFile("Melvora.settings"));
    const auto inSecond = presetsIn(second.getChildFile("Melvora.settings"));
    Names inEither = inFirst;
    inEither.insert(inSecond.begin(), inSecond.end());
    const auto counts = tally(allWriters, allRefused, inEither);
    std::cout << "through a folder link re-pointed " << repointings << " times: " << counts << "\n";
    EXPECT_EQ(counts.lost, 0u) << counts << ", " << repointings << " re-pointings";
    EXPECT_EQ(counts.refused, 0u) << counts << ", " << repointings << " re-pointings";
    EXPECT_EQ(inFirst.count("first kept"), 1u);
    EXPECT_EQ(inSecond.count("second kept"), 1u);
}

// Another local user (or root, storing once with the user's HOME) acts on the lock before the user
// stores: makes the lock's file first, wherever it can; opens it and holds a read lock on it; or root
// makes it, the folders on the way, or finds a file of its own linked at the lock's name. The user's
// stores all go through, and root hands the user nothing it did not make.
TEST_F(SettingsFileLockTest, NoOtherUserNorRootCanStopAUsersStoresOrHandTheUserAFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as two other users needs root";

    constexpr uid_t user = 40123; // setuid needs no account
    constexpr uid_t otherUser = 65534;
    constexpr int storesEach = 3;

    // Where another user might plant the lock: beside the settings file, and in the shared folder where
    // earlier builds kept it.
    const auto shared =
        "/var/tmp/Tavrin.Melvora.settings." + juce::String::toHexString(settingsFile.getFullPathName().hashCode64());
    const std::vector<std::string> lockPlaces{
        settingsFile.getSiblingFile(".Melvora.settings.lock").getFullPathName().toStdString(), shared.toStdString()};

    // Another user holding a read lock on whatever lock file it can make or open, until the returned
    // descriptor is closed.
    const auto holdAsOtherUser = [&]
    {
        const auto holder = melvora::test::holdInAnotherProcess(
            [&]
            {
                if (::setgroups(0, nullptr) != 0 || ::setgid(otherUser) != 0 || ::setuid(otherUser) != 0)
                    return 'n';
                for (const auto& place : lockPlaces)
                {
                    int fd = ::open(place.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
                    if (fd < 0)
                        fd = ::open(place.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
                    struct flock whole
                    {
                    };
                    whole.l_type = F_RDLCK;
                    whole.l_whence = SEEK_SET;
                    if (fd >= 0)
                        (void)::fcntl(fd, F_OFD_SETLK, &whole);
                }
                return 'y';
            });
        EXPECT_EQ(holder.answer, 'y');
        return holder;
    };

    const struct
    {
        const char* name;
        bool userStoresFirst;
        bool otherUserHolds;
        bool rootStoresFirst;
        bool rootMakesFolders; // no Tavrin folder before root stores
        bool rootsFileLinked;  // a file of root's (a host key, say) hard-linked at the lock's name
    } rows[] = {
        {"another user makes the lock first", false, true, false, false, false},
        {"another user read-locks the user's lock", true, true, false, false, false},
        {"root stores first with the user's HOME", false, false, true, false, false},
        {"root stores first where no Tavrin folder is", false, false, true, true, false},
        {"root stores with its own file linked at the lock's name", false, false, true, false, true},
    };

    // The user's own folders, reachable by the other users.
    ASSERT_EQ(::chmod(settingsHome.home().getParentDirectory().getFullPathName().toRawUTF8(), 0755), 0);
    const auto signalsFolder = settingsHome.home().getChildFile("signals");
    ASSERT_TRUE(signalsFolder.createDirectory());
    ASSERT_EQ(::chmod(signalsFolder.getFullPathName().toRawUTF8(), 0777), 0);

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto tavrin = settingsHome.config().getChildFile("Tavrin");
        std::vector<juce::File> usersFolders{settingsHome.home(), settingsHome.config()};
        if (!row.rootMakesFolders)
        {
            ASSERT_TRUE(settingsFile.getParentDirectory().createDirectory());
            usersFolders.insert(usersFolders.end(), {tavrin, settingsFile.getParentDirectory()});
        }
        for (const auto& folder : usersFolders)
            ASSERT_EQ(::chown(folder.getFullPathName().toRawUTF8(), user, user), 0);

        // Outside the user's folders, readable by root alone, and missing its owner's write bit.
        const auto rootsFile = settingsHome.home().getSiblingFile("host key");
        if (row.rootsFileLinked)
        {
            ASSERT_TRUE(rootsFile.replaceWithText("private"));
            ASSERT_EQ(::chmod(rootsFile.getFullPathName().toRawUTF8(), 0400), 0);
            ASSERT_EQ(::link(rootsFile.getFullPathName().toRawUTF8(), lockPlaces.front().c_str()), 0);
        }

        const auto asUser = [&](const std::string& prefix, int count) {
            return WriterProcess::Options{config, prefix, count, signalsFolder.getFullPathName().toStdString(),
                                          {},     user};
        };
        std::vector<WriterProcess::Options> writers;
        std::vector<Names> refused;
        const auto store = [&](const WriterProcess::Options& writer)
        {
            const auto result = storeAtOnce({writer});
            ASSERT_EQ(result.size(), 1u);
            writers.push_back(writer);
            refused.push_back(result.front());
        };

        watchdog.arm(row.name, std::chrono::seconds(300));
        if (row.userStoresFirst)
            store(asUser("before", 1));

        melvora::test::HoldingProcess holder;
        if (row.otherUserHolds)
            holder = holdAsOtherUser();

        if (row.rootStoresFirst)
        {
            tavrin::melvora::UserSettings settings;
            juce::XmlElement preset("Preset");
            preset.setAttribute("Name", "root");
            EXPECT_TRUE(settings.appendMicrotuningPreset(preset));

            // What root made is the user's, whose later stores replace it.
            for (const auto& made : {tavrin, settingsFile.getParentDirectory(), settingsFile,
                                     juce::File(juce::String(lockPlaces.front()))})
            {
                struct stat status
                {
                };
                EXPECT_EQ(::lstat(made.getFullPathName().toRawUTF8(), &status), 0);
                EXPECT_EQ(status.st_uid, user) << made.getFullPathName();
            }
        }

        store(asUser("user", storesEach));

        if (holder.pid > 0)
        {
            ::close(holder.release);
            int status = 0;
            EXPECT_EQ(::waitpid(holder.pid, &status, 0), holder.pid);
        }
        watchdog.disarm();

        const auto kept = presetsIn(settingsFile);
        const auto counts = tally(writers, refused, kept);
        std::cout << row.name << ": " << counts << "\n";
        EXPECT_EQ(counts.refused, 0u) << counts;
        EXPECT_EQ(counts.lost, 0u) << counts;
        EXPECT_EQ(kept.count("root"), row.rootStoresFirst ? 1u : 0u);

        if (row.rootsFileLinked)
        {
            struct stat status
            {
            };
            ASSERT_EQ(::stat(rootsFile.getFullPathName().toRawUTF8(), &status), 0);
            EXPECT_EQ(status.st_uid, 0u);
            EXPECT_EQ(status.st_mode & 07777, 0400u);
            EXPECT_EQ(rootsFile.loadFileAsString(), "private");
            rootsFile.deleteFile();
        }

        juce::File(shared).deleteFile();
        ASSERT_TRUE(settingsHome.config().getChildFile("Tavrin").deleteRecursively());
    }
}

// In a settings folder that every account may write in (sticky, as /tmp is), what no store can hold
// stands at the lock's name: another account's file, that account keeping a read lock on it, the
// owner's own lock at mode 0000, which the owner cannot open, or a file of the owner's that is no lock
// file, read-locked. The owner's start and store go through,
// neither waiting out the lock's time-out.
TEST_F(SettingsFileLockTest, WhatNoStoreCanHoldAtTheLocksNameMakesNoStartOrStoreWait)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as two other users needs root";

    constexpr uid_t user = 40123;
    constexpr uid_t otherUser = 65534;
    // How long the settings wait for the lock before a store fails; a start takes it twice.
    constexpr auto lockTimeout = std::chrono::seconds(5);

    const auto lockFile = settingsFile.getSiblingFile(".Melvora.settings.lock").getFullPathName().toStdString();
    const struct
    {
        const char* name;
        uid_t owner;
        mode_t mode;
        bool lockHeld;
    } rows[] = {
        {"another account's file, its lock held", otherUser, 0666, true},
        {"the owner's lock at mode 0000", user, 0, false},
        {"the owner's file that all may read, its lock held", user, 0644, true},
    };

    ASSERT_EQ(::chmod(settingsHome.home().getParentDirectory().getFullPathName().toRawUTF8(), 0755), 0);
    const auto signalsFolder = settingsHome.home().getChildFile("signals");
    ASSERT_TRUE(signalsFolder.createDirectory());
    ASSERT_EQ(::chmod(signalsFolder.getFullPathName().toRawUTF8(), 0777), 0);
    ASSERT_TRUE(settingsFile.getParentDirectory().createDirectory());
    for (const auto& folder :
         {settingsHome.config(), settingsHome.config().getChildFile("Tavrin"), settingsFile.getParentDirectory()})
        ASSERT_EQ(::chown(folder.getFullPathName().toRawUTF8(), user, user), 0);
    ASSERT_EQ(::chmod(settingsFile.getParentDirectory().getFullPathName().toRawUTF8(), 01777), 0);

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto holder = melvora::test::holdInAnotherProcess(
            [&]
            {
                if (::setgroups(0, nullptr) != 0 || ::setgid(row.owner) != 0 || ::setuid(row.owner) != 0)
                    return 'n';
                const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                struct flock whole
                {
                };
                whole.l_type = F_RDLCK;
                whole.l_whence = SEEK_SET;
                return fd >= 0 && ::fchmod(fd, row.mode) == 0 &&
                               (!row.lockHeld || ::fcntl(fd, F_OFD_SETLK, &whole) == 0)
                           ? 'y'
                           : 'n';
            });
        ASSERT_EQ(holder.answer, 'y');

        const WriterProcess::Options writer{
            config, "after " + std::to_string(&row - rows), 1, signalsFolder.getFullPathName().toStdString(), {}, user};
        watchdog.arm(row.name, std::chrono::seconds(120));
        const auto started = Clock::now();
        const auto refused = storeAtOnce({writer});
        const auto took = Clock::now() - started;
        watchdog.disarm();

        ::close(holder.release);
        int status = 0;
        EXPECT_EQ(::waitpid(holder.pid, &status, 0), holder.pid);

        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(refused.front().size(), 0u) << "the owner's store was refused";
        EXPECT_EQ(presetsIn(settingsFile).count(juce::String(writer.prefix) + "0"), 1u);
        // A start and a store, each of which took the lock twice before, in less than one time-out.
        EXPECT_LT(took, lockTimeout) << "the writer took "
                                     << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        struct stat lock
        {
        };
        ASSERT_EQ(::lstat(lockFile.c_str(), &lock), 0);
        EXPECT_EQ(lock.st_uid, user);
        EXPECT_EQ(lock.st_mode & 07777, 0600u);
        ASSERT_EQ(::unlink(lockFile.c_str()), 0);
    }
}

// A FAT stick mounted for its user keeps no mode: every file has the one the mount gives, so none is
// ever 0600. Writers storing there at once each wait their turn: every store goes through, none is lost.
TEST_F(SettingsFileLockTest, WritersStoringAtOnceWhereNoModeIsKeptAllGoThrough)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a FAT image needs root";

    const melvora::test::FatImageMount fat(settingsHome.home());
    if (!fat.isMounted())
        GTEST_SKIP() << fat.why();

    const auto probe = fat.folder().getChildFile("probe");
    ASSERT_TRUE(probe.create());
    (void)::chmod(probe.getFullPathName().toRawUTF8(), 0600);
    struct stat probed
    {
    };
    ASSERT_EQ(::stat(probe.getFullPathName().toRawUTF8(), &probed), 0);
    ASSERT_NE(probed.st_mode & 07777, 0600u) << "this FAT mount keeps modes";

    std::vector<WriterProcess::Options> writers;
    for (const auto* prefix : {"a", "b", "c", "d"})
        writers.push_back({fat.folder().getFullPathName().toStdString(), prefix, 30, signals, {}});

    watchdog.arm("storing on a FAT file system", std::chrono::seconds(300));
    const auto refused = storeAtOnce(writers);
    watchdog.disarm();
    ASSERT_EQ(refused.size(), writers.size());

    const auto counts =
        tally(writers, refused, presetsIn(fat.folder().getChildFile("Tavrin/Melvora/Melvora.settings")));
    std::cout << "on FAT: " << counts << "\n";
    EXPECT_EQ(counts.refused, 0u) << counts;
    EXPECT_EQ(counts.lost, 0u) << counts;
}

// Two accounts share one settings file: user A's settings folder is writable by everyone, and user B's
// settings path is a link to A's file. They store at once; the one who cannot take the folder's lock
// (B) is refused, and no acknowledged preset is lost.
TEST_F(SettingsFileLockTest, TwoUsersStoringAtOnceToOneSharedFileLoseNoAcknowledgedPreset)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as two users needs root";

    constexpr uid_t userA = 40123;
    constexpr uid_t userB = 40124;
    constexpr int storesEach = 60;

    ASSERT_EQ(::chmod(settingsHome.home().getParentDirectory().getFullPathName().toRawUTF8(), 0755), 0);
    storePresetsAsAnotherProgram(settingsFile, "<MicrotuningPresets><Preset Name=\"kept\"/></MicrotuningPresets>");
    for (const auto& aOwns : {settingsHome.config(), settingsHome.config().getChildFile("Tavrin"),
                              settingsFile.getParentDirectory(), settingsFile})
        ASSERT_EQ(::chown(aOwns.getFullPathName().toRawUTF8(), userA, userA), 0);
    ASSERT_EQ(::chmod(settingsFile.getParentDirectory().getFullPathName().toRawUTF8(), 02777), 0);

    const auto configB = settingsHome.home().getChildFile("b config");
    const auto linkB = configB.getChildFile("Tavrin/Melvora/Melvora.settings");
    ASSERT_TRUE(linkB.getParentDirectory().createDirectory());
    ASSERT_TRUE(settingsFile.createSymbolicLink(linkB, false));
    for (const auto& bOwns : {configB, configB.getChildFile("Tavrin"), linkB.getParentDirectory()})
        ASSERT_EQ(::chown(bOwns.getFullPathName().toRawUTF8(), userB, userB), 0);

    const auto signalsFolder = settingsHome.home().getChildFile("signals");
    ASSERT_TRUE(signalsFolder.createDirectory());
    ASSERT_EQ(::chmod(signalsFolder.getFullPathName().toRawUTF8(), 0777), 0);
    const auto signalsPath = signalsFolder.getFullPathName().toStdString();
    const std::vector<WriterProcess::Options> writers{
        {config, "a", storesEach, signalsPath, {}, userA},
        {configB.getFullPathName().toStdString(), "b", storesEach, signalsPath, {}, userB},
    };

    watchdog.arm("two users storing to one file", std::chrono::seconds(300));
    const auto refused = storeAtOnce(writers);
    watchdog.disarm();
    ASSERT_EQ(refused.size(), writers.size());

    const auto kept = presetsIn(settingsFile);
    const auto counts = tally(writers, refused, kept);
    std::cout << "two users sharing one file: " << counts << " (A refused " << refused[0].size() << ", B refused "
              << refused[1].size() << ")\n";
    EXPECT_EQ(counts.lost, 0u) << counts;
    EXPECT_EQ(refused[0].size(), 0u) << "the folder's owner was refused";
    EXPECT_EQ(refused[1].size(), static_cast<std::size_t>(storesEach)) << "another user took the owner's lock";
    EXPECT_EQ(kept.count("kept"), 1u);
}

// An account that may not store in a settings folder shared with it (refused the lock there) only reads,
// as an instance's start and its preset list do: beside a damaged file of the owner's it neither sets a
// copy aside nor moves the file, and the folder keeps only what its owner put there.
TEST_F(SettingsFileLockTest, AnAccountRefusedTheLockWritesNothingInTheFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as two users needs root";

    constexpr uid_t owner = 40123;
    constexpr uid_t otherAccount = 40124;
    const struct
    {
        const char* name;
        const char* content;
    } rows[] = {
        {"a file the framework would read only in part", "garbage"},
        {"a file the screen refuses", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><PROPERTIES><?p?>x</PROPERTIES>"},
    };

    const auto folder = settingsFile.getParentDirectory();
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_EQ(::chmod(settingsHome.home().getParentDirectory().getFullPathName().toRawUTF8(), 0755), 0);
    for (const auto& ownersFolder : {settingsHome.config(), folder.getParentDirectory(), folder})
        ASSERT_EQ(::chown(ownersFolder.getFullPathName().toRawUTF8(), owner, owner), 0);
    ASSERT_EQ(::chmod(folder.getFullPathName().toRawUTF8(), 0777), 0);

    const auto entries = [&]
    {
        Names names;
        for (const auto& entry : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
            names.insert(entry.getFileName());
        return names;
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        for (const auto& entry : folder.findChildFiles(juce::File::findFiles, false, "*"))
            ASSERT_TRUE(entry.deleteFile());
        ASSERT_TRUE(settingsFile.replaceWithText(row.content));
        ASSERT_EQ(::chown(settingsFile.getFullPathName().toRawUTF8(), owner, owner), 0);
        const auto before = entries();

        watchdog.arm(row.name, std::chrono::seconds(60));
        {
            const tavrin::test::ProcessIds otherAccountsIds(otherAccount, otherAccount, otherAccount);
            ASSERT_TRUE(otherAccountsIds.taken);
            tavrin::melvora::UserSettings settings;
            settings.getPropertiesFile();
            EXPECT_EQ(settings.readMicrotuningPresets(), nullptr);
            juce::XmlElement preset("Preset");
            preset.setAttribute("Name", "other account's");
            EXPECT_FALSE(settings.appendMicrotuningPreset(preset));
        }
        watchdog.disarm();

        EXPECT_EQ(entries(), before);
        EXPECT_EQ(settingsFile.loadFileAsString(), row.content);
    }
}

// What stands at the lock's name: an empty folder is removed like anything else foreign, and a store
// meeting one that is not empty fails, leaves it, and says why, naming it, through the framework's log.
TEST_F(SettingsFileLockTest, AFolderAtTheLocksNameIsRemovedWhenEmptyAndNamedWhenNot)
{
    struct LogLines final : juce::Logger
    {
        LogLines() { juce::Logger::setCurrentLogger(this); }
        ~LogLines() override { juce::Logger::setCurrentLogger(nullptr); }
        void logMessage(const juce::String& message) override { lines.add(message); }
        juce::StringArray lines;
    };

    const auto lockFile = settingsFile.getSiblingFile(".Melvora.settings.lock");
    const struct
    {
        const char* name;
        bool holdsAFile;
    } rows[] = {
        {"an empty folder", false},
        {"a folder holding a file", true},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(lockFile.createDirectory());
        if (row.holdsAFile)
        {
            ASSERT_TRUE(lockFile.getChildFile("notes").replaceWithText("mine"));
        }

        const LogLines log;
        watchdog.arm(row.name, std::chrono::seconds(60));
        {
            tavrin::melvora::UserSettings settings;
            juce::XmlElement preset("Preset");
            preset.setAttribute("Name", "new");
            EXPECT_EQ(settings.appendMicrotuningPreset(preset).isStored(), !row.holdsAFile);
        }
        watchdog.disarm();

        EXPECT_EQ(presetsIn(settingsFile).count("new"), row.holdsAFile ? 0u : 1u);
        EXPECT_EQ(lockFile.isDirectory(), row.holdsAFile);
        if (row.holdsAFile)
        {
            EXPECT_EQ(lockFile.getChildFile("notes").loadFileAsString(), "mine");
            const auto logged = log.lines.joinIntoString("\n");
            EXPECT_TRUE(logged.contains(lockFile.getFullPathName())) << logged;
        }
        ASSERT_TRUE(settingsFile.getParentDirectory().deleteRecursively());
    }
}

} // namespace
