// Damaged settings files met as the editor meets them: open the settings, list the presets, store one,
// list again. Whatever the list showed before the store is listed after it, or the damaged file is
// kept whole beside the settings file; a store that reports success wrote a file that reads back whole.

#include "plugin/editor/MicrotuningPresetStore.h"
#include "plugin/settings/DocumentScreen.h"
#include "plugin/settings/UserSettings.h"
#include "tests/plugin/settings/SettingsFileBytes.h"
#include "tests/plugin/settings/TemporarySettingsHome.h"
#include "tests/support/HangWatchdog.h"
#include "tests/support/MarkupText.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
using tavrin::melvora::MicrotuningPresetStore;
using tavrin::melvora::UserSettings;
using namespace tavrin::test;

// Twelve cents values for the stored preset; 49.5 stays inside the bound that the "tunings beyond
// 50 cents" row shows the store keeps (-50.0 is listed, 50.001 is not).
const std::array<float, 12> newCents{1, -2, 3, -4, 5, -6, 7, -8, 9, -10, 11, 49.5f};

// The name goes in unescaped, so rows can put references or a non-UTF-8 byte into the attribute.
// preset("a") gives Tuning0="0.5" through Tuning11="11.5", except Tuning3="3.0".
std::string preset(const std::string& name, const std::string& tuning3 = "3.0")
{
    // The attribute text is built by hand, so a quote in `name` would end the attribute early.
    std::string text = "<Preset Name=\"" + name + "\"";
    for (int i = 0; i < 12; ++i)
        text += " Tuning" + std::to_string(i) + "=\"" + (i == 3 ? tuning3 : std::to_string(i) + ".5") + "\"";
    return text + "/>";
}

// The root element the store's presets sit under; `inside` is placed as given, text and all.
std::string presets(const std::string& inside)
{
    return "<MicrotuningPresets>" + inside + "</MicrotuningPresets>";
}

// Keeps only user presets, in the store's order, so presets that are not user presets never enter
// the comparisons.
juce::StringArray userNames(const std::vector<tavrin::melvora::MicrotuningPreset>& list)
{
    juce::StringArray names;
    for (const auto& p : list)
        if (p.isUserPreset)
            names.add(p.name);
    return names;
}

// The presets the file offers, read without the code under test; nothing when it does not read back.
std::optional<juce::StringArray> namesOnDisk(const juce::File& file)
{
    // A missing file, or a folder in the file's place, fails the load and yields nothing.
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes))
        return std::nullopt;
    // readSettingsEntries and offeredPresets are the tests' own reader, so a file counts as
    // written only if that reader also parses it.
    const auto entries = readSettingsEntries(bytes);
    if (!entries)
        return std::nullopt;
    const auto text = valueOf(*entries, "MicrotuningPresets");
    // A file without the presets entry reads as nothing, not as an empty list.
    const auto offered = text ? offeredPresets(*text) : std::nullopt;
    if (!offered)
        return std::nullopt;
    juce::StringArray names;
    for (const auto& p : *offered)
        names.add(p.name);
    return names;
}

// Presets whose entry fills the file to `bytesShort` below the size limit, uncompressed.
std::string presetsFillingTheFile(std::size_t bytesShort)
{
    const std::string key = "MicrotuningPresets";
    // The value's length is the limit less `bytesShort` and the entry's other bytes: 4, the
    // 18-character key plus one (19), and 1. With `bytesShort` at 100, storing a preset of about
    // 200 bytes would pass the limit.
    const auto target = tavrin::melvora::maxDocumentBytes - bytesShort - 4 - (key.size() + 1) - 1;
    const auto around = presets("").size();
    std::string inside;
    int n = 0;
    // Numbered presets of about 200 bytes each are added while more than 400 bytes remain. So the
    // loop stops with between about 200 and 400 bytes left, always enough for preset("pad").
    while (around + inside.size() + 400 < target)
        inside += preset(std::string("p").append(std::to_string(n++)));
    // Lengthens the last name with 'x' so the presets text is exactly `target` bytes long.
    const auto padding = target - around - inside.size() - preset("pad").size();
    inside += preset("pad" + std::string(padding, 'x'));
    return presets(inside);
}

// The presets "a" and `count` other entries, compressed.
juce::MemoryBlock withOtherEntries(int count)
{
    // The presets count as one entry, so `count` 511 makes 512 entries and 512 makes 513.
    SettingsEntries entries{{"MicrotuningPresets", presets(preset("a"))}};
    for (int i = 0; i < count; ++i)
        entries.emplace_back("key" + std::to_string(i), "value");
    return compressedSettingsFile(entries);
}

// Public: the rows of the table build their files through it.
class SettingsFileDamageTest : public ::testing::Test
{
public:
    // Declared before `settingsFile`, which asks it for its path during construction.
    TemporarySettingsHome home;
    const juce::File settingsFile = home.currentSettingsFile();
    // Ends the run with the row's name if a row hangs past the time it is armed for.
    melvora::test::HangWatchdog watchdog;

    // ASSERT_* inside a void helper returns only from the helper. The row that called it goes on
    // and fails at its own checks.
    void put(const juce::File& file, const juce::MemoryBlock& content)
    {
        ASSERT_TRUE(file.getParentDirectory().createDirectory());
        ASSERT_TRUE(file.replaceWithData(content.getData(), content.getSize()));
    }
};

TEST_F(SettingsFileDamageTest, EachKindOfDamageKeepsEveryPresetTheListShowed)
{
    // Text lies before, between and after the two presets; the row expects it to be dropped on the
    // write, not kept aside.
    const std::string withText = presets("x" + preset("a") + " y " + preset("b") + "z");
    const std::string fullFile = presetsFillingTheFile(100);
    // 180,000 character references, each expanding to one '&'.
    const auto ampersands = melvora::test::repeated("&amp;", 180000);

    // `before` is the list shown on opening, `stores` what addPreset reports, `after` the list
    // once a store succeeds. `keptAside` says whether the bytes `make` returns are found beside
    // the settings file.
    struct Row
    {
        const char* name;
        std::function<juce::MemoryBlock(SettingsFileDamageTest&)> make; // the damaged content, where kept
        juce::StringArray before;
        bool stores;
        juce::StringArray after;
        bool keptAside;
    };

    // Captures the content by value, so each row writes and returns its own bytes whenever `make`
    // runs.
    const auto file = [](juce::MemoryBlock content)
    {
        return [content](SettingsFileDamageTest& t)
        {
            t.put(t.settingsFile, content);
            return content;
        };
    };

    const Row rows[] = {
        {"text between the presets, written back",
         file(compressedSettingsFile({{"MicrotuningPresets", withText}})),
         {"a", "b"},
         true,
         {"a", "b", "new"},
         false},
        {"an XML file whose value holds text, then an element",
         file(xmlSettingsFile({{"MicrotuningPresets", presets("t<Preset Name=\"a\"><x/></Preset>")}}, true)),
         {},
         true,
         {"new"},
         true},
        {"10,000 entries",
         file(
             []
             {
                 // Far past the 512 entries the rows below show as the most a file may hold.
                 SettingsEntries entries{{"MicrotuningPresets", presets(preset("a"))}};
                 for (int i = 0; i < 10000; ++i)
                     entries.emplace_back("key" + std::to_string(i), "value");
                 return compressedSettingsFile(entries);
             }()),
         {},
         true,
         {"new"},
         true},
        {"a preset name of 180,000 references",
         file(compressedSettingsFile({{"MicrotuningPresets", presets("<Preset Name=\"" + ampersands + "\"/>")}})),
         {},
         true,
         {"new"},
         true},
        {"an XML file with a value of 180,000 references",
         file(xmlSettingsFile({{"Other", std::string(180000, '&')}})),
         {},
         true,
         {"new"},
         true},
        {"presets cut short",
         file(compressedSettingsFile({{"MicrotuningPresets", presets(preset("a")).substr(0, 60)}})),
         {},
         true,
         {"new"},
         true},
        {"presets nested too deep",
         file(compressedSettingsFile(
             {{"MicrotuningPresets",
               presets(preset("deep") + melvora::test::nestedElements(tavrin::melvora::maxDocumentDepth))}})),
         {},
         true,
         {"new"},
         true},
        {"presets with a byte that is not UTF-8",
         file(compressedSettingsFile({{"MicrotuningPresets", presets(preset("a\xFF"))}})),
         {},
         true,
         {"new"},
         true},
        {"presets with a processing instruction",
         file(compressedSettingsFile({{"MicrotuningPresets", presets(preset("a") + "<?p?>")}})),
         {},
         true,
         {"new"},
         true},
        {"a store that would pass 1 MiB",
         file(compressedSettingsFile({{"MicrotuningPresets", fullFile}})),
         [&]
         {
             // The full file still lists every preset it offers. The store is refused, so the list
             // stays as it was and the file is not set aside.
             juce::StringArray names;
             const auto offered = offeredPresets(fullFile);
             for (const auto& p : offered.value())
                 names.add(p.name);
             return names;
         }(),
         false,
         {},
         false},
        {"tunings beyond 50 cents or not finite",
         file(compressedSettingsFile(
             {{"MicrotuningPresets",
               presets(preset("huge", "1e30") + preset("low", "-400") + preset("overflow", "1e39") +
                       preset("edge", "-50.0") + preset("over", "50.001"))}})),
         {"edge"},
         true,
         {"edge", "new"},
         false},
        {"an XML file whose root element begins past 8192 bytes",
         file(bytesOf(std::string(8182, ' ') + "<PROPERTIES><VALUE name=\"MicrotuningPresets\">" +
                      presets(preset("a")) + "</VALUE></PROPERTIES>")),
         {},
         true,
         {"new"},
         true},
        {"an XML file whose root element begins just within 8192 bytes",
         file(bytesOf(std::string(8181, ' ') + "<PROPERTIES><VALUE name=\"MicrotuningPresets\">" +
                      presets(preset("a")) + "</VALUE></PROPERTIES>")),
         {"a"},
         true,
         {"a", "new"},
         false},
        {"the presets twice, under keys that differ only in case",
         file(compressedSettingsFile(
             {{"MicrotuningPresets", presets(preset("a"))}, {"microtuningpresets", presets(preset("b"))}})),
         {"b"},
         true,
         {"b", "new"},
         true},
        {"an XML file with the presets twice",
         file(xmlSettingsFile(
             {{"MicrotuningPresets", presets(preset("a"))}, {"MICROTUNINGPRESETS", presets(preset("b"))}})),
         {"b"},
         true,
         {"b", "new"},
         true},
        {"512 entries", file(withOtherEntries(511)), {"a"}, true, {"a", "new"}, false},
        {"513 entries", file(withOtherEntries(512)), {}, true, {"new"}, true},
        {"a character cut short in another entry",
         file(compressedSettingsFile({{"Other", "ab\xC3"}, {"MicrotuningPresets", presets(preset("a"))}})),
         {},
         true,
         {"new"},
         true},
        {"a folder where the file should be",
         [](SettingsFileDamageTest& t)
         {
             // Creating a child makes the settings path a folder. Nothing readable lies there, so
             // nothing is expected to be kept.
             EXPECT_TRUE(t.settingsFile.getChildFile("inside").create());
             return juce::MemoryBlock();
         },
         {},
         false,
         {},
         false},
        {"a folder in the settings folder's place",
         [](SettingsFileDamageTest& t)
         {
             // Puts a plain file where the settings folder would be, so no settings file can be
             // made under it.
             t.put(t.settingsFile.getParentDirectory(), bytesOf("a file"));
             return juce::MemoryBlock();
         },
         {},
         false,
         {},
         false},
        {"a link to a settings file elsewhere",
         [](SettingsFileDamageTest& t)
         {
             // The real file lies outside the settings folder, and the settings path is a link to
             // it. Its presets list and the store writes through the link.
             const auto target = t.home.home().getChildFile("linked.settings");
             t.put(target, compressedSettingsFile({{"MicrotuningPresets", presets(preset("a"))}}));
             EXPECT_TRUE(t.settingsFile.getParentDirectory().createDirectory());
             EXPECT_TRUE(target.createSymbolicLink(t.settingsFile, true));
             return juce::MemoryBlock();
         },
         {"a"},
         true,
         {"a", "new"},
         false},
        {"a damaged file in the older release's folder",
         [](SettingsFileDamageTest& t)
         {
             // The current settings file is absent. These bytes, met in the older release's
             // folder, are what the row expects kept aside.
             const auto damaged = bytesOf("CPRP damaged");
             t.put(t.home.olderSettingsFile(), damaged);
             return damaged;
         },
         {},
         true,
         {"new"},
         true},
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Runs before any settings object exists, so the first read meets the damaged file.
        const auto original = row.make(*this);
        watchdog.arm(row.name, std::chrono::seconds(120));
        {
            // Closing this block destroys the store and the settings before the watchdog is
            // disarmed and before the kept-aside check.
            UserSettings settings;
            MicrotuningPresetStore store(&settings);

            EXPECT_EQ(userNames(store.getPresets()), row.before);
            juce::MemoryBlock beforeStore;
            // Fails and leaves the block empty where no file can be read, as in the folder rows;
            // the later copy is then empty too, so the two still compare equal.
            settingsFile.loadFileAsData(beforeStore);

            EXPECT_EQ(store.addPreset("new", newCents).isStored(), row.stores);
            // A refused store must leave the list as it showed before.
            EXPECT_EQ(userNames(store.getPresets()), row.stores ? row.after : row.before);

            if (row.stores)
                EXPECT_EQ(namesOnDisk(settingsFile), std::optional<juce::StringArray>(row.after));
            else
            {
                juce::MemoryBlock afterStore;
                settingsFile.loadFileAsData(afterStore);
                EXPECT_EQ(afterStore, beforeStore) << "a refused store wrote nothing";
            }
        }
        watchdog.disarm();

        // For the rows that return an empty block, `keptAside` is false.
        EXPECT_EQ(isKeptBeside(settingsFile, original), row.keptAside);
        // Removes the settings tree so the next row starts with no settings and nothing kept
        // aside.
        home.config().getChildFile("Tavrin").deleteRecursively();
    }
}

TEST_F(SettingsFileDamageTest, TwoInstancesStoringAtOnceOnADamagedFileKeepItAndEveryPreset)
{
    // The processing instruction makes the file list no presets, as the table's row shows, so the
    // file is set aside on the first store.
    const auto damaged = compressedSettingsFile({{"MicrotuningPresets", presets(preset("a") + "<?p?>")}});
    put(settingsFile, damaged);
    constexpr int presetsEach = 10;

    // Both threads start their stores at once against the same damaged file.
    std::vector<std::thread> instances;
    for (const auto* prefix : {"first", "second"})
        instances.emplace_back(
            [prefix]
            {
                // Instances in one process share one settings object, as the plug-in's do.
                const juce::SharedResourcePointer<UserSettings> settings;
                // Both threads get the same settings object for as long as either holds it.
                MicrotuningPresetStore store(&settings.get());
                (void)store.getPresets();
                for (int i = 0; i < presetsEach; ++i)
                    EXPECT_TRUE(store.addPreset(prefix + juce::String(i), newCents));
            });
    for (auto& instance : instances)
        instance.join();

    auto names = namesOnDisk(settingsFile);
    ASSERT_TRUE(names.has_value());
    names->sort(false);
    juce::StringArray expected;
    for (const auto* prefix : {"first", "second"})
        for (int i = 0; i < presetsEach; ++i)
            expected.add(prefix + juce::String(i));
    expected.sort(false);
    EXPECT_EQ(*names, expected);

    EXPECT_TRUE(isKeptBeside(settingsFile, damaged));
    // Two instances meeting the same damage still keep it only once.
    EXPECT_EQ(settingsFile.getParentDirectory().getNumberOfChildFiles(juce::File::findFiles, "*.unreadable"), 1);
}

} // namespace
