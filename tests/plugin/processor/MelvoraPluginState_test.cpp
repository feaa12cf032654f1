/*
 * Tests how the processor saves and restores its state document and shares its settings file. Each
 * test drives processors as a host and a user would, through parameters, MIDI blocks and the state
 * model, and then compares the bytes that getStateInformation writes. changeEverything moves every
 * saved value off its default, so a round trip shows that each value survives. dispatchPending
 * follows such changes so that queued message-thread work is done before the state is read.
 * Refused or fuzzed blocks must leave the state unchanged or in range, and a settings file that
 * would hang the parser must be moved aside.
 */
#include "plugin/processor/MelvoraPlugin.h"

#include "plugin/processor/ParameterIds.h"
#include "plugin/processor/SelectedViews.h"
#include "plugin/settings/SettingsFile.h"
#include "plugin/processor/StateDocument.h"
#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/plugin/processor/StateDocumentFuzzer.h"
#include "tests/plugin/processor/MapPointIndex.h"
#include "tests/plugin/processor/StateDocumentTexts.h"
#include "tests/plugin/settings/TemporarySettingsHome.h"
#include "tests/support/HangWatchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace ParameterIds = tavrin::melvora::ParameterIds;
namespace StateDocumentTexts = tavrin::test::StateDocumentTexts;
using Mapping = MelvoraPlugin::Mapping;
using Source = tavrin::DataBinding::ValueChangeSourceType;
namespace SelectedViews = tavrin::melvora::SelectedViews;

using tavrin::test::firstMapPointIndex;
// Matches the block size given to prepareToPlay in changeEverything, so runBlock never sends more
// samples than were prepared.
constexpr int stateBlockSize = 512;

juce::MemoryBlock stateOf(MelvoraPlugin& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation(block);
    return block;
}

// Skips an eight-byte header and drops the last byte. A block under 9 bytes gives an empty string;
// a 20-byte block gives 11 characters.
std::string textOf(const juce::MemoryBlock& block)
{
    return block.getSize() < 9 ? std::string()
                               : std::string(static_cast<const char*>(block.getData()) + 8, block.getSize() - 9);
}

// Stands in for the plug-in wrapper: which parameters the processor announced to the host.
struct AnnouncedParameters final : juce::AudioProcessorListener
{
    // Only the index is kept. The set makes repeated announcements of one parameter count once.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override { indices.insert(index); }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    std::set<int> indices;
};

class MelvoraPluginStateTest : public tavrin::test::MessageThreadFixture
{
protected:
    // Goes through setValueNotifyingHost as host automation would. The id must name an existing
    // parameter, because findParameter gives null for unknown ids.
    static void setHostValue(MelvoraPlugin& plugin, const juce::String& id, float normalised)
    {
        plugin.findParameter(id)->setValueNotifyingHost(normalised);
    }

    // One host block of silence with the given MIDI.
    static void runBlock(MelvoraPlugin& plugin, const juce::MidiBuffer& midi)
    {
        juce::AudioBuffer<float> buffer(2, stateBlockSize);
        buffer.clear();
        // A copy, because processBlock takes a non-const MidiBuffer and the argument is const.
        auto events = midi;
        plugin.processBlock(buffer, events);
    }

    // Every value the document holds away from its default, as a user and a host would change them.
    void changeEverything(MelvoraPlugin& plugin)
    {
        auto& model = plugin.getStateModel();

        // The MIDI input saves the map and output scale in force when the first note is held.
        Mapping beforeMidi;
        // Multiplying by 7, which shares no factor with 12, gives a permutation: 0→4, 1→11, 2→6
        // and so on. No two classes share a target.
        for (int i = 0; i < 12; ++i)
            beforeMidi.setTarget(i, (7 * i + 4) % 12);
        plugin.getMappingManager().setMapping(beforeMidi);
        // Delivers the queued mapping change before audio runs, so the held note sees this map.
        dispatchPending();

        plugin.prepareToPlay(44100.0, stateBlockSize);
        juce::MidiBuffer press, release, none;
        press.addEvent(juce::MidiMessage::noteOn(1, 62, 0.8f), 0);
        release.addEvent(juce::MidiMessage::noteOff(1, 62), 0);
        // The note is held in the first block and released in the third, with empty blocks
        // between.
        for (const auto* midi : {&press, &none, &release, &none})
            runBlock(plugin, *midi);
        plugin.releaseResources();
        dispatchPending();

        setHostValue(plugin, ParameterIds::sensitivity, 0.333f);
        setHostValue(plugin, ParameterIds::transients, 0.805f);
        setHostValue(plugin, ParameterIds::smoothing, 0.0411f);
        setHostValue(plugin, ParameterIds::pitchCorrect, 0.871f);
        setHostValue(plugin, ParameterIds::dryWet, 0.618f);
        // With RootPitch spanning 0..11, 7/11 selects root 7.
        setHostValue(plugin, ParameterIds::rootPitch, 7.0f / 11.0f);
        setHostValue(plugin, ParameterIds::transpose, 0.4229f);

        Mapping map;
        for (int i = 0; i < 12; ++i)
        {
            // Another permutation (0→2, 1→7, 2→0). Classes 1, 4, 7 and 10 are made inactive,
            // leaving 8 active.
            map.setTarget(i, (5 * i + 2) % 12);
            map.setActive(i, i % 3 != 1);
            // Runs from -41.3 for class 0 to 45.6 for class 11, so each class gets a different
            // offset.
            model.getMicrotuning(i)->setValue(-41.3f + 7.9f * static_cast<float>(i), Source::Component);
        }
        plugin.getMappingManager().setMapping(map);

        model.microtuningPreset.setValue(3, Source::Component);
        model.selectedView.setValue(SelectedViews::simple, Source::Component);
        model.midiQuantizationRange.setValue(2, Source::Component);
        model.midiInputIsActive.setValue(false, Source::Component);
        model.setMapPointParametersOnMidiInput.setValue(false, Source::Component);
        // Lets the queued updates from these edits settle before a test reads the state.
        dispatchPending();
    }

    // Before any processor: the settings file of each lives in a temporary folder.
    tavrin::test::TemporarySettingsHome settingsHome;
    // Members are built in declaration order, so settingsHome exists before this processor opens
    // its settings file.
    std::unique_ptr<MelvoraPlugin> plugin = std::make_unique<MelvoraPlugin>();
};

TEST_F(MelvoraPluginStateTest, ANewProcessorWritesTheGoldenDocument)
{
    EXPECT_EQ(textOf(stateOf(*plugin)), StateDocumentTexts::freshDocument());
    // Compares the whole block as well as the text, so the header bytes must match too.
    EXPECT_EQ(stateOf(*plugin), StateDocumentTexts::wrap(StateDocumentTexts::freshDocument()));
}

TEST_F(MelvoraPluginStateTest, ARestoredProcessorWritesTheSameBytesAndTellsTheHost)
{
    changeEverything(*plugin);
    const auto saved = stateOf(*plugin);
    // Guards the test's meaning: if changeEverything left the document at its defaults, the round
    // trip would prove nothing.
    ASSERT_NE(saved, stateOf(*std::make_unique<MelvoraPlugin>()));

    auto restored = std::make_unique<MelvoraPlugin>();
    AnnouncedParameters host;
    restored->addListener(&host);
    restored->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    // Run while the listener is still attached, so announcements queued by the restore reach it.
    dispatchPending();
    restored->removeListener(&host);

    EXPECT_EQ(textOf(stateOf(*restored)), textOf(saved));
    EXPECT_EQ(stateOf(*restored), saved);

    // Every host parameter moved, and the host heard of it; so did every map point whose target moved.
    for (int i = 0; i < firstMapPointIndex + 12; ++i)
    {
        SCOPED_TRACE(i);
        const auto* original = plugin->getParameters()[i];
        const auto* copy = restored->getParameters()[i];
        EXPECT_EQ(copy->getValue(), original->getValue());

        // Parameters still at their default may not be announced. Only the moved ones must be.
        if (copy->getValue() != copy->getDefaultValue())
        {
            EXPECT_EQ(host.indices.count(i), 1u);
        }
    }
}

// Whatever the host did to the map points before, a restore leaves each one showing the restored map,
// also where the map itself does not change: a target the map refused, or one the host set on the
// message thread after saving.
TEST_F(MelvoraPluginStateTest, AfterARestoreEveryMapPointShowsTheRestoredMap)
{
    // Saved from a fresh processor, whose map is the identity, so each point should read i/11
    // after the restore.
    const auto saved = stateOf(*plugin);
    auto* refused = plugin->getParameters()[firstMapPointIndex + 3];
    auto* moved = plugin->getParameters()[firstMapPointIndex + 8];
    refused->setValueNotifyingHost(1.5f); // target 17: the map keeps 3
    moved->setValueNotifyingHost(2.0f / 11.0f);
    ASSERT_EQ(plugin->getMappingManager().getMapping().getTarget(8), 2) << "set without audio";
    ASSERT_NE(stateOf(*plugin), saved);

    // No dispatchPending here: the map points must already be correct when setStateInformation
    // returns.
    plugin->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));

    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(plugin->getParameters()[firstMapPointIndex + i]->getValue(), static_cast<float>(i) / 11.0f)
            << "MapPoint" << i;
    EXPECT_EQ(stateOf(*plugin), saved);
}

TEST_F(MelvoraPluginStateTest, ABlockThatIsNotItsDocumentChangesNothing)
{
    changeEverything(*plugin);
    const auto before = stateOf(*plugin);
    const auto* bytes = static_cast<const char*>(before.getData());

    juce::MemoryBlock random(3000);
    juce::Random(5).fillBitsRandomly(random.getData(), random.getSize());
    auto otherEffect = StateDocumentTexts::freshDocument();
    // Replaces the 13 characters "melvoraPlugin" in the root tag, keeping " version" and the rest
    // of a valid document.
    otherEffect.replace(otherEffect.find("melvoraPlugin version"), 13, "otherPlugin");

    // Covers an empty block, noise, a truncated save (its last 20 bytes dropped) and a well-formed
    // document for a different root.
    const struct
    {
        const char* name;
        juce::MemoryBlock block;
    } cases[] = {
        {"empty", {}},
        {"random bytes", random},
        {"cut short", juce::MemoryBlock(bytes, before.getSize() - 20)},
        {"another effect's document", StateDocumentTexts::wrap(otherEffect)},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        plugin->setStateInformation(c.block.getData(), static_cast<int>(c.block.getSize()));
        dispatchPending();
        EXPECT_EQ(stateOf(*plugin), before);
    }

    // A null pointer with zero size must be refused like the empty block.
    plugin->setStateInformation(nullptr, 0);
    EXPECT_EQ(stateOf(*plugin), before);
}

TEST_F(MelvoraPluginStateTest, FuzzedBlocksChangeNothingWhenRefusedAndNeverLeaveAValueOutOfRange)
{
    // The state document's own fuzz test runs far more cases; these follow them through the processor.
    constexpr int cases = 3000;
    auto changed = std::make_unique<MelvoraPlugin>();
    changeEverything(*changed);
    // Seeded with 7 from a fresh document and a fully changed one, so the mutations start from
    // both defaults and non-defaults.
    tavrin::test::BlockFuzzer fuzzer({stateOf(*plugin), stateOf(*changed)}, 7);
    int refused = 0;

    for (int n = 0; n < cases; ++n)
    {
        const auto block = fuzzer.next();
        // Taken on every pass, because accepted blocks change the state that later refusals are
        // compared with.
        const auto before = stateOf(*plugin);
        // The parser alone decides acceptance, so the processor's behaviour is checked against
        // that verdict.
        const auto accepted =
            tavrin::melvora::parseStateDocument(block.getData(), static_cast<int>(block.getSize())) != nullptr;

        plugin->setStateInformation(block.getData(), static_cast<int>(block.getSize()));
        dispatchPending();

        if (accepted)
        {
            // An empty string means every value is in range. On failure the offending document is
            // printed.
            ASSERT_EQ(tavrin::test::firstValueOutOfRange(plugin->getStateModel(),
                                                         plugin->getMappingManager().getMapping(),
                                                         plugin->getMidiInputMapper()),
                      "")
                << textOf(block);
        }
        else
        {
            ++refused;
            ASSERT_EQ(stateOf(*plugin), before) << textOf(block);
        }
    }

    // Between 300 and 2700 refusals out of 3000, so both branches are exercised in bulk.
    EXPECT_GT(refused, cases / 10);
    EXPECT_LT(refused, cases * 9 / 10);
}

TEST_F(MelvoraPluginStateTest, InstancesShareOneSettingsFileAndKeepEachOthersPresets)
{
    auto second = std::make_unique<MelvoraPlugin>();
    // Both instances hold the same settings object, so their writes go to one file.
    ASSERT_EQ(plugin->getUserSettings(), second->getUserSettings());

    // Each instance saves as the editor's preset store does: read the file again, append, store.
    for (auto* instance : {plugin.get(), second.get()})
    {
        auto* settings = instance->getUserSettings();
        // Reloads before reading, so the other instance's preset is kept rather than overwritten.
        settings->reload();
        auto presets = settings->getXmlValue("MicrotuningPresets");
        // Only the first pass finds no presets and starts the element.
        if (presets == nullptr)
            presets = tavrin::melvora::createMicrotuningPresetsElement();
        presets->createNewChildElement("Preset")->setAttribute("Name", instance == plugin.get() ? "first" : "second");
        settings->setValue("MicrotuningPresets", presets.get());
    }

    // A separate PropertiesFile reads what actually reached disk, not the shared object's memory.
    const juce::PropertiesFile onDisk(settingsHome.currentSettingsFile(),
                                      tavrin::melvora::makeSettingsFileOptions(true));
    const auto presets = onDisk.getXmlValue("MicrotuningPresets");
    ASSERT_NE(presets, nullptr);
    ASSERT_EQ(presets->getNumChildElements(), 2);
    EXPECT_EQ(presets->getChildElement(0)->getStringAttribute("Name"), "first");
    EXPECT_EQ(presets->getChildElement(1)->getStringAttribute("Name"), "second");
}

TEST_F(MelvoraPluginStateTest, AnInstanceLoadsBesideASettingsFileOnWhichTheParserWouldHang)
{
    const auto file = settingsHome.currentSettingsFile();
    // Well-formed apart from a processing instruction inside the element, which is the input the
    // parser would hang on.
    const juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><?p?>x</PROPERTIES>\n";
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    ASSERT_TRUE(file.replaceWithText(text, false, false, "\n"));

    melvora::test::HangWatchdog watchdog;
    // Fails the test after 60 seconds instead of letting a hang stall the whole run.
    watchdog.arm("opening the settings file", std::chrono::seconds(60));
    auto* settings = plugin->getUserSettings();
    watchdog.disarm();

    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getAllProperties().size(), 0);
    // The unreadable file is moved aside, not deleted: its exact text must appear in the sibling
    // file.
    EXPECT_FALSE(file.exists());
    EXPECT_EQ(file.getSiblingFile("Melvora.settings.unreadable").loadFileAsString(), text);
}

} // namespace
