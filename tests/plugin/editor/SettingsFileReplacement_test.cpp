// Where a store puts the settings, met as the editor meets them (open the settings, list the presets,
// store one): through a link the user made to a file elsewhere, and after a store killed between
// writing its new file and moving it into place. The folders are compared whole, before and after,
// read without the code under test.

#include "plugin/editor/MicrotuningPresetStore.h"
#include "plugin/settings/UserSettings.h"
#include "tests/plugin/settings/FileSizeLimit.h"
#include "tests/plugin/settings/FolderBytes.h"
#include "tests/plugin/settings/SettingsFileBytes.h"
#include "tests/plugin/settings/TemporarySettingsHome.h"
#include "tests/support/HangWatchdog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
using tavrin::melvora::MicrotuningPresetStore;
using tavrin::melvora::UserSettings;
using namespace tavrin::test;

const std::array<float, 12> anyCents{1, -2, 3, -4, 5, -6, 7, -8, 9, -10, 11, -12};

juce::MemoryBlock settingsWithPresets(std::initializer_list<const char*> names)
{
    std::string text = "<MicrotuningPresets>";
    for (const auto* name : names)
        text += std::string("<Preset Name=\"") + name + "\"/>";
    return compressedSettingsFile({{"MicrotuningPresets", text + "</MicrotuningPresets>"}});
}

using Names = std::vector<std::string>;

Names listedUserPresets(MicrotuningPresetStore& store)
{
    Names names;
    for (const auto& p : store.getPresets())
        if (p.isUserPreset)
            names.push_back(p.name.toStdString());
    return names;
}

// The presets a settings file offers, read without the code under test; nothing when it does not
// read back whole.
std::optional<Names> presetsStoredIn(const juce::MemoryBlock& bytes)
{
    const auto entries = readSettingsEntries(bytes);
    const auto text = entries ? valueOf(*entries, "MicrotuningPresets") : std::nullopt;
    const auto offered = text ? offeredPresets(*text) : std::nullopt;
    if (!offered)
        return std::nullopt;
    Names names;
    for (const auto& p : *offered)
        names.push_back(p.name.toStdString());
    return names;
}

std::optional<Names> presetsStoredIn(const juce::File& file)
{
    juce::MemoryBlock bytes;
    return file.loadFileAsData(bytes) ? presetsStoredIn(bytes) : std::nullopt;
}

// Every entry below `folder` by its relative path: "folder", "link to <its text>", or "file of" its
// size and the hash of its content.
using FolderContents = std::map<std::string, std::string>;

// Names as bytes: some are not UTF-8 text.
void describe(const std::string& folder, const std::string& prefix, FolderContents& contents)
{
    for (const auto& entry : namesIn(folder))
    {
        const auto path = folder + "/" + entry;
        const auto name = prefix + entry;
        struct stat status
        {
        };
        ASSERT_EQ(::lstat(path.c_str(), &status), 0) << path;
        if (S_ISLNK(status.st_mode))
        {
            std::string text(4096, '\0');
            const auto length = ::readlink(path.c_str(), text.data(), text.size());
            ASSERT_GT(length, 0);
            text.resize(static_cast<std::size_t>(length));
            contents[name] = "link to " + text;
        }
        else if (S_ISDIR(status.st_mode))
        {
            contents[name] = "folder";
            describe(path, name + "/", contents);
        }
        else if (S_ISREG(status.st_mode) && status.st_size == 0 && entry.starts_with(".") && entry.ends_with(".lock"))
        {
            // The settings lock's file, made by the first store or open in a folder: not the settings.
        }
        else
        {
            const auto content = bytesAt(path);
            ASSERT_TRUE(content.has_value()) << path;
            contents[name] = "file of " + std::to_string(content->size()) + " bytes, hash " +
                             std::to_string(std::hash<std::string>{}(*content));
        }
    }
}

class SettingsFileReplacementTest : public ::testing::Test
{
public:
    TemporarySettingsHome home;
    const juce::File settingsFile = home.currentSettingsFile();
    // A folder of the user's own, as a repository of configuration files.
    const juce::File dotfiles = home.home().getChildFile("dotfiles");
    melvora::test::HangWatchdog watchdog;

    void SetUp() override
    {
        ASSERT_TRUE(settingsFile.getParentDirectory().createDirectory());
        ASSERT_TRUE(dotfiles.createDirectory());
    }

    void put(const juce::File& file, const juce::MemoryBlock& content)
    {
        ASSERT_TRUE(file.replaceWithData(content.getData(), content.getSize()));
    }

    void link(const std::string& text, const juce::File& at)
    {
        ASSERT_EQ(::symlink(text.c_str(), at.getFullPathName().toRawUTF8()), 0) << text;
    }

    // The settings folder under "settings/", the user's folder under "dotfiles/".
    FolderContents bothFolders()
    {
        FolderContents contents;
        describe(settingsFile.getParentDirectory().getFullPathName().toStdString(), "settings/", contents);
        describe(dotfiles.getFullPathName().toStdString(), "dotfiles/", contents);
        return contents;
    }

    // An entry of bothFolders() as a file.
    juce::File entryFile(const std::string& key) const
    {
        const juce::String path(key);
        return (path.startsWith("dotfiles/") ? dotfiles : settingsFile.getParentDirectory())
            .getChildFile(path.fromFirstOccurrenceOf("/", false, false));
    }

    void clearBothFolders()
    {
        ASSERT_TRUE(removeAll(settingsFile.getParentDirectory()));
        ASSERT_TRUE(removeAll(dotfiles));
        SetUp();
    }
};

TEST_F(SettingsFileReplacementTest, AStoreThroughALinkReplacesTheFileItLeadsToAndKeepsTheLink)
{
    const auto linked = dotfiles.getChildFile("melvora.settings");
    const auto readInPart = binarySettingsFile(
        entryBody({{"MicrotuningPresets", "<MicrotuningPresets><Preset Name=\"a\"/></MicrotuningPresets>"}}, 2), false);
    const auto refused = bytesOf("<PROPERTIES><?p?>" + std::string(20000, ' ') + "</PROPERTIES>");
    const auto linkTo = [](const juce::File& target) { return target.getFullPathName().toStdString(); };

    struct Row
    {
        const char* name;
        std::function<void(SettingsFileReplacementTest&)> make;
        Names before;
        bool stores;
        Names after;
        std::string holder; // the entry of bothFolders() that holds the presets afterwards, a file
        std::string aside;  // a new entry, holding the file as it was
        juce::MemoryBlock asideContent;
    };

    const Row rows[] = {
        {"a link to a file in another folder",
         [&](SettingsFileReplacementTest& t)
         {
             t.put(linked, settingsWithPresets({"a"}));
             t.link(linkTo(linked), t.settingsFile);
         },
         {"a"},
         true,
         {"a", "new"},
         "dotfiles/melvora.settings",
         {},
         {}},
        {"a relative link to a second link, relative too",
         [&](SettingsFileReplacementTest& t)
         {
             t.put(linked, settingsWithPresets({"a", "b"}));
             t.link("melvora.settings", t.dotfiles.getChildFile("current.settings"));
             t.link("../../../home/dotfiles/current.settings", t.settingsFile);
         },
         {"a", "b"},
         true,
         {"a", "b", "new"},
         "dotfiles/melvora.settings",
         {},
         {}},
        {"a link to a file the framework would read in part",
         [&](SettingsFileReplacementTest& t)
         {
             t.put(linked, readInPart);
             t.link(linkTo(linked), t.settingsFile);
         },
         {"a"},
         true,
         {"a", "new"},
         "dotfiles/melvora.settings",
         "dotfiles/melvora.settings.unreadable",
         readInPart},
        // Moved aside when the list is read, and the store comes later.
        {"a link to a file that must not be read",
         [&](SettingsFileReplacementTest& t)
         {
             t.put(linked, refused);
             t.link(linkTo(linked), t.settingsFile);
         },
         {},
         true,
         {"new"},
         "dotfiles/melvora.settings",
         "dotfiles/melvora.settings.unreadable",
         refused},
        // What the link leads to is not a store's leftover, whatever its name.
        {"a link to a file beside it, named as a store's new file",
         [&](SettingsFileReplacementTest& t)
         {
             t.put(t.settingsFile.getSiblingFile("Melvora_temp1.settings"), settingsWithPresets({"a"}));
             t.link("Melvora_temp1.settings", t.settingsFile);
         },
         {"a"},
         true,
         {"a", "new"},
         "settings/Melvora_temp1.settings",
         {},
         {}},
        // No juce::File names the file, and replacing the link would lose it: met as something that is
        // not a file, and nothing changes.
        {"a link into a folder whose name is not UTF-8 text",
         [&](SettingsFileReplacementTest& t)
         {
             const auto folder = pathIn(t.dotfiles, "\xE0 garder");
             ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
             const auto content = settingsWithPresets({"a"});
             ASSERT_TRUE(putBytes(folder + "/Melvora.settings",
                                  std::string(static_cast<const char*>(content.getData()), content.getSize())));
             t.link(folder + "/Melvora.settings", t.settingsFile);
         },
         {},
         false,
         {},
         {},
         {},
         {}},
        // As without a link: nothing is there, and the store puts a file at the settings' place.
        {"a link that leads nowhere",
         [&](SettingsFileReplacementTest& t) { t.link(linkTo(linked), t.settingsFile); },
         {},
         true,
         {"new"},
         "settings/Melvora.settings",
         {},
         {}},
        {"a link to a folder",
         [&](SettingsFileReplacementTest& t) { t.link(linkTo(t.dotfiles), t.settingsFile); },
         {},
         false,
         {},
         {},
         {},
         {}},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        row.make(*this);
        auto before = bothFolders();
        watchdog.arm(row.name, std::chrono::seconds(120));
        {
            UserSettings settings;
            MicrotuningPresetStore store(&settings);
            EXPECT_EQ(listedUserPresets(store), row.before);
            EXPECT_EQ(store.addPreset("new", anyCents).isStored(), row.stores);
            EXPECT_EQ(listedUserPresets(store), row.stores ? row.after : row.before);
        }
        watchdog.disarm();

        // The holder and the copy by their content; every other entry, links included, as it was.
        auto after = bothFolders();
        for (const auto& key : {row.holder, row.aside})
            if (!key.empty())
            {
                EXPECT_EQ(after[key].rfind("file ", 0), 0u) << key << " is " << after[key];
                before.erase(key);
                after.erase(key);
            }
        EXPECT_EQ(after, before);

        if (!row.holder.empty())
        {
            EXPECT_EQ(presetsStoredIn(entryFile(row.holder)), std::optional<Names>(row.after));
        }
        if (!row.aside.empty())
        {
            juce::MemoryBlock kept;
            EXPECT_TRUE(entryFile(row.aside).loadFileAsData(kept));
            EXPECT_EQ(kept, row.asideContent);
        }
        clearBothFolders();
    }
}

// A file that must not be read, behind a link, on a full disk: it is neither set aside nor replaced
// while nothing can take its place, so the link keeps leading to it; with room again it is set aside
// and the store goes where the link leads.
TEST_F(SettingsFileReplacementTest, ARefusedFileBehindALinkOnAFullDiskKeepsTheLink)
{
    const auto linked = dotfiles.getChildFile("melvora.settings");
    const auto refused = bytesOf("<PROPERTIES><?p?>" + std::string(20000, ' ') + "</PROPERTIES>");
    put(linked, refused);
    link(linked.getFullPathName().toStdString(), settingsFile);
    auto before = bothFolders();
    watchdog.arm("a full disk", std::chrono::seconds(120));

    {
        const FileSizeLimit full(8);
        UserSettings settings;
        MicrotuningPresetStore store(&settings);
        EXPECT_EQ(listedUserPresets(store), Names{});
        EXPECT_FALSE(store.addPreset("new", anyCents));
    }
    EXPECT_EQ(bothFolders(), before);

    {
        UserSettings settings;
        MicrotuningPresetStore store(&settings);
        EXPECT_EQ(listedUserPresets(store), Names{});
        EXPECT_TRUE(store.addPreset("new", anyCents));
    }
    watchdog.disarm();

    auto after = bothFolders();
    EXPECT_EQ(presetsStoredIn(linked), std::optional<Names>(Names{"new"}));
    EXPECT_EQ(bytesAt(pathIn(dotfiles, "melvora.settings.unreadable")),
              std::optional<std::string>(std::string(static_cast<const char*>(refused.getData()), refused.getSize())));
    for (const auto* changed : {"dotfiles/melvora.settings", "dotfiles/melvora.settings.unreadable"})
    {
        before.erase(changed);
        after.erase(changed);
    }
    EXPECT_EQ(after, before);
}

// Names near those of a store's new file beside `target`, which no store ever gives, and names that
// are not UTF-8 text: all are kept.
void putLookAlikes(SettingsFileReplacementTest& t, const juce::File& target)
{
    const auto start = target.getFileNameWithoutExtension().toStdString() + "_temp";
    const auto end = target.getFileExtension().toStdString();
    // Bytes the framework decodes as hexadecimal digits (B0 to B9 as 0 to 9, C1 A1 as a), a Latin-1
    // name, and cut sequences before long and short tails.
    for (const auto& name :
         {start + "\xB2\xB3" + end, start + "1\xB0" + end, start + "\xC1\xA1" + end, start + "\xC2\xB5" + "1" + end,
          std::string("\xE0 faire - notes de la r\xE9p\xE9tition.txt"), "\xE0 " + std::string(20, 'x'),
          "\xE0\x80" + std::string(120, 'x'), "\xF0" + std::string(60, 'y') + end})
        ASSERT_TRUE(putBytes(pathIn(target.getParentDirectory(), name), name));

    const auto stem = target.getFileNameWithoutExtension();
    const auto extension = target.getFileExtension();
    for (const auto& name :
         {stem + "_temp" + extension, stem + "_temp123456789" + extension, stem + "_tempABCD" + extension,
          stem + "_temp12g4" + extension, stem + "_temp1a2b" + extension + ".old", stem + "_temp1a2b",
          stem + "-temp1a2b" + extension, "x" + stem + "_temp1a2b" + extension, stem + "_temp1a2b.unreadable"})
        t.put(target.getSiblingFile(name), bytesOf(name.toStdString()));
    // A folder and a link of that very naming: not files a store leaves.
    ASSERT_TRUE(target.getSiblingFile(stem + "_temp3c4d" + extension).getChildFile("inside").create());
    t.put(t.home.home().getChildFile("elsewhere"), bytesOf("elsewhere"));
    t.link(t.home.home().getChildFile("elsewhere").getFullPathName().toStdString(),
           target.getSiblingFile(stem + "_temp5e6f" + extension));
}

// Runs a process that stores the preset `name` as the editor does and is killed before the store's
// rename; false when it was not.
bool storeAndGetKilled(const char* name)
{
    const std::string program = MELVORA_SETTINGS_KILLED_STORE;
    char* const arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>(name), nullptr};
    pid_t child = -1;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environ) != 0)
        return false;
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST_F(SettingsFileReplacementTest, TheNextOpenDeletesWhatAKilledStoreLeftAndNothingElse)
{
    const auto linked = dotfiles.getChildFile("melvora.settings");
    const struct
    {
        const char* name;
        std::function<juce::File(SettingsFileReplacementTest&)> make; // returns the file that holds the presets
    } rows[] = {
        {"a settings file",
         [](SettingsFileReplacementTest& t)
         {
             t.put(t.settingsFile, settingsWithPresets({"a"}));
             putLookAlikes(t, t.settingsFile);
             return t.settingsFile;
         }},
        {"a link to a file in another folder",
         [&](SettingsFileReplacementTest& t)
         {
             t.put(linked, settingsWithPresets({"a"}));
             t.link(linked.getFullPathName().toStdString(), t.settingsFile);
             putLookAlikes(t, t.settingsFile);
             putLookAlikes(t, linked);
             return linked;
         }},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto holder = row.make(*this);
        const auto before = bothFolders();
        watchdog.arm(row.name, std::chrono::seconds(120));

        // Each killed store leaves a whole new file with its preset, and the settings as they were.
        for (const auto* killed : {"killed 1", "killed 2"})
        {
            ASSERT_TRUE(storeAndGetKilled(killed));
            int leftByThisStore = 0;
            for (const auto& [name, what] : bothFolders())
                if (before.count(name) == 0)
                    leftByThisStore += presetsStoredIn(entryFile(name)) == Names{"a", killed} ? 1 : 0;
                else
                    EXPECT_EQ(what, before.at(name)) << name;
            ASSERT_EQ(leftByThisStore, 1);
        }

        {
            UserSettings settings;
            MicrotuningPresetStore store(&settings);
            EXPECT_EQ(bothFolders(), before);
            EXPECT_EQ(listedUserPresets(store), Names{"a"});
            EXPECT_TRUE(store.addPreset("new", anyCents));
        }
        watchdog.disarm();
        EXPECT_EQ(presetsStoredIn(holder), std::optional<Names>(Names{"a", "new"}));
        clearBothFolders();
    }
}

} // namespace
