#include "plugin/settings/UserSettings.h"

#include "plugin/settings/SettingsFile.h"
#include "plugin/settings/SettingsFileLock.h"
#include "tests/plugin/settings/FileSizeLimit.h"
#include "tests/plugin/settings/LogLines.h"
#include "tests/plugin/settings/SettingsFileBytes.h"
#include "tests/plugin/settings/ProcessHoldingUntilReleased.h"
#include "tests/plugin/settings/ProcessIds.h"
#include "tests/plugin/settings/TemporarySettingsHome.h"
#include "tests/support/HangWatchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <optional>
#include <set>
#include <string_view>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace refused_lock_call
{
// While not 0, every F_OFD_SETLK of this executable fails with this error, as on a network file system
// without its lock service (ENOLCK) or a failing disk (EIO).
std::atomic<int> error{0};
} // namespace refused_lock_call

// Every fcntl of this executable comes here, and goes on to the kernel unless refused_lock_call says.
extern "C" int fcntl(int descriptor, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    void* const argument = va_arg(arguments, void*);
    va_end(arguments);

    if (const int error = refused_lock_call::error.load(); error != 0 && command == F_OFD_SETLK)
    {
        errno = error;
        return -1;
    }

    return static_cast<int>(::syscall(SYS_fcntl, descriptor, command, argument));
}

namespace
{
using tavrin::melvora::UserSettings;
using tavrin::test::binarySettingsFile;
using tavrin::test::entryBody;
using tavrin::test::SettingsEntries;
using tavrin::test::TemporarySettingsHome;
using SharedSettings = juce::SharedResourcePointer<UserSettings>;

juce::XmlElement makePreset(const juce::String& name)
{
    juce::XmlElement preset("Preset");
    preset.setAttribute("Name", name);
    return preset;
}

std::vector<juce::String> namesIn(const juce::XmlElement* presets)
{
    std::vector<juce::String> names;

    if (presets != nullptr)
        for (const auto* preset : presets->getChildIterator())
            names.push_back(preset->getStringAttribute("Name"));

    return names;
}

// What the file on disk holds, read by a settings object of its own.
std::vector<juce::String> presetNamesOnDisk(const juce::File& file)
{
    const juce::PropertiesFile properties(file, tavrin::melvora::makeSettingsFileOptions(true));
    return namesIn(properties.getXmlValue("MicrotuningPresets").get());
}

// Writes entries into the file as another program (the other plug-in module) would.
void writeAsAnotherProgram(const juce::File& file, const juce::StringPairArray& entries)
{
    file.deleteFile();
    juce::PropertiesFile properties(file, tavrin::melvora::makeSettingsFileOptions(true));

    for (const auto& key : entries.getAllKeys())
        properties.setValue(key, entries[key]);

    ASSERT_TRUE(properties.saveIfNeeded());
}

juce::MemoryBlock textBlock(const std::string& text)
{
    return juce::MemoryBlock(text.data(), text.size());
}

juce::MemoryBlock contentOf(const juce::File& file)
{
    juce::MemoryBlock content;
    file.loadFileAsData(content);
    return content;
}

// The file as another program (the other plug-in module) writes it, as bytes.
juce::MemoryBlock writtenByAnotherProgram(const juce::File& scratch, const juce::StringPairArray& entries)
{
    writeAsAnotherProgram(scratch, entries);
    const auto content = contentOf(scratch);
    scratch.deleteFile();
    return content;
}

juce::StringPairArray presetsEntry(const char* presets)
{
    juce::StringPairArray entries;
    entries.set("MicrotuningPresets", presets);
    return entries;
}

// Where the settings file's lock is taken: beside the file the settings path leads to.
juce::File lockFileFor(const juce::File& settingsFile)
{
    return settingsFile.getSiblingFile(".Melvora.settings.lock");
}

std::set<juce::String> expectedNames(std::initializer_list<const char*> prefixes, int countEach)
{
    std::set<juce::String> names;

    for (const auto* prefix : prefixes)
        for (int i = 0; i < countEach; ++i)
            names.insert(prefix + juce::String(i));

    return names;
}

class UserSettingsTest : public ::testing::Test
{
protected:
    TemporarySettingsHome settingsHome;
    const juce::File settingsFile = settingsHome.currentSettingsFile();
    const juce::File unreadableCopy = settingsFile.getSiblingFile("Melvora.settings.unreadable");

    // After a file that could not be read: its copy beside it holds `original` unchanged, and the
    // settings file holds only the preset "new" saved since. Both files are removed for the next case.
    void expectKeptAsideAndSavedAnew(const juce::MemoryBlock& original)
    {
        juce::MemoryBlock kept;
        EXPECT_TRUE(unreadableCopy.loadFileAsData(kept));
        EXPECT_EQ(kept, original);
        EXPECT_EQ(presetNamesOnDisk(settingsFile), std::vector<juce::String>{"new"});

        unreadableCopy.deleteFile();
        settingsFile.deleteFile();
    }

    // The settings folder made, and it and the folders from HOME to it the user's, in a folder of root's
    // that the user can enter.
    void giveTheWayTo(uid_t user, gid_t group) const
    {
        ASSERT_EQ(::chmod(settingsHome.home().getParentDirectory().getFullPathName().toRawUTF8(), 0755), 0);
        ASSERT_TRUE(settingsFile.getParentDirectory().createDirectory());
        for (const auto& folder :
             {settingsHome.home(), settingsHome.config(), settingsFile.getParentDirectory().getParentDirectory(),
              settingsFile.getParentDirectory()})
            ASSERT_EQ(::chown(folder.getFullPathName().toRawUTF8(), user, group), 0);
    }
};

// HOME as bytes that are not text, and no configuration folder: the framework reads HOME itself where it
// names the default file, and overran its buffer. The settings are then not kept: the first holder is
// made, reads nothing, stores nothing, and writes nowhere.
TEST_F(UserSettingsTest, WithAHomeThatIsNotTextNothingIsReadOrStored)
{
    const auto home = settingsHome.home().getFullPathName().toStdString() + "/\xE0" + std::string(120, 'x');
    ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
    TemporarySettingsHome::setVariable("HOME", home);
    TemporarySettingsHome::unsetVariable("XDG_CONFIG_HOME");

    {
        const SharedSettings settings;
        EXPECT_EQ(settings->getPropertiesFile()->getAllProperties().size(), 0);
        EXPECT_EQ(settings->readMicrotuningPresets(), nullptr);
        EXPECT_FALSE(settings->appendMicrotuningPreset(makePreset("new")));
    }

    std::size_t entries = 0;
    for (const auto& folder : {home, settingsHome.config().getFullPathName().toStdString()})
        if (auto* listing = ::opendir(folder.c_str()))
        {
            while (const auto* entry = ::readdir(listing))
                entries += std::string_view(entry->d_name) != "." && std::string_view(entry->d_name) != ".." ? 1 : 0;
            ::closedir(listing);
        }
    EXPECT_EQ(entries, 0u);
}

TEST_F(UserSettingsTest, EveryHolderInAProcessSharesOneSettingsFile)
{
    const SharedSettings first;
    const SharedSettings second;

    EXPECT_EQ(&first.get(), &second.get());
    EXPECT_EQ(first->getPropertiesFile(), second->getPropertiesFile());
    EXPECT_FALSE(settingsFile.exists()) << "opening alone writes nothing";

    // A change made on the properties directly is written at once, into the settings file.
    first->getPropertiesFile()->setValue("KeyMapping", "<KEYMAPPINGS/>");
    const juce::PropertiesFile onDisk(settingsFile, tavrin::melvora::makeSettingsFileOptions(true));
    EXPECT_EQ(onDisk.getValue("KeyMapping"), "<KEYMAPPINGS/>");
}

TEST_F(UserSettingsTest, TheFirstHolderMovesAnOlderReleasesFile)
{
    const auto older = settingsHome.olderSettingsFile();
    ASSERT_TRUE(older.getParentDirectory().createDirectory());
    writeAsAnotherProgram(older,
                          []
                          {
                              juce::StringPairArray entries;
                              entries.set("MicrotuningPresets",
                                          "<MicrotuningPresets><Preset Name=\"kept\"/></MicrotuningPresets>");
                              return entries;
                          }());

    const SharedSettings settings;

    EXPECT_FALSE(older.exists());
    EXPECT_EQ(namesIn(settings->readMicrotuningPresets().get()), std::vector<juce::String>{"kept"});
}

// The user's Tavrin folder, shared with every account (0777), holds the user's older file and no current
// folder yet. Another account that starts there and reads neither moves the file nor makes the current
// folder for it; the user's own start moves it, and the user stores.
TEST_F(UserSettingsTest, OnlyTheOlderFilesOwnerMovesIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as two accounts needs root";

    constexpr uid_t owner = 40131;
    constexpr uid_t otherAccount = 40132;
    const auto older = settingsHome.olderSettingsFile();
    const auto tavrin = older.getParentDirectory();
    ASSERT_TRUE(tavrin.createDirectory());
    writeAsAnotherProgram(older, presetsEntry("<MicrotuningPresets><Preset Name=\"kept\"/></MicrotuningPresets>"));
    ASSERT_EQ(::chmod(settingsHome.home().getParentDirectory().getFullPathName().toRawUTF8(), 0755), 0);
    for (const auto& ownersEntry : {settingsHome.config(), tavrin, older})
        ASSERT_EQ(::chown(ownersEntry.getFullPathName().toRawUTF8(), owner, owner), 0);
    ASSERT_EQ(::chmod(tavrin.getFullPathName().toRawUTF8(), 0777), 0);

    {
        const tavrin::test::ProcessIds otherAccountsIds(otherAccount, otherAccount, otherAccount);
        ASSERT_TRUE(otherAccountsIds.taken);
        UserSettings settings;
        settings.getPropertiesFile();
        EXPECT_EQ(settings.readMicrotuningPresets(), nullptr);
    }

    struct stat status
    {
    };
    ASSERT_EQ(::lstat(older.getFullPathName().toRawUTF8(), &status), 0) << "another account moved the file";
    EXPECT_EQ(status.st_uid, owner);
    EXPECT_FALSE(settingsFile.getParentDirectory().exists());

    {
        const tavrin::test::ProcessIds ownersIds(owner, owner, owner);
        ASSERT_TRUE(ownersIds.taken);
        UserSettings settings;
        EXPECT_EQ(namesIn(settings.readMicrotuningPresets().get()), std::vector<juce::String>{"kept"});
        EXPECT_TRUE(settings.appendMicrotuningPreset(makePreset("new")));
    }

    EXPECT_FALSE(older.exists());
    EXPECT_EQ(presetNamesOnDisk(settingsFile), (std::vector<juce::String>{"kept", "new"}));
    ASSERT_EQ(::lstat(settingsFile.getFullPathName().toRawUTF8(), &status), 0);
    EXPECT_EQ(status.st_uid, owner);
}

// A store's new file beside the settings file, while another holder has the lock, may be a store under
// way: the first holder deletes it only once it holds the lock itself.
TEST_F(UserSettingsTest, TheFirstHolderDeletesAStoresNewFileOnlyUnderTheLock)
{
    const auto underWay = settingsFile.getSiblingFile("Melvora_temp1a2b3c4d.settings");
    ASSERT_TRUE(settingsFile.getParentDirectory().createDirectory());
    ASSERT_TRUE(underWay.replaceWithText("a store under way"));
    melvora::test::HangWatchdog watchdog;
    watchdog.arm("opening while another holds the lock", std::chrono::seconds(60));

    {
        const tavrin::melvora::SettingsFileLock held(settingsFile, 0);
        ASSERT_TRUE(held.isLocked());
        const UserSettings settings;
        EXPECT_TRUE(underWay.existsAsFile());
    }

    const UserSettings settings;
    EXPECT_FALSE(underWay.exists());
    watchdog.disarm();
}

TEST_F(UserSettingsTest, InstancesSavingAtTheSameTimeKeepEveryPreset)
{
    constexpr int presetsEach = 20;
    std::vector<std::thread> instances;

    for (const auto* prefix : {"first", "second"})
        instances.emplace_back(
            [prefix]
            {
                const SharedSettings settings;

                for (int i = 0; i < presetsEach; ++i)
                    EXPECT_TRUE(settings->appendMicrotuningPreset(makePreset(prefix + juce::String(i))));
            });

    for (auto& instance : instances)
        instance.join();

    const auto names = presetNamesOnDisk(settingsFile);
    EXPECT_EQ(names.size(), 2u * presetsEach);
    EXPECT_EQ(std::set<juce::String>(names.begin(), names.end()), expectedNames({"first", "second"}, presetsEach));
}

TEST_F(UserSettingsTest, ProcessesSavingAtTheSameTimeKeepEveryPreset)
{
    constexpr int presetsEach = 60;
    const auto start = settingsHome.home().getChildFile("start");
    std::vector<std::unique_ptr<juce::ChildProcess>> processes;
    std::vector<juce::File> readyFiles;

    for (const auto* prefix : {"processA", "processB"})
    {
        readyFiles.push_back(settingsHome.home().getChildFile(juce::String("ready-") + prefix));
        processes.push_back(std::make_unique<juce::ChildProcess>());
        ASSERT_TRUE(
            processes.back()->start(juce::StringArray{MELVORA_SETTINGS_WRITER, prefix, juce::String(presetsEach),
                                                      readyFiles.back().getFullPathName(), start.getFullPathName()},
                                    0));
    }

    {
        // Every writer, this process's included, has read the file before anyone writes.
        const SharedSettings settings;
        settings->getPropertiesFile();

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (std::size_t i = 0; i < processes.size(); ++i)
            while (!readyFiles[i].exists())
            {
                ASSERT_TRUE(processes[i]->isRunning())
                    << "writer " << i << " ended before it was ready, exit code " << processes[i]->getExitCode();
                ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "writer " << i << " never became ready";
                std::this_thread::yield();
            }
        ASSERT_TRUE(start.create());

        for (int i = 0; i < presetsEach; ++i)
            EXPECT_TRUE(settings->appendMicrotuningPreset(makePreset("this" + juce::String(i))));
    }

    for (auto& process : processes)
    {
        ASSERT_TRUE(process->waitForProcessToFinish(60000));
        EXPECT_EQ(process->getExitCode(), 0u);
    }

    const auto names = presetNamesOnDisk(settingsFile);
    EXPECT_EQ(names.size(), 3u * presetsEach);
    EXPECT_EQ(std::set<juce::String>(names.begin(), names.end()),
              expectedNames({"processA", "processB", "this"}, presetsEach));
}

// Two spellings of one settings file: two hosts with their own XDG_CONFIG_HOME, led to one file by
// links, the file holding a preset already. A process stores through each at once while this one
// opens the settings through the second again and again (each open deletes what killed stores left).
// Every spelling takes the one lock: no store is refused, every stored preset is in the file, and the
// links stay links.
TEST_F(UserSettingsTest, ProcessesStoringThroughTwoSpellingsOfOneFileKeepEveryPreset)
{
    constexpr int presetsEach = 40;
    const auto config = settingsHome.config();
    const auto secondConfig = settingsHome.home().getChildFile("second");
    const auto secondFile = secondConfig.getChildFile("Tavrin/Melvora/Melvora.settings");
    const auto shared = settingsHome.home().getChildFile("dotfiles/melvora.settings");
    const auto symlink = [](const juce::File& target, const juce::File& at)
    {
        ASSERT_TRUE(at.getParentDirectory().createDirectory());
        ASSERT_EQ(::symlink(target.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()), 0);
    };
    const auto isLink = [](const juce::File& at)
    {
        struct stat status
        {
        };
        return ::lstat(at.getFullPathName().toRawUTF8(), &status) == 0 && S_ISLNK(status.st_mode);
    };

    const struct
    {
        const char* name;
        juce::File holder;
        std::function<void()> make;
        juce::File secondSpellingsConfig;
        std::vector<juce::File> links;
    } rows[] = {
        {"one spelling", settingsFile, [] {}, config, {}},
        {"a link and the file itself",
         settingsFile,
         [&] { symlink(settingsFile, secondFile); },
         secondConfig,
         {secondFile}},
        {"two links to one file",
         shared,
         [&]
         {
             symlink(shared, settingsFile);
             symlink(shared, secondFile);
         },
         secondConfig,
         {settingsFile, secondFile}},
        {"a linked folder",
         settingsFile,
         [&]
         {
             ASSERT_TRUE(secondConfig.createDirectory());
             symlink(config.getChildFile("Tavrin"), secondConfig.getChildFile("Tavrin"));
         },
         secondConfig,
         {secondConfig.getChildFile("Tavrin")}},
    };

    melvora::test::HangWatchdog watchdog;

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.holder.getParentDirectory().createDirectory());
        writeAsAnotherProgram(row.holder,
                              presetsEntry("<MicrotuningPresets><Preset Name=\"kept\"/></MicrotuningPresets>"));
        row.make();
        watchdog.arm(row.name, std::chrono::seconds(120));
        const auto start = settingsHome.home().getChildFile("start");
        std::vector<std::unique_ptr<juce::ChildProcess>> writers;
        std::vector<juce::File> readyFiles;

        for (const auto& [prefix, spelling] :
             {std::pair{"first", config}, std::pair{"second", row.secondSpellingsConfig}})
        {
            readyFiles.push_back(settingsHome.home().getChildFile(juce::String("ready-") + prefix));
            writers.push_back(std::make_unique<juce::ChildProcess>());
            TemporarySettingsHome::setVariable("XDG_CONFIG_HOME", spelling.getFullPathName().toStdString());
            ASSERT_TRUE(
                writers.back()->start(juce::StringArray{MELVORA_SETTINGS_WRITER, prefix, juce::String(presetsEach),
                                                        readyFiles.back().getFullPathName(), start.getFullPathName()},
                                      juce::ChildProcess::wantStdOut));
        }

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (std::size_t i = 0; i < writers.size(); ++i)
            while (!readyFiles[i].exists())
            {
                ASSERT_TRUE(writers[i]->isRunning()) << "writer " << i << " ended before it was ready";
                ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "writer " << i << " never became ready";
                std::this_thread::yield();
            }
        ASSERT_TRUE(start.create());

        // Still the second spelling's configuration folder.
        int opens = 0;
        while (std::any_of(writers.begin(), writers.end(), [](const auto& w) { return w->isRunning(); }) &&
               std::chrono::steady_clock::now() < deadline)
        {
            const UserSettings opened;
            ++opens;
        }

        std::set<juce::String> refused;
        for (auto& writer : writers)
        {
            for (const auto& name : juce::StringArray::fromLines(writer->readAllProcessOutput()))
                if (name.isNotEmpty())
                    refused.insert(name);
            ASSERT_TRUE(writer->waitForProcessToFinish(60000));
        }
        TemporarySettingsHome::setVariable("XDG_CONFIG_HOME", config.getFullPathName().toStdString());

        const auto names = presetNamesOnDisk(settingsFile);
        const std::set<juce::String> onDisk(names.begin(), names.end());
        int acknowledged = 0, lost = 0;
        for (const auto& name : expectedNames({"first", "second"}, presetsEach))
            if (refused.count(name) == 0)
            {
                ++acknowledged;
                lost += onDisk.count(name) == 0 ? 1 : 0;
            }
        EXPECT_EQ(refused.size(), 0u) << acknowledged << " acknowledged, " << refused.size() << " refused, " << lost
                                      << " acknowledged but lost, " << opens << " opens";
        EXPECT_EQ(lost, 0) << acknowledged << " acknowledged, " << refused.size() << " refused, " << lost
                           << " acknowledged but lost, " << opens << " opens";
        EXPECT_EQ(names.size(), onDisk.size());
        EXPECT_EQ(onDisk.count("kept"), 1u);
        EXPECT_GT(opens, 0);
        for (const auto& link : row.links)
            EXPECT_TRUE(isLink(link)) << link.getFullPathName();
        watchdog.disarm();

        for (const auto& folder : {config.getChildFile("Tavrin"), secondConfig, shared.getParentDirectory()})
            ASSERT_TRUE(folder.deleteRecursively(false));
        start.deleteFile();
        for (const auto& ready : readyFiles)
            ready.deleteFile();
    }
}

TEST_F(UserSettingsTest, AFileThatCannotBeReadIsKeptAsideBeforeItIsOverwritten)
{
    // A genuine compressed settings file with many entries, to cut short.
    const auto scratch = settingsHome.config().getChildFile("scratch.settings");
    juce::StringPairArray manyEntries;

    for (int i = 0; i < 200; ++i)
        manyEntries.set("key" + juce::String(i), juce::String::repeatedString("value", i));

    writeAsAnotherProgram(scratch, manyEntries);
    juce::MemoryBlock complete;
    ASSERT_TRUE(scratch.loadFileAsData(complete));

    juce::MemoryBlock randomBytes(300);
    juce::Random(17).fillBitsRandomly(randomBytes.getData(), randomBytes.getSize());

    // Uncompressed files announcing more entries than the one they hold.
    const SettingsEntries onlyEntry{{"MicrotuningPresets", "<MicrotuningPresets/>"}};

    // The copy is readable by no more accounts than the file: a user's own 0600 file stays the user's.
    const struct
    {
        const char* name;
        juce::MemoryBlock content;
        mode_t mode;
    } cases[] = {
        {"random bytes", randomBytes, 0600},
        {"compressed, cut short", juce::MemoryBlock(complete.getData(), complete.getSize() / 2), 0640},
        {"compressed, only its tag", juce::MemoryBlock(complete.getData(), 4), 0644},
        {"fewer entries than announced", binarySettingsFile(entryBody(onlyEntry, 3), false), 0600},
        {"2^31-1 entries announced", binarySettingsFile(entryBody(onlyEntry, 0x7fffffff), false), 0400},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(settingsFile.getParentDirectory().createDirectory());
        ASSERT_TRUE(settingsFile.replaceWithData(c.content.getData(), c.content.getSize()));
        ASSERT_EQ(::chmod(settingsFile.getFullPathName().toRawUTF8(), c.mode), 0);

        {
            const SharedSettings settings;
            EXPECT_TRUE(settings->appendMicrotuningPreset(makePreset("new")));
        }

        struct stat copy
        {
        };
        ASSERT_EQ(::stat(unreadableCopy.getFullPathName().toRawUTF8(), &copy), 0);
        EXPECT_EQ(copy.st_mode & 07777, c.mode);
        expectKeptAsideAndSavedAnew(c.content);
    }
}

TEST_F(UserSettingsTest, ASecondUnreadableFileDoesNotReplaceTheFirstCopy)
{
    const auto firstCopy = settingsFile.getSiblingFile("Melvora.settings.unreadable");
    ASSERT_TRUE(settingsFile.getParentDirectory().createDirectory());

    for (const auto* garbage : {"first garbage", "second garbage"})
    {
        ASSERT_TRUE(settingsFile.replaceWithText(garbage));
        const SharedSettings settings;
        EXPECT_TRUE(settings->appendMicrotuningPreset(makePreset(garbage)));
    }

    EXPECT_EQ(firstCopy.loadFileAsString(), "first garbage");

    juce::StringArray texts;

    for (const auto& file :
         settingsFile.getParentDirectory().findChildFiles(juce::File::findFiles, false, "*.unreadable"))
        texts.add(file.loadFileAsString());

    texts.sort(false);
    EXPECT_EQ(texts, juce::StringArray({"first garbage", "second garbage"}));
}

TEST_F(UserSettingsTest, AReadableFileKeepsItsOtherEntriesAndIsNotCopied)
{
    ASSERT_TRUE(settingsFile.getParentDirectory().createDirectory());
    juce::StringPairArray entries;
    entries.set("KeyMapping", "<KEYMAPPINGS/>");
    entries.set("MicrotuningPresets", "<MicrotuningPresets><Preset Name=\"old\"/></MicrotuningPresets>");
    writeAsAnotherProgram(settingsFile, entries);

    const SharedSettings settings;
    EXPECT_TRUE(settings->appendMicrotuningPreset(makePreset("new")));

    EXPECT_FALSE(settingsFile.getSiblingFile("Melvora.settings.unreadable").exists());
    EXPECT_EQ(presetNamesOnDisk(settingsFile), (std::vector<juce::String>{"old", "new"}));
    const juce::PropertiesFile onDisk(settingsFile, tavrin::melvora::makeSettingsFileOptions(true));
    EXPECT_EQ(onDisk.getValue("KeyMapping"), "<KEYMAPPINGS/>");
}

// A store that replaces the file keeps its permission bits, and its group where the storer is in that
// group, whatever the umask: a private file stays private and a file shared with a group stays that
// group's, for the user's own stores and for root's stores for the user. A group the storer is not in is
// not given, and then the new group and everyone else get only what both had. So do a copy set aside,
// and a file made after a read set the user's file aside.
TEST_F(UserSettingsTest, AStoreKeepsTheModeAndGroupOfTheFileItReplaces)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "storing as another account needs root";

    constexpr uid_t user = 40133;
    constexpr gid_t usersGroup = 40133;
    constexpr gid_t sharedGroup = 40134; // the user is in it
    constexpr gid_t othersGroup = 40135; // the user is not

    const struct
    {
        const char* name;
        uid_t real, effective;
        bool groupsKnown; // whether the store runs in the user's groups (sudo's groups are the account's)
    } starts[] = {
        {"the user", user, user, true},
        {"a setuid-root host the user started", user, 0, true},
        {"sudo -E", 0, 0, false},
    };
    const struct
    {
        const char* name;
        mode_t mode;
        gid_t group;
        mode_t withoutItsGroup;
    } files[] = {
        {"a private file", 0600, usersGroup, 0600},
        {"a file shared with a group of the user's", 0640, sharedGroup, 0600},
        {"a file of a group the user is not in", 0640, othersGroup, 0600},
        {"a file that shuts out a group the user is not in", 0604, othersGroup, 0600},
        {"a file that gives a group the user is not in more than everyone", 0664, othersGroup, 0644},
    };
    const auto scratch = settingsHome.config().getChildFile("scratch.settings");
    const struct
    {
        const char* name;
        juce::MemoryBlock content;
        std::vector<juce::String> stored;
        bool copied;    // a copy is made beside it, then it is replaced
        bool readFirst; // a read moves it aside, and the store finds no file
    } contents[] = {
        {"a readable file",
         writtenByAnotherProgram(scratch,
                                 presetsEntry("<MicrotuningPresets><Preset Name=\"old\"/></MicrotuningPresets>")),
         {"old", "new"},
         false,
         false},
        {"a file read in part",
         binarySettingsFile(
             entryBody({{"MicrotuningPresets", "<MicrotuningPresets><Preset Name=\"old\"/></MicrotuningPresets>"}}, 2),
             false),
         {"old", "new"},
         true,
         false},
        {"a file the screen refuses", textBlock("<PROPERTIES><?p?>x</PROPERTIES>"), {"new"}, false, true},
    };

    ASSERT_NO_FATAL_FAILURE(giveTheWayTo(user, usersGroup));

    for (const auto& start : starts)
        for (const auto& file : files)
            for (const auto& content : contents)
                for (const mode_t mask : {mode_t{022}, mode_t{077}})
                {
                    SCOPED_TRACE(start.name);
                    SCOPED_TRACE(file.name);
                    SCOPED_TRACE(content.name);
                    SCOPED_TRACE(::testing::Message() << "umask 0" << std::oct << mask);
                    ASSERT_TRUE(settingsFile.replaceWithData(content.content.getData(), content.content.getSize()));
                    ASSERT_EQ(::chown(settingsFile.getFullPathName().toRawUTF8(), user, file.group), 0);
                    ASSERT_EQ(::chmod(settingsFile.getFullPathName().toRawUTF8(), file.mode), 0);

                    const auto umaskBefore = ::umask(mask);
                    {
                        std::optional<tavrin::test::ProcessIds> ids;
                        if (start.real != 0)
                        {
                            ids.emplace(start.real, start.effective, usersGroup, std::vector<gid_t>{sharedGroup});
                            ASSERT_TRUE(ids->taken);
                        }
                        UserSettings settings;
                        if (content.readFirst)
                            (void)settings.readMicrotuningPresets();
                        EXPECT_TRUE(settings.appendMicrotuningPreset(makePreset("new")));
                    }
                    ::umask(umaskBefore);

                    EXPECT_EQ(presetNamesOnDisk(settingsFile), content.stored);

                    // What the store made: the file, and the copy where it made one.
                    std::vector<juce::File> made{settingsFile};
                    if (content.copied)
                        made.push_back(unreadableCopy);

                    for (const auto& f : made)
                    {
                        SCOPED_TRACE(f.getFileName());
                        struct stat status
                        {
                        };
                        ASSERT_EQ(::stat(f.getFullPathName().toRawUTF8(), &status), 0);
                        EXPECT_EQ(status.st_uid, user);
                        const bool keptGroup = status.st_gid == file.group;
                        EXPECT_EQ(status.st_mode & 07777, keptGroup ? file.mode : file.withoutItsGroup);
                        if (start.groupsKnown)
                        {
                            EXPECT_EQ(keptGroup, file.group != othersGroup) << "group " << status.st_gid;
                        }
                    }

                    EXPECT_EQ(unreadableCopy.exists(), content.copied || content.readFirst);
                    unreadableCopy.deleteFile();
                }
}

// The folders that a first store makes give no group and no one else write access, whatever the umask
// (user private groups use 002), so that the rule for folders that others may change never refuses them:
// the configuration folder 0700, Tavrin and Melvora 0755 under the umask. Root's own settings and the
// user's are stored, read and stored again.
TEST_F(UserSettingsTest, TheFoldersAFirstStoreMakesAreNeverOnesItsRuleRefuses)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "root's own settings, and another account's, need root";

    constexpr uid_t user = 40136;
    const auto configuration = settingsHome.home().getChildFile(".config");
    const auto tavrin = configuration.getChildFile("Tavrin");
    const auto own = tavrin.getChildFile("Melvora");
    TemporarySettingsHome::unsetVariable("XDG_CONFIG_HOME");
    ASSERT_EQ(::chmod(settingsHome.home().getParentDirectory().getFullPathName().toRawUTF8(), 0755), 0);

    for (const uid_t owner : {uid_t{0}, user})
        for (const mode_t mask : {mode_t{002}, mode_t{022}, mode_t{077}})
        {
            SCOPED_TRACE(owner == 0 ? "root's own settings" : "the user's own settings");
            SCOPED_TRACE(::testing::Message() << "umask 0" << std::oct << mask);
            ASSERT_EQ(::chown(settingsHome.home().getFullPathName().toRawUTF8(), owner, owner), 0);

            const auto umaskBefore = ::umask(mask);
            {
                std::optional<tavrin::test::ProcessIds> ids;
                if (owner != 0)
                {
                    EXPECT_TRUE(ids.emplace(owner, owner, owner).taken);
                }
                UserSettings settings;
                EXPECT_TRUE(settings.appendMicrotuningPreset(makePreset("first")));
                EXPECT_EQ(namesIn(settings.readMicrotuningPresets().get()), std::vector<juce::String>{"first"});
                EXPECT_TRUE(settings.appendMicrotuningPreset(makePreset("second")));
                EXPECT_EQ(namesIn(settings.readMicrotuningPresets().get()),
                          (std::vector<juce::String>{"first", "second"}));
            }
            ::umask(umaskBefore);

            for (const auto& [folder, mode] : {std::pair{configuration, mode_t{0700}}, std::pair{tavrin, 0755 & ~mask},
                                               std::pair{own, 0755 & ~mask}})
            {
                struct stat status
                {
                };
                ASSERT_EQ(::stat(folder.getFullPathName().toRawUTF8(), &status), 0) << folder.getFullPathName();
                EXPECT_EQ(status.st_uid, owner) << folder.getFullPathName();
                EXPECT_EQ(status.st_mode & 07777, mode) << folder.getFullPathName();
            }
            ASSERT_TRUE(configuration.deleteRecursively());
        }
}

TEST_F(UserSettingsTest, EveryReadAndUpdateStartsFromTheFileAsItIsNow)
{
    ASSERT_TRUE(settingsFile.getParentDirectory().createDirectory());
    juce::StringPairArray before;
    before.set("Removed", "by another program");
    before.set("MicrotuningPresets", "<MicrotuningPresets><Preset Name=\"old\"/></MicrotuningPresets>");
    writeAsAnotherProgram(settingsFile, before);

    const SharedSettings settings;
    ASSERT_EQ(settings->getPropertiesFile()->getValue("Removed"), "by another program");

    juce::StringPairArray after;
    after.set("MicrotuningPresets", "<MicrotuningPresets><Preset Name=\"other\"/></MicrotuningPresets>");
    writeAsAnotherProgram(settingsFile, after);

    EXPECT_EQ(namesIn(settings->readMicrotuningPresets().get()), std::vector<juce::String>{"other"});

    ASSERT_TRUE(settings->updateMicrotuningPresets(
        [](juce::XmlElement& presets)
        {
            presets.deleteAllChildElements();
            presets.addChildElement(new juce::XmlElement(makePreset("replaced")));
            return true;
        }));

    EXPECT_EQ(presetNamesOnDisk(settingsFile), std::vector<juce::String>{"replaced"});
    const juce::PropertiesFile onDisk(settingsFile, tavrin::melvora::makeSettingsFileOptions(true));
    EXPECT_FALSE(onDisk.containsKey("Removed"));
}

TEST_F(UserSettingsTest, MissingOrBrokenPresetsStartFromAnEmptyElement)
{
    melvora::test::HangWatchdog watchdog;

    for (const auto* stored :
         {static_cast<const char*>(nullptr), "not xml <", "<MicrotuningPresets><?p?>x</MicrotuningPresets>"})
    {
        watchdog.arm(stored == nullptr ? "missing" : stored, std::chrono::seconds(60));
        SCOPED_TRACE(stored == nullptr ? "missing" : stored);
        juce::StringPairArray entries;

        if (stored != nullptr)
            entries.set("MicrotuningPresets", stored);

        ASSERT_TRUE(settingsFile.getParentDirectory().createDirectory());
        writeAsAnotherProgram(settingsFile, entries);

        const SharedSettings settings;
        EXPECT_EQ(settings->readMicrotuningPresets(), nullptr);

        juce::String tag;
        int children = -1;
        EXPECT_TRUE(settings->updateMicrotuningPresets(
            [&](juce::XmlElement& presets)
            {
                tag = presets.getTagName();
                children = presets.getNumChildElements();
                return true;
            }));

        EXPECT_EQ(tag, "MicrotuningPresets");
        EXPECT_EQ(children, 0);
        watchdog.disarm();
    }
}

// Files on which the framework's reader could hang, crash or fill memory: never read, moved aside
// whole, and the settings start empty.
TEST_F(UserSettingsTest, AFileTheScreenRefusesIsMovedAsideAndNeverRead)
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

    // The compressed form, announcing one entry whose value is larger than any document accepted.
    juce::MemoryOutputStream compressedBomb;
    compressedBomb.write("CPRP", 4);
    {
        juce::GZIPCompressorOutputStream zipped(compressedBomb);
        zipped.writeInt(1);
        zipped.writeString("MicrotuningPresets");
        zipped.writeRepeatedByte('x', 2 << 20);
        zipped.writeByte(0);
    }

    const auto bytes = [](const std::string& text) { return juce::MemoryBlock(text.data(), text.size()); };
    const struct
    {
        const char* name;
        juce::MemoryBlock content;
    } cases[] = {
        {"a processing instruction in the root", bytes(declaration + "<PROPERTIES><?p?>x</PROPERTIES>\n")},
        {"a processing instruction in a tag",
         bytes(declaration + "<PROPERTIES><VALUE name=\"a\"/<?pi x?>></PROPERTIES>")},
        {"a document type",
         bytes(
             "<!DOCTYPE PROPERTIES [<!ENTITY a \"&a;&a;\">]><PROPERTIES><VALUE name=\"x\" val=\"&a;\"/></PROPERTIES>")},
        {"20 MB", bytes("<PROPERTIES>" + std::string(20 << 20, ' ') + "</PROPERTIES>")},
        {"a character of several bytes",
         bytes(declaration + "<PROPERTIES><VALUE name=\"n\" val=\"\xC3\xA9\"/></PROPERTIES>")},
        {"compressed, larger than any document when decompressed", compressedBomb.getMemoryBlock()},
        // Two of the state chunks that crashed or hung a host, found where the settings file should be.
        {"a private section of 1 byte and its identifier", bytes(std::string("\x01\0\0\0\0\0\0\0JUCEPrivateData", 23))},
        {"a state holding a processing instruction",
         bytes(std::string("VC2!\x25\0\0\0", 8) + "<melvoraPlugin><?p?>x</melvoraPlugin>" + std::string(1, '\0'))},
    };

    melvora::test::HangWatchdog watchdog;
    ASSERT_TRUE(settingsFile.getParentDirectory().createDirectory());

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(settingsFile.replaceWithData(c.content.getData(), c.content.getSize()));
        watchdog.arm(c.name, std::chrono::seconds(60));

        {
            const SharedSettings settings;
            ASSERT_NE(settings->getPropertiesFile(), nullptr);
            EXPECT_FALSE(settingsFile.exists());
            EXPECT_EQ(settings->getPropertiesFile()->getAllProperties().size(), 0);
            EXPECT_EQ(settings->readMicrotuningPresets(), nullptr);
            EXPECT_TRUE(settings->appendMicrotuningPreset(makePreset("new")));
        }

        watchdog.disarm();
        expectKeptAsideAndSavedAnew(c.content);
    }
}

// In the user's settings folder that every account may write to (sticky), another account puts a file
// named as the user's copies are, holding the bytes of the user's file. It is not the user's copy: the
// user's file that the screen refuses is moved aside and stays, in a copy that only the user may delete,
// whether the user's own host reads or root acting for the user.
TEST_F(UserSettingsTest, AnotherAccountsCopyBesideTheFileIsNotTakenForTheUsers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the user's file and another account's copy need root";

    constexpr uid_t user = 40137;
    constexpr uid_t otherAccount = 40138;
    const auto content = textBlock("<PROPERTIES><?p?>x</PROPERTIES>");
    const auto usersCopy = settingsFile.getSiblingFile("Melvora.settings2.unreadable");
    ASSERT_NO_FATAL_FAILURE(giveTheWayTo(user, user));
    ASSERT_EQ(::chmod(settingsFile.getParentDirectory().getFullPathName().toRawUTF8(), 01777), 0);

    for (const bool usersOwnHost : {true, false})
    {
        SCOPED_TRACE(usersOwnHost ? "the user's own host" : "root acting for the user");
        for (const auto& [file, owner] : {std::pair{settingsFile, user}, std::pair{unreadableCopy, otherAccount}})
        {
            ASSERT_TRUE(file.replaceWithData(content.getData(), content.getSize()));
            ASSERT_EQ(::chown(file.getFullPathName().toRawUTF8(), owner, owner), 0);
            ASSERT_EQ(::chmod(file.getFullPathName().toRawUTF8(), 0644), 0);
        }
        {
            std::optional<tavrin::test::ProcessIds> ids;
            if (usersOwnHost)
            {
                ASSERT_TRUE(ids.emplace(user, user, user).taken);
            }
            UserSettings settings;
            EXPECT_EQ(settings.readMicrotuningPresets(), nullptr);
        }

        EXPECT_FALSE(settingsFile.exists());
        struct stat status
        {
        };
        ASSERT_EQ(::lstat(usersCopy.getFullPathName().toRawUTF8(), &status), 0) << "the user's copy is gone";
        EXPECT_EQ(status.st_uid, user);
        EXPECT_EQ(contentOf(usersCopy), content);
        ASSERT_TRUE(usersCopy.deleteFile() && unreadableCopy.deleteFile());
    }
}

TEST_F(UserSettingsTest, ARefusedChangeWritesNothing)
{
    const SharedSettings settings;

    EXPECT_FALSE(settings->updateMicrotuningPresets(
        [](juce::XmlElement& presets)
        {
            presets.addChildElement(new juce::XmlElement(makePreset("dropped")));
            return false;
        }));

    EXPECT_FALSE(settingsFile.exists());
    EXPECT_EQ(settings->readMicrotuningPresets(), nullptr);
}

// A disk that fills up: a store that cannot be written whole fails and leaves every file as it was,
// whole, and once there is room again every preset is there and stores work, into a file of the mode
// the user's had, even where the user's was set aside and nothing took its place.
TEST_F(UserSettingsTest, AWriteThatCannotCompleteFailsAndLosesNothing)
{
    const auto scratch = settingsHome.config().getChildFile("scratch.settings");
    const auto threePresets = writtenByAnotherProgram(
        scratch,
        presetsEntry(
            "<MicrotuningPresets><Preset Name=\"a\"/><Preset Name=\"b\"/><Preset Name=\"c\"/></MicrotuningPresets>"));

    // An uncompressed file announcing two entries and holding one: the framework reads it in part.
    const auto announcingMore = binarySettingsFile(
        entryBody({{"MicrotuningPresets", "<MicrotuningPresets><Preset Name=\"a\"/></MicrotuningPresets>"}}, 2), false);

    const struct
    {
        const char* name;
        juce::MemoryBlock content;
        std::vector<juce::String> listed;
        bool setAside;
    } cases[] = {
        {"a healthy file", threePresets, {"a", "b", "c"}, false},
        {"a file read in part", announcingMore, {"a"}, true},
        {"a file the framework must not read",
         textBlock("<PROPERTIES><?p?>" + std::string(20000, ' ') + "</PROPERTIES>"),
         {},
         true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(settingsFile.getParentDirectory().createDirectory());
        ASSERT_TRUE(settingsFile.replaceWithData(c.content.getData(), c.content.getSize()));
        ASSERT_EQ(::chmod(settingsFile.getFullPathName().toRawUTF8(), 0640), 0);

        {
            const tavrin::test::FileSizeLimit full(16);
            const SharedSettings settings;
            EXPECT_FALSE(settings->appendMicrotuningPreset(makePreset("new")));
        }

        // Only whole files: the settings file as it was, or its copy beside it, and nothing else but
        // the lock.
        auto files = settingsFile.getParentDirectory().findChildFiles(juce::File::findFiles, false);
        files.removeFirstMatchingValue(lockFileFor(settingsFile));
        EXPECT_FALSE(files.isEmpty());
        for (const auto& f : files)
            EXPECT_EQ(contentOf(f), c.content) << f.getFileName();

        const SharedSettings settings;
        EXPECT_EQ(namesIn(settings->readMicrotuningPresets().get()), c.listed);
        ASSERT_TRUE(settings->appendMicrotuningPreset(makePreset("new")));
        auto expected = c.listed;
        expected.push_back("new");
        EXPECT_EQ(presetNamesOnDisk(settingsFile), expected);
        EXPECT_EQ(unreadableCopy.exists(), c.setAside);
        struct stat status
        {
        };
        ASSERT_EQ(::stat(settingsFile.getFullPathName().toRawUTF8(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640);

        if (c.setAside)
        {
            EXPECT_EQ(contentOf(unreadableCopy), c.content);
        }

        ASSERT_TRUE(settingsFile.getParentDirectory().deleteRecursively());
    }
}

// A settings file that could not be set aside or replaced at first (a full disk, a folder not yet
// writable) is, in the same process, once it can be.
TEST_F(UserSettingsTest, AStoreThatFailedOnceWorksWhenItCan)
{
    const auto refused = textBlock("<PROPERTIES><?p?>" + std::string(20000, ' ') + "</PROPERTIES>");
    ASSERT_TRUE(settingsFile.getParentDirectory().createDirectory());
    ASSERT_TRUE(settingsFile.replaceWithData(refused.getData(), refused.getSize()));
    const SharedSettings settings;

    {
        const tavrin::test::FileSizeLimit full(16);
        EXPECT_FALSE(settings->appendMicrotuningPreset(makePreset("first")));
    }

    EXPECT_TRUE(settings->appendMicrotuningPreset(makePreset("second")));
    EXPECT_EQ(presetNamesOnDisk(settingsFile), std::vector<juce::String>{"second"});
    EXPECT_EQ(contentOf(unreadableCopy), refused);
}

// The lock cannot be made (a folder that is not empty at its name), or another process holds it as a
// plain record lock: the store waits a bounded time, fails and writes nothing; once the lock is free
// again it works.
TEST_F(UserSettingsTest, AStoreThatCannotHoldTheLockFailsAndWritesNothing)
{
    const auto lockFile = lockFileFor(settingsFile);
    ASSERT_FALSE(lockFile.exists());
    melvora::test::HangWatchdog watchdog;

    // Another process holding a record lock on the lock file until its pipe is closed.
    const auto holdFromAnotherProcess = [&]
    {
        const auto holder = melvora::test::holdInAnotherProcess(
            [&]
            {
                const int fd = ::open(lockFile.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT, 0600);
                struct flock whole
                {
                };
                whole.l_type = F_WRLCK;
                whole.l_whence = SEEK_SET;
                return fd >= 0 && ::fcntl(fd, F_SETLK, &whole) == 0 ? 'y' : 'n';
            });
        EXPECT_EQ(holder.answer, 'y');
        return holder;
    };

    for (const bool opens : {false, true})
    {
        SCOPED_TRACE(opens ? "held by another process" : "cannot be opened");
        writeAsAnotherProgram(settingsFile,
                              presetsEntry("<MicrotuningPresets><Preset Name=\"old\"/></MicrotuningPresets>"));
        const auto before = contentOf(settingsFile);
        melvora::test::HoldingProcess holder;

        if (opens)
            holder = holdFromAnotherProcess();
        else
        {
            ASSERT_TRUE(lockFile.getChildFile("kept").create());
        }

        watchdog.arm("a store waiting for the lock", std::chrono::seconds(60));
        {
            const SharedSettings settings;
            EXPECT_FALSE(settings->appendMicrotuningPreset(makePreset("new")));
            EXPECT_EQ(contentOf(settingsFile), before);

            if (opens)
            {
                ::close(holder.release);
                int status = 0;
                EXPECT_EQ(::waitpid(holder.pid, &status, 0), holder.pid);
            }
            else
            {
                ASSERT_TRUE(lockFile.deleteRecursively());
            }

            EXPECT_TRUE(settings->appendMicrotuningPreset(makePreset("new")));
        }
        watchdog.disarm();

        EXPECT_EQ(presetNamesOnDisk(settingsFile), (std::vector<juce::String>{"old", "new"}));
        lockFile.deleteRecursively();
    }
}

// A pipe at the file's place blocks a reader that opens it; a link to a device reads without end.
// Neither is read, moved or copied, opening returns, and a store fails without replacing it.
TEST_F(UserSettingsTest, SomethingOtherThanAFileAtItsPlaceIsNeitherReadNorMoved)
{
    const struct
    {
        const char* name;
        std::function<bool(const juce::File&)> make;
    } cases[] = {
        {"a named pipe", [](const juce::File& f) { return ::mkfifo(f.getFullPathName().toRawUTF8(), 0644) == 0; }},
        {"a link to /dev/zero",
         [](const juce::File& f) { return juce::File("/dev/zero").createSymbolicLink(f, false); }},
    };

    melvora::test::HangWatchdog watchdog;
    ASSERT_TRUE(settingsFile.getParentDirectory().createDirectory());

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make(settingsFile));
        struct stat before
        {
        };
        ASSERT_EQ(::lstat(settingsFile.getFullPathName().toRawUTF8(), &before), 0);
        watchdog.arm(c.name, std::chrono::seconds(60));

        {
            // Should the device be read after all, the copy stops at 2 MiB rather than at a full disk.
            const tavrin::test::FileSizeLimit bounded(2 << 20);
            const SharedSettings settings;
            EXPECT_EQ(settings->getPropertiesFile()->getAllProperties().size(), 0);
            EXPECT_EQ(settings->readMicrotuningPresets(), nullptr);
            EXPECT_FALSE(settings->appendMicrotuningPreset(makePreset("new")));
        }

        watchdog.disarm();
        struct stat after
        {
        };
        ASSERT_EQ(::lstat(settingsFile.getFullPathName().toRawUTF8(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        auto entries = settingsFile.getParentDirectory().findChildFiles(juce::File::findFilesAndDirectories, false);
        entries.removeFirstMatchingValue(lockFileFor(settingsFile));
        EXPECT_EQ(entries.size(), 1);
        ASSERT_TRUE(::unlink(settingsFile.getFullPathName().toRawUTF8()) == 0);
    }
}

// A settings file that its user cannot read (root's, private, in the user's folder) is neither read nor
// replaced, and the store says why with the system's cause.
TEST_F(UserSettingsTest, AFileItsUserCannotReadIsKeptAndTheStoreSaysWhy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "storing as another account needs root";

    constexpr uid_t user = 40136;
    ASSERT_EQ(::chmod(settingsHome.home().getParentDirectory().getFullPathName().toRawUTF8(), 0755), 0);
    ASSERT_TRUE(settingsFile.getParentDirectory().createDirectory());
    ASSERT_TRUE(settingsFile.replaceWithText("private"));
    ASSERT_EQ(::chmod(settingsFile.getFullPathName().toRawUTF8(), 0600), 0);
    for (const auto& folder : {settingsHome.config(), settingsFile.getParentDirectory().getParentDirectory(),
                               settingsFile.getParentDirectory()})
        ASSERT_EQ(::chown(folder.getFullPathName().toRawUTF8(), user, user), 0);

    juce::String problem;
    {
        const tavrin::test::ProcessIds usersIds(user, user, user);
        ASSERT_TRUE(usersIds.taken);
        UserSettings settings;
        EXPECT_EQ(settings.readMicrotuningPresets(), nullptr);
        const auto result = settings.appendMicrotuningPreset(makePreset("new"));
        EXPECT_TRUE(result.hasFailed());
        problem = result.problem();
    }

    EXPECT_TRUE(problem.contains(settingsFile.getFullPathName())) << problem;
    EXPECT_TRUE(problem.contains(std::strerror(EACCES))) << problem;
    EXPECT_EQ(settingsFile.loadFileAsString(), "private");
}

// Another program renames a healthy file and one the framework must not read into place, in turn,
// while this process reads the presets: every reading is of one whole file as checked.
TEST_F(UserSettingsTest, AFileReplacedWhileItIsReadIsSeenWholeOrNotAtAll)
{
    ASSERT_TRUE(settingsFile.getParentDirectory().createDirectory());
    const auto healthy =
        writtenByAnotherProgram(settingsFile.getSiblingFile("scratch"),
                                presetsEntry("<MicrotuningPresets><Preset Name=\"a\"/></MicrotuningPresets>"));
    const auto mixed = textBlock("<PROPERTIES><VALUE name=\"MicrotuningPresets\"><MicrotuningPresets>t<Preset "
                                 "Name=\"b\"><x><y/></x></Preset></MicrotuningPresets></VALUE></PROPERTIES>");
    const auto staged = settingsHome.home().getChildFile("staged");
    ASSERT_TRUE(staged.replaceWithData(healthy.getData(), healthy.getSize()));
    ASSERT_TRUE(staged.moveFileTo(settingsFile));

    std::atomic<bool> reading{true};
    std::thread otherProgram(
        [&]
        {
            for (int round = 0; reading; ++round)
            {
                const auto& content = round % 2 == 0 ? mixed : healthy;
                const auto next = settingsFile.getSiblingFile("next" + juce::String(round % 2));

                if (next.replaceWithData(content.getData(), content.getSize()))
                    std::rename(next.getFullPathName().toRawUTF8(), settingsFile.getFullPathName().toRawUTF8());
            }
        });

    melvora::test::HangWatchdog watchdog;
    watchdog.arm("reading a file replaced meanwhile", std::chrono::seconds(120));
    {
        const SharedSettings settings;

        for (int i = 0; i < 1000; ++i)
        {
            const auto names = namesIn(settings->readMicrotuningPresets().get());
            EXPECT_TRUE(names.empty() || names == std::vector<juce::String>{"a"});
        }
    }
    watchdog.disarm();
    reading = false;
    otherProgram.join();
}

// Runs `work` on a thread of its own, with a small file system of its own (64 KiB) mounted on the
// folder, in a mount namespace of its own: nothing is seen elsewhere, and the mount ends with the
// thread. Empty, or why this machine allows none of it.
std::string runOnASmallFileSystem(const juce::File& folder, const std::function<void()>& work)
{
    std::string refused;
    std::thread own(
        [&]
        {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                refused = std::string("a mount namespace of its own: ") + std::strerror(errno);
            else if (::mount("melvora-test", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=64k,mode=0755") !=
                     0)
                refused = std::string("a tmpfs mounted: ") + std::strerror(errno);
            else
                work();
        });
    own.join();
    return refused;
}

// Fills the file system that holds the folder, with a file of its own there.
void fillUp(const juce::File& folder)
{
    const int fd = ::open(folder.getChildFile("filling").getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0)
        ;
    ::close(fd);
}

// Every store that fails says why in its result and in one line of the log, naming the path, and
// leaves the file as it was and nothing beside it: a full disk, a read-only folder, a lock that cannot
// be taken, a configuration folder that is a link to one not made yet (named with the link). A preset's
// store and a direct change alike.
TEST_F(UserSettingsTest, AFailedStoreSaysWhyInOneLogLineAndLeavesEverythingAsItWas)
{
    const auto folder = settingsFile.getParentDirectory();
    const auto folderMoved = folder.getSiblingFile("Melvora moved");
    const auto configMoved = settingsHome.config().getSiblingFile("config moved");
    const struct
    {
        const char* name;
        bool mounts;
        std::function<void()> spoil;
        juce::String reason;
        std::function<void()> mend = [] {};
    } rows[] = {
        {"a lock that cannot be taken", false,
         [&] { ASSERT_TRUE(lockFileFor(settingsFile).getChildFile("kept").create()); }, "not empty",
         [&] { ASSERT_TRUE(lockFileFor(settingsFile).deleteRecursively()); }},
        {"a lock the system refuses: no lock service", false, [] { refused_lock_call::error = ENOLCK; },
         "No locks available", [] { refused_lock_call::error = 0; }},
        {"a lock the system refuses: a failing disk", false, [] { refused_lock_call::error = EIO; },
         "Input/output error", [] { refused_lock_call::error = 0; }},
        {"a settings folder that cannot be opened", false,
         [&]
         {
             ASSERT_TRUE(folder.moveFileTo(folderMoved));
             ASSERT_TRUE(folder.replaceWithText("not a folder"));
         },
         "Not a directory",
         [&]
         {
             ASSERT_TRUE(folder.deleteFile());
             ASSERT_TRUE(folderMoved.moveFileTo(folder));
         }},
        {"a configuration folder that is a link to one not made yet", false,
         [&]
         {
             ASSERT_TRUE(settingsHome.config().moveFileTo(configMoved));
             ASSERT_TRUE(settingsHome.home().getChildFile("not made").createSymbolicLink(settingsHome.config(), false));
         },
         settingsHome.home().getChildFile("not made").getFullPathName() + ", where the link " +
             settingsHome.config().getFullPathName() + " leads, cannot be opened (No such file or directory)",
         [&]
         {
             ASSERT_TRUE(settingsHome.config().deleteFile());
             ASSERT_TRUE(configMoved.moveFileTo(settingsHome.config()));
         }},
        {"a full disk", true, [&] { fillUp(folder); }, "No space left on device"},
        {"a read-only folder", true,
         [&] {
             ASSERT_EQ(::mount(nullptr, folder.getFullPathName().toRawUTF8(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr),
                       0);
         },
         "Read-only file system"},
    };

    ASSERT_TRUE(folder.createDirectory());

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto storeAndCheck = [&]
        {
            writeAsAnotherProgram(settingsFile,
                                  presetsEntry("<MicrotuningPresets><Preset Name=\"old\"/></MicrotuningPresets>"));
            row.spoil();
            juce::String problem;
            std::optional<tavrin::test::LogLines> log;
            {
                const SharedSettings settings;
                const auto before = contentOf(settingsFile);
                const auto namesBefore = tavrin::test::namesIn(folder.getFullPathName().toStdString());
                log.emplace();
                const auto result = settings->appendMicrotuningPreset(makePreset("new"));
                EXPECT_TRUE(result.hasFailed());
                problem = result.problem();
                settings->getPropertiesFile()->setValue("KeyMapping", "<KEYMAPPINGS/>");

                EXPECT_EQ(contentOf(settingsFile), before);
                EXPECT_EQ(tavrin::test::namesIn(folder.getFullPathName().toStdString()), namesBefore);
            }

            EXPECT_TRUE(problem.contains(folder.getFullPathName())) << problem;
            EXPECT_TRUE(problem.contains(row.reason)) << problem;
            // A read refused on the way says so in a line of its own; the stores say theirs once each.
            juce::StringArray lines;
            for (const auto& line : log->lines())
                if (!line.startsWith("Settings not read: "))
                    lines.add(line);
            log.reset();
            ASSERT_EQ(lines.size(), 2) << lines.joinIntoString("\n");
            EXPECT_EQ(lines[0], "Settings not stored: " + problem);
            EXPECT_TRUE(lines[1].startsWith("Settings not stored: ") && lines[1].contains(row.reason)) << lines[1];
        };

        if (!row.mounts)
        {
            storeAndCheck();
            row.mend();
        }
        else if (const auto refused = runOnASmallFileSystem(folder, storeAndCheck); !refused.empty())
        {
            GTEST_SKIP() << row.name << " needs " << refused;
        }
    }
}

} // namespace
