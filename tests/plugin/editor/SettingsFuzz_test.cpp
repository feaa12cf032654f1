// Damaged settings files, made at random, met as the editor meets them: open the settings, list the
// presets, store one, list again; some stores meet a disk that fills up, and some cases put a pipe or
// a link to a device where the file belongs. Some files live in a folder of the user's behind a link,
// some links lead nowhere, and some cases put the new files of killed stores beside the settings, and
// entries whose names come close to theirs, or are not UTF-8 text; some open the settings through a
// second spelling of the file (a linked folder, or a link to the settings path). A crash fails under the sanitizers and
// a hang through the watchdog. After each case: every preset listed before the store is listed after it, or the file is
// kept whole beside where it lives; a store that succeeded left a file that reads back whole, without the code under
// test, and lists what that reading finds; a store that failed wrote nothing; no file beside the settings file (or the
// file a link leads to) is a part of one; every link to a file is as it was; the killed stores' files are gone and the
// look-alikes are as they were. Folders are read as bytes, never through the framework's listing.
//
// MELVORA_SETTINGS_FUZZ_CASES and MELVORA_SETTINGS_FUZZ_SEED run it longer by hand.

#include "plugin/editor/MicrotuningPresetStore.h"
#include "plugin/settings/DocumentScreen.h"
#include "plugin/settings/UserSettings.h"
#include "tests/plugin/settings/FileSizeLimit.h"
#include "tests/plugin/settings/FolderBytes.h"
#include "tests/plugin/settings/SettingsFileBytes.h"
#include "tests/plugin/settings/TemporarySettingsHome.h"
#include "tests/support/HangWatchdog.h"
#include "tests/support/MarkupText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using tavrin::melvora::maxDocumentBytes;
using tavrin::melvora::maxDocumentDepth;
using tavrin::melvora::MicrotuningPreset;
using tavrin::melvora::MicrotuningPresetStore;
using tavrin::melvora::UserSettings;
using namespace tavrin::test;
using melvora::test::nestedElements;
using melvora::test::repeated;

juce::int64 fuzzSetting(const char* name, juce::int64 fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::atoll(value) : fallback;
}

class SettingsFileMaker
{
public:
    explicit SettingsFileMaker(juce::int64 seed) : random(seed) {}

    int below(int n) { return random.nextInt(n); }

    template <typename T, std::size_t N>
    const T& pick(const T (&items)[N])
    {
        return items[static_cast<std::size_t>(below(static_cast<int>(N)))];
    }

    juce::String hexDigits(int count)
    {
        juce::String digits;
        while (--count >= 0)
            digits += juce::String::charToString("0123456789abcdef"[below(16)]);
        return digits;
    }

    // The name of a store's new file beside `target`.
    juce::String leftoverName(const juce::File& target)
    {
        return target.getFileNameWithoutExtension() + "_temp" + hexDigits(1 + below(8)) + target.getFileExtension();
    }

    // A name close to that of a store's new file beside `target`, which no store gives.
    juce::String lookAlikeName(const juce::File& target)
    {
        const auto stem = target.getFileNameWithoutExtension();
        const auto extension = target.getFileExtension();
        const auto hex = hexDigits(1 + below(8));
        const auto at = below(hex.length());
        switch (below(7))
        {
        case 0:
            return stem + "_temp" + extension;
        case 1:
            return stem + "_temp" + hexDigits(9 + below(4)) + extension;
        case 2:
            return stem + "_temp" + hex.substring(0, at) + juce::String::charToString("ABCDEFGx"[below(8)]) +
                   hex.substring(at + 1) + extension;
        case 3:
            return stem + "_temp" + hex + extension + ".bak";
        case 4:
            return "x" + stem + "_temp" + hex + extension;
        case 5:
            return stem + "-temp" + hex + extension;
        default:
            return stem.toUpperCase() + "_TEMP" + hex + extension;
        }
    }

    // Bytes that the framework decodes as hexadecimal digits where a store's new file has them, or a
    // name that is not UTF-8 text at all; no store gives any of them.
    std::string byteName(const juce::File& target)
    {
        static const char* const digitLookAlikes[] = {"\xB0",     "\xB5",     "\xB9",    "\xC1\xA1",
                                                      "\xC1\xA6", "\xC2\xB5", "\xC0\xB1"};
        static const char* const notText[] = {"\xE0", "\xC0", "\xF0",         "\x80",
                                              "\xE9", "\xFF", "\xED\xA0\x80", "\xC1\xA1"};
        const auto start = target.getFileNameWithoutExtension().toStdString() + "_temp";
        const auto end = target.getFileExtension().toStdString();
        const auto hex = hexDigits(below(8)).toStdString();
        switch (below(3))
        {
        case 0:
        {
            const auto at = static_cast<std::size_t>(below(static_cast<int>(hex.size()) + 1));
            return start + hex.substr(0, at) + pick(digitLookAlikes) + hex.substr(at) + end;
        }
        case 1:
            return pick(notText) + std::string(" faire - notes de la r\xE9p\xE9tition") +
                   (below(2) == 0 ? end : ".txt");
        default:
            return pick(notText) + std::string(static_cast<std::size_t>(1 + below(130)), "xa5"[below(3)]);
        }
    }

    std::array<float, 12> playableCents()
    {
        static const float values[] = {0.0f, 11.7f, -14.0f, 50.0f, -50.0f, 1e-6f, 49.99f, 17.5f, -0.001f};
        std::array<float, 12> cents{};
        for (auto& c : cents)
            c = pick(values);
        return cents;
    }

    juce::MemoryBlock file()
    {
        auto entries = otherEntries();
        entries.insert(entries.begin() + below(static_cast<int>(entries.size()) + 1),
                       {below(8) == 0 ? "microtuningpresets" : "MicrotuningPresets", presetsText()});

        // The presets again under a key that differs only in case: the framework keeps one of them.
        if (below(12) == 0)
            entries.insert(entries.begin() + below(static_cast<int>(entries.size()) + 1),
                           {below(2) == 0 ? "MICROTUNINGPRESETS" : "microtuningPresets", presetsText()});

        // A file filled to within a few hundred bytes of the size limit: a store may not fit.
        if (below(15) == 0)
        {
            const auto used = entryBody(entries).size() + 6 + static_cast<std::size_t>(below(300));
            if (used < maxDocumentBytes)
                entries.emplace_back("Bulk", std::string(maxDocumentBytes - used, 'x'));
        }

        switch (below(4))
        {
        case 0:
        case 1:
            return binary(entries, true);
        case 2:
            return binary(entries, false);
        default:
            return xml(entries);
        }
    }

private:
    std::string name()
    {
        static const char* const pieces[] = {"a",        "Just",      " ", "&amp;", "&lt;", "&quot;",   "&#233;",
                                             "&#20013;", "&#128512;", "'", "&gt;",  "x-y",  "\xC3\xA9", "\xE4\xB8\xAD"};
        std::string text;
        for (int i = below(6); --i >= 0;)
            text += pick(pieces);
        return text;
    }

    std::string tuning()
    {
        static const char* const values[] = {"0.0",      "11.69999980926514",
                                             "-50.0",    "50.0",
                                             "50.5",     "-400",
                                             "1e30",     "1e39",
                                             "-1e39",    "nan",
                                             "inf",      "abc",
                                             "",         "1e-45",
                                             "49.99999", "-14.0",
                                             "17.5",     "3",
                                             "0x10",     " 5"};
        return pick(values);
    }

    std::string preset()
    {
        std::string text = below(10) == 0 ? "<Other" : "<Preset";
        if (below(10) != 0)
            text += " Name=\"" + name() + "\"";
        for (int i = 0; i < 12; ++i)
            if (below(20) != 0)
                text += " Tuning" + std::to_string(i) + "=\"" + (below(30) == 0 ? tuning() : std::to_string(i) + ".0") +
                        "\"";
        return text + "/>";
    }

    std::string presetsText()
    {
        std::string inside;
        const int count = below(50) == 0 ? 2000 + below(2000) : below(6);
        for (int i = 0; i < count; ++i)
            inside += preset();
        auto text = "<MicrotuningPresets>" + inside + "</MicrotuningPresets>";
        if (below(4) == 0)
            mutatePresets(text);
        return text;
    }

    std::size_t anywhere(const std::string& text)
    {
        return static_cast<std::size_t>(below(static_cast<int>(text.size()) + 1));
    }

    // At a place where markup may start: after a tag's end.
    std::size_t betweenTags(const std::string& text)
    {
        const auto at = text.find('>', anywhere(text));
        return at == std::string::npos ? text.size() : at + 1;
    }

    void mutatePresets(std::string& text)
    {
        static const char* const inserts[] = {"x",
                                              " stray ",
                                              "<x>t<y/></x>",
                                              "t<Preset Name=\"m\"><c><d/></c></Preset>",
                                              "<?p?>",
                                              "<!-- c -->",
                                              "<![CDATA[<a>]]>",
                                              "<!DOCTYPE a>",
                                              "&#1114111;",
                                              "&#1114112;",
                                              "&#0;",
                                              "&#x41;",
                                              "&amp",
                                              "&e;",
                                              "\xC3",
                                              "\xF4\x90\x80\x80",
                                              "\xED\xA0\x80",
                                              "\xEF\xBB\xBF",
                                              "\xF0\x9F\x98",
                                              "\xC0\xAF",
                                              "\xFF",
                                              "<a b=\"1\" b=\"2\"/>",
                                              "</MicrotuningPresets>",
                                              "<MicrotuningPresets>"};
        switch (below(7))
        {
        case 0:
            text.insert(betweenTags(text), pick(inserts));
            break;
        case 1:
            text.insert(anywhere(text), pick(inserts));
            break;
        case 2:
        {
            const auto depth = maxDocumentDepth - 3 + below(6);
            text.insert(betweenTags(text), nestedElements(depth));
            break;
        }
        case 3:
        {
            // A name dense with references, up to the size limit.
            const auto count = static_cast<std::size_t>(below(2) == 0 ? below(2000) : below(200000));
            text.insert(betweenTags(text),
                        "<Preset Name=\"" + repeated(below(2) == 0 ? "&amp;" : "&#20013;", count) + "\"/>");
            break;
        }
        case 4:
            text.resize(anywhere(text));
            break;
        case 5:
            for (int n = 1 + below(4); --n >= 0;)
                if (!text.empty())
                    text[anywhere(text) % text.size()] =
                        static_cast<char>(below(2) == 0 ? pick({'<', '>', '"', '&', '/', '=', ';', '#'}) : below(256));
            break;
        default:
        {
            const auto at = anywhere(text);
            const auto piece = text.substr(at, static_cast<std::size_t>(below(200)));
            text.insert(anywhere(text), piece);
            break;
        }
        }
    }

    SettingsEntries otherEntries()
    {
        static const char* const keys[] = {"KeyMapping", "InternalState", "Other", "x", ""};
        static const char* const values[] = {"<KEYMAPPINGS basedOnDefaults=\"1\"/>",
                                             "dGVzdA==",
                                             "",
                                             "plain & simple",
                                             "<unclosed",
                                             "\xEF\xBB\xBF<a/>",
                                             "caf\xC3\xA9"};
        static const char* const cutCharacters[] = {"\xC3", "a\xE4\xB8", "\xF4\x90\x80\x80", "\xFF"};
        SettingsEntries entries;
        // Some near the cap on entries (512), on either side of it.
        const int count = below(20) == 0 ? (below(3) == 0 ? 490 + below(40) : 100 + below(60)) : below(4);
        for (int i = 0; i < count; ++i)
            entries.emplace_back(count > 4 ? "k" + std::to_string(i) : std::string(pick(keys)),
                                 below(15) == 0 ? pick(cutCharacters) : pick(values));
        if (below(30) == 0)
            entries.emplace_back(std::string(250 + static_cast<std::size_t>(below(10)), 'k'), "long key");
        return entries;
    }

    juce::MemoryBlock binary(const SettingsEntries& entries, bool compressed)
    {
        // Two thirds of the files whole; the others with one kind of damage to the container.
        const int damage = below(3) != 0 ? -1 : below(5);
        std::optional<juce::int32> announced;
        if (damage == 0)
        {
            static const juce::int32 counts[] = {0, -1, 1, 2, 1000, 0x7fffffff};
            announced = below(2) == 0 ? pick(counts) : static_cast<juce::int32>(entries.size()) + below(5) - 2;
        }
        auto body = entryBody(entries, announced);
        if (damage == 1)
            body.resize(anywhere(body));
        if (damage == 2 && !body.empty())
            body[anywhere(body) % body.size()] = static_cast<char>(below(256));

        auto file = binarySettingsFile(body, compressed);
        // Damage to the compressed bytes themselves, or the file cut short.
        if (damage == 3 && file.getSize() > 4)
        {
            auto* bytes = static_cast<char*>(file.getData());
            bytes[4 + static_cast<std::size_t>(below(static_cast<int>(file.getSize()) - 4))] ^=
                static_cast<char>(1 + below(255));
        }
        if (damage == 4)
            file.setSize(static_cast<std::size_t>(below(static_cast<int>(file.getSize()) + 1)));
        return file;
    }

    juce::MemoryBlock xml(const SettingsEntries& entries)
    {
        const auto block = xmlSettingsFile(entries);
        std::string text(static_cast<const char*>(block.getData()), block.getSize());
        // The root element moved to about 8192 bytes in, where the framework stops looking for it.
        if (below(6) == 0)
        {
            const auto root = text.find("<PROPERTIES>");
            text.insert(root, std::string(8192 - root - 12 + static_cast<std::size_t>(below(24)), ' '));
        }
        if (below(3) == 0)
            mutatePresets(text);
        return bytesOf(text);
    }

    juce::Random random;
};

std::vector<StoredPreset> userPresets(const std::vector<MicrotuningPreset>& list)
{
    std::vector<StoredPreset> presets;
    for (const auto& p : list)
        if (p.isUserPreset)
            presets.push_back({p.name, p.cents});
    return presets;
}

// What is at `path` now, itself: "nothing", "folder", "link to <its text>", or "file" and the bytes.
std::string entryState(const std::string& path)
{
    struct stat status
    {
    };
    if (::lstat(path.c_str(), &status) != 0)
        return "nothing";
    if (S_ISDIR(status.st_mode))
        return "folder";
    if (S_ISLNK(status.st_mode))
    {
        std::string text(4096, '\0');
        const auto length = ::readlink(path.c_str(), text.data(), text.size());
        text.resize(static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
        return "link to " + text;
    }
    return "file " + bytesAt(path).value_or("");
}

std::string entryState(const juce::File& file)
{
    return entryState(file.getFullPathName().toStdString());
}

std::string pathOf(const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

// Every preset of `before` (as many times as it is there) is in `after`.
bool keepsEvery(const std::vector<StoredPreset>& before, const std::vector<StoredPreset>& after)
{
    for (const auto& p : before)
        if (std::count(before.begin(), before.end(), p) > std::count(after.begin(), after.end(), p))
            return false;
    return true;
}

TEST(SettingsFuzz, DamagedFilesNeverCrashHangOrLoseAListedPreset)
{
    const auto cases = fuzzSetting("MELVORA_SETTINGS_FUZZ_CASES", 200);
    const auto seed = fuzzSetting("MELVORA_SETTINGS_FUZZ_SEED", 20261213);
    TemporarySettingsHome home;
    const auto settingsFile = home.currentSettingsFile();
    SettingsFileMaker maker(seed);
    melvora::test::HangWatchdog watchdog;
    int stored = 0, kept = 0, refused = 0, listing = 0, diskFull = 0, special = 0, linked = 0, dangling = 0,
        leftoversRemoved = 0, lookAlikesKept = 0, secondSpellings = 0;
    // A folder of the user's, as a repository of configuration files, and a file elsewhere.
    const auto dotfiles = home.home().getChildFile("dotfiles");
    const auto elsewhere = home.home().getChildFile("elsewhere");
    // The configuration folder of a second spelling of the settings file.
    const auto second = home.home().getChildFile("second");
    ASSERT_TRUE(elsewhere.replaceWithText("elsewhere"));
    const auto start = std::chrono::steady_clock::now();

    for (juce::int64 n = 0; n < cases; ++n)
    {
        const auto where = "case " + std::to_string(n) + ", seed " + std::to_string(seed);
        SCOPED_TRACE(where);
        ASSERT_TRUE(settingsFile.getParentDirectory().createDirectory());

        // Something other than a file at its place: never read, moved or replaced.
        if (maker.below(40) == 0)
        {
            const auto path = settingsFile.getFullPathName().toStdString();
            ASSERT_TRUE(maker.below(2) == 0 ? ::mkfifo(path.c_str(), 0644) == 0
                                            : juce::File("/dev/zero").createSymbolicLink(settingsFile, false));
            watchdog.arm(where, std::chrono::seconds(120));
            {
                UserSettings settings;
                MicrotuningPresetStore store(&settings);
                ASSERT_TRUE(userPresets(store.getPresets()).empty());
                ASSERT_FALSE(store.addPreset("fuzz new", maker.playableCents()));
            }
            watchdog.disarm();
            struct stat status
            {
            };
            ASSERT_EQ(::lstat(path.c_str(), &status), 0);
            ASSERT_FALSE(S_ISREG(status.st_mode));
            auto entries = settingsFile.getParentDirectory().findChildFiles(juce::File::findFilesAndDirectories, false);
            entries.removeFirstMatchingValue(settingsFile.getSiblingFile(".Melvora.settings.lock"));
            ASSERT_EQ(entries.size(), 1);
            ++special;
            ASSERT_TRUE(removeAll(home.config().getChildFile("Tavrin")));
            continue;
        }

        const auto original = maker.file();
        // Where the content lives: at the settings' place, in the older release's folder, or behind a
        // link (absolute, relative, or to a second link) in the user's folder; or the link leads nowhere.
        ASSERT_TRUE(dotfiles.createDirectory());
        auto place = settingsFile;
        std::vector<std::pair<std::string, std::string>> links;
        const auto link = [&](const juce::String& text, const juce::File& at)
        {
            ASSERT_TRUE(at.getParentDirectory().createDirectory());
            ASSERT_EQ(::symlink(text.toRawUTF8(), at.getFullPathName().toRawUTF8()), 0);
            links.emplace_back(pathOf(at), entryState(at));
        };
        const auto placement = maker.below(20);
        const bool leadsNowhere = placement == 0;
        if (leadsNowhere)
            link(dotfiles.getChildFile("gone.settings").getFullPathName(), settingsFile);
        else if (placement <= 4)
        {
            static const char* const names[] = {"melvora.settings", "Melvora.settings",         "settings",
                                                ".melvora",         "r\xC3\xA9glages.settings", "a.b.c"};
            const auto name = juce::String::fromUTF8(maker.pick(names));
            place = dotfiles.getChildFile(name);
            // An empty file too: juce::File::replaceWithData deletes the file for no bytes.
            ASSERT_TRUE(original.isEmpty() ? place.create().wasOk()
                                           : place.replaceWithData(original.getData(), original.getSize()));
            if (placement == 1)
            {
                link(name, dotfiles.getChildFile("current"));
                link(dotfiles.getChildFile("current").getFullPathName(), settingsFile);
            }
            else
                link(placement == 2 ? "../../../home/dotfiles/" + name : place.getFullPathName(), settingsFile);
            ++linked;
        }
        else
        {
            const auto placed = placement <= 6 ? home.olderSettingsFile() : settingsFile;
            ASSERT_TRUE(placed.getParentDirectory().createDirectory());
            ASSERT_TRUE(placed.replaceWithData(original.getData(), original.getSize()));
        }
        dangling += leadsNowhere ? 1 : 0;

        // Opened through a second spelling: its own configuration folder whose "Tavrin" is a link to
        // the first's, or whose settings path is a link to the first's settings path when that holds
        // the file (through a link that leads nowhere, a store replaces the second link; an empty
        // original is no file at all).
        const auto spelling = maker.below(5);
        const bool linkedToSettingsPath = spelling == 1 && settingsFile.existsAsFile();
        if (spelling == 0)
            link(home.config().getChildFile("Tavrin").getFullPathName(), second.getChildFile("Tavrin"));
        else if (linkedToSettingsPath)
            link(settingsFile.getFullPathName(), second.getChildFile("Tavrin/Melvora/Melvora.settings"));
        const bool secondSpelling = spelling == 0 || linkedToSettingsPath;
        secondSpellings += secondSpelling ? 1 : 0;

        // New files of killed stores beside where stores write (and, behind a link, beside the link,
        // where earlier builds wrote them): whole copies, parts, other files; and look-alikes, among
        // them a folder and a link of the very naming.
        std::vector<juce::File> leftovers;
        std::vector<std::pair<std::string, std::string>> lookAlikes;
        // Through a link to the settings path, that path is only a step on the way, and nothing is
        // written beside it.
        for (int i = maker.below(4) == 0 ? 1 + maker.below(3) : 0; --i >= 0;)
        {
            const auto beside = maker.below(2) == 0 || linkedToSettingsPath ? place : settingsFile;
            const auto leftover = beside.getSiblingFile(maker.leftoverName(beside));
            if (entryState(leftover) != "nothing")
                continue;
            auto content = maker.below(2) == 0 ? original : maker.file();
            content.setSize(maker.below(2) == 0 ? content.getSize() : static_cast<std::size_t>(maker.below(64)));
            ASSERT_TRUE(leftover.replaceWithData(content.getData(), content.getSize()));
            leftovers.push_back(leftover);
        }
        for (int i = maker.below(4) == 0 ? 1 + maker.below(3) : 0; --i >= 0;)
        {
            const auto beside = maker.below(2) == 0 ? place : settingsFile;
            const auto kind = maker.below(8);
            if (kind >= 6)
            {
                const auto path = pathIn(beside.getParentDirectory(), maker.byteName(beside));
                if (entryState(path) != "nothing")
                    continue;
                ASSERT_TRUE(putBytes(path, path));
                lookAlikes.emplace_back(path, entryState(path));
                continue;
            }
            const auto lookAlike =
                beside.getSiblingFile(kind <= 3 ? maker.lookAlikeName(beside) : maker.leftoverName(beside));
            if (entryState(lookAlike) != "nothing")
                continue;
            if (kind == 4)
                ASSERT_TRUE(lookAlike.getChildFile("inside").create());
            else if (kind == 5)
                ASSERT_EQ(::symlink(elsewhere.getFullPathName().toRawUTF8(), lookAlike.getFullPathName().toRawUTF8()),
                          0);
            else
                ASSERT_TRUE(lookAlike.replaceWithText(lookAlike.getFileName()));
            lookAlikes.emplace_back(pathOf(lookAlike), entryState(lookAlike));
        }
        const StoredPreset added{"fuzz new", maker.playableCents()};
        // A disk that fills up during the store, at any size of what it writes.
        const int diskLimit = maker.below(8) == 0 ? maker.below(512) : -1; // -1: no limit

        watchdog.arm(where, std::chrono::seconds(120));
        if (secondSpelling)
            TemporarySettingsHome::setVariable("XDG_CONFIG_HOME", pathOf(second));
        {
            UserSettings settings;
            MicrotuningPresetStore store(&settings);

            const auto before = userPresets(store.getPresets());
            listing += before.empty() ? 0 : 1;
            juce::MemoryBlock beforeStore;
            settingsFile.loadFileAsData(beforeStore);

            const bool ok = [&]
            {
                std::optional<FileSizeLimit> full;
                if (diskLimit >= 0)
                    full.emplace(static_cast<rlim_t>(diskLimit));
                return store.addPreset(added.name, added.cents).isStored();
            }();
            const auto after = userPresets(store.getPresets());
            const bool keptWhole = isKeptBeside(place, original);

            ASSERT_TRUE(keepsEvery(before, after) || keptWhole) << "a listed preset is gone";

            juce::MemoryBlock afterStore;
            settingsFile.loadFileAsData(afterStore);

            if (ok)
            {
                const auto entries = readSettingsEntries(afterStore);
                ASSERT_TRUE(entries.has_value()) << "the stored file does not read back whole";
                const auto text = valueOf(*entries, "MicrotuningPresets");
                ASSERT_TRUE(text.has_value());
                const auto onDisk = offeredPresets(*text);
                ASSERT_TRUE(onDisk.has_value());
                ASSERT_EQ(onDisk->size(), after.size());
                ASSERT_TRUE(*onDisk == after) << "the list differs from the file";
                ASSERT_EQ(std::count(after.begin(), after.end(), added), 1);
                ++stored;
            }
            else
            {
                ASSERT_TRUE(afterStore == beforeStore) << "a refused store wrote";
                ASSERT_TRUE(before == after);
                ++refused;
                diskFull += diskLimit >= 0 ? 1 : 0;
            }
            kept += keptWhole ? 1 : 0;

            // Beside the settings file, and the file a link leads to, only whole copies of what was there.
            const auto isPlaced = [&](const std::string& path)
            {
                const auto among = [&path](const auto& entries) {
                    return std::any_of(entries.begin(), entries.end(),
                                       [&path](const auto& e) { return e.first == path; });
                };
                return path == pathOf(settingsFile) || path == pathOf(place) || among(links) || among(lookAlikes);
            };
            const std::string originalBytes(static_cast<const char*>(original.getData()), original.getSize());
            for (const auto& folder : {settingsFile.getParentDirectory(), dotfiles})
                for (const auto& name : namesIn(pathOf(folder)))
                {
                    const auto path = pathIn(folder, name);
                    struct stat status
                    {
                    };
                    if (isPlaced(path) || ::stat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode))
                        continue;
                    // The settings lock's file.
                    if (S_ISREG(status.st_mode) && status.st_size == 0 && name.starts_with(".") &&
                        name.ends_with(".lock"))
                        continue;
                    ASSERT_TRUE(bytesAt(path) == originalBytes) << name << " is not a whole copy";
                }

            // A link that leads nowhere is the file's place, as though nothing were there.
            for (const auto& [at, state] : links)
            {
                if (!(leadsNowhere && ok))
                {
                    ASSERT_EQ(entryState(at), state) << at << " changed";
                }
            }
            if (leadsNowhere)
            {
                ASSERT_TRUE(before.empty());
                ASSERT_EQ(entryState(dotfiles.getChildFile("gone.settings")), "nothing");
                if (ok)
                {
                    ASSERT_EQ(entryState(settingsFile).rfind("file ", 0), 0u);
                }
            }
        }
        watchdog.disarm();
        TemporarySettingsHome::setVariable("XDG_CONFIG_HOME", pathOf(home.config()));

        for (const auto& leftover : leftovers)
            ASSERT_EQ(entryState(leftover), "nothing") << leftover.getFileName() << " is left";
        for (const auto& [at, state] : lookAlikes)
            ASSERT_EQ(entryState(at), state) << at << " changed";
        leftoversRemoved += static_cast<int>(leftovers.size());
        lookAlikesKept += static_cast<int>(lookAlikes.size());
        ASSERT_TRUE(removeAll(home.config().getChildFile("Tavrin")));
        ASSERT_TRUE(removeAll(dotfiles));
        ASSERT_TRUE(removeAll(second));
    }

    // The generator reaches every outcome.
    EXPECT_GT(stored, 0);
    EXPECT_GT(kept, 0);
    EXPECT_GT(refused, 0);
    EXPECT_GT(listing, 0);
    EXPECT_GT(diskFull, 0);
    EXPECT_GT(special, 0);
    EXPECT_GT(linked, 0);
    EXPECT_GT(dangling, 0);
    EXPECT_GT(leftoversRemoved, 0);
    EXPECT_GT(lookAlikesKept, 0);
    EXPECT_GT(secondSpellings, 0);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%lld settings cases in %.1f s: %d listing user presets, %d stored, %d refused (%d on a full disk), "
                "%d kept aside, %d not a file, %d behind a link, %d a link that leads nowhere, %d through a second "
                "spelling, %d killed stores' files removed, %d look-alikes kept (seed %lld)\n",
                static_cast<long long>(cases), seconds, listing, stored, refused, diskFull, kept, special, linked,
                dangling, secondSpellings, leftoversRemoved, lookAlikesKept, static_cast<long long>(seed));
}

} // namespace
