/*
 * Tests writing, reading and restoring the state document. HandBuiltState assembles a model, a
 * mapping and a MIDI input mapper the way a new processor holds them. It writes them with
 * createStateDocument and copyXmlToBinary, and it restores by calling parseStateDocument and then
 * restoreStateDocument into StateTargets bound to the same members. The tests check several
 * things: the golden bytes, exact float text, byte-identical round trips, and that a restore
 * requested on a worker thread reaches listeners on the message thread. They also check that
 * unknown content is ignored, that missing parts keep a new state's values, and that each value is
 * validated. Finally they check that hostile blocks are refused without hanging and that fuzzed
 * blocks never leave a value out of range.
 */
#include "plugin/processor/StateDocument.h"

#include "plugin/settings/DocumentScreen.h"
#include "plugin/processor/SelectedViews.h"
#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/plugin/processor/StateDocumentFuzzer.h"
#include "tests/plugin/processor/StateDocumentTexts.h"
#include "tests/support/HangWatchdog.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace tavrin::melvora;
namespace StateDocumentTexts = tavrin::test::StateDocumentTexts;
using tavrin::test::BlockFuzzer;
using tavrin::test::firstValueOutOfRange;
using Source = tavrin::DataBinding::ValueChangeSourceType;
using Mapping = MappingManager::Mapping;

// The model, map and mapper of a processor, built by hand: as a new processor holds them.
struct HandBuiltState
{
    HandBuiltState()
    {
        // The defaults, the two MIDI flags and the major mapping together reproduce freshDocument
        // exactly.
        setHostParameterDefaults(model);
        model.midiInputIsActive.setValue(true, Source::Internal);
        model.setMapPointParametersOnMidiInput.setValue(true, Source::Internal);

        Mapping major; // identity; "major" leaves out classes 1, 3, 6, 8 and 10
        for (const int i : {1, 3, 6, 8, 10})
            major.setActive(i, false);
        mappingManager.setMapping(major);
    }

    // Without host parameters here, the bindings stand for what they would hold.
    tavrin::melvora::HostParameterValues hostValues() const
    {
        // Brace initialisation is positional, so this order has to follow HostParameterValues'
        // member order.
        return {model.sensitivity.getValue(),  model.transients.getValue(), model.smoothing.getValue(),
                model.pitchCorrect.getValue(), model.dryWet.getValue(),     model.inputScaleRoot.getValue(),
                model.transpose.getValue()};
    }

    juce::MemoryBlock bytes() const
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary(
            *createStateDocument(model, hostValues(), mappingManager.getMapping(), mapper), block);
        return block;
    }

    // What the processor does with a host's block.
    bool setState(const void* data, int size)
    {
        // A refused block returns null and nothing is restored, so the state stays exactly as it
        // was.
        const auto document = parseStateDocument(data, size);

        if (document != nullptr)
            restoreStateDocument(*document, targets);

        return document != nullptr;
    }

    bool setState(const juce::MemoryBlock& block)
    {
        return setState(block.getData(), static_cast<int>(block.getSize()));
    }

    // Every value away from its default, the floats away from whole numbers.
    void changeEverything()
    {
        // Values off whole numbers check that written text reads back to the same float.
        model.sensitivity.setValue(33.3f, Source::Internal);
        model.transients.setValue(120.7f, Source::Internal);
        model.smoothing.setValue(12.25f, Source::Internal);
        model.pitchCorrect.setValue(87.1f, Source::Internal);
        model.dryWet.setValue(61.8f, Source::Internal);
        model.inputScaleRoot.setValue(7, Source::Internal);
        model.transpose.setValue(-3.7f, Source::Internal);
        model.microtuningPreset.setValue(5, Source::Internal);
        model.selectedView.setValue(SelectedViews::normal, Source::Internal);
        model.midiQuantizationRange.setValue(3, Source::Internal);
        model.midiInputIsActive.setValue(false, Source::Internal);
        model.setMapPointParametersOnMidiInput.setValue(false, Source::Internal);

        Mapping map;
        for (int i = 0; i < 12; ++i)
        {
            // 5 is coprime to 12, so the targets form a permutation: i = 0 gives 2, i = 1 gives 7,
            // i = 2 gives 0.
            map.setTarget(i, (5 * i + 2) % 12);
            // Classes 1, 4, 7 and 10 are switched off.
            map.setActive(i, i % 3 != 1);
            // This runs from -41.3 at class 0 to 45.6 at class 11, inside ±50.
            model.getMicrotuning(i)->setValue(-41.3f + 7.9f * static_cast<float>(i), Source::Internal);
            // The saved targets use a different permutation, (7i + 4) % 12, so they can't be
            // confused with the live map.
            mapper.restoreSavedTarget(i, (7 * i + 4) % 12);
        }
        mappingManager.setMapping(map);
        // Output scale 4 lies inside the saved range -1..10.
        mapper.restoreSavedOutputScale(4);
    }

    StateModel model;
    MappingManager mappingManager;
    MidiInputMapper mapper;
    ScaleList scales;
    // Members are built in declaration order, so targets must come after the four members it
    // refers to.
    StateTargets targets{model, mappingManager, mapper, scales};
};

// The document's text inside a wrapped block.
std::string documentTextOf(const juce::MemoryBlock& block)
{
    // A block shorter than header plus closing zero holds no text; the placeholder keeps the
    // failure message readable.
    if (block.getSize() < 9)
        return "(not a wrapped document)";

    // Drops the 8-byte header and the closing zero, the inverse of wrap.
    return std::string(static_cast<const char*>(block.getData()) + 8, block.getSize() - 9);
}

class StateDocumentTest : public tavrin::test::MessageThreadFixture
{
protected:
    HandBuiltState state;
};

TEST_F(StateDocumentTest, ANewStateWritesTheGoldenDocument)
{
    EXPECT_EQ(state.bytes(), StateDocumentTexts::wrap(StateDocumentTexts::freshDocument()));
}

TEST_F(StateDocumentTest, ElementsCarryTheirValueAsText)
{
    juce::XmlElement parent("parent");
    // The expected text below shows ints bare, booleans as 1 and 0, and whole floats with ".0".
    writeStateElement(parent, "Negative", -7);
    writeStateElement(parent, "Largest", 2147483647);
    writeStateElement(parent, "On", true);
    writeStateElement(parent, "Off", false);
    writeStateElement(parent, "Fifty", 50.0f);
    writeStateElement(parent, "Zero", 0.0f);
    writeStateElement(parent, "Lowest", -24.0f);

    EXPECT_EQ(parent.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()),
              "<parent><Negative currentValue=\"-7\"/><Largest currentValue=\"2147483647\"/>"
              "<On currentValue=\"1\"/><Off currentValue=\"0\"/><Fifty currentValue=\"50.0\"/>"
              "<Zero currentValue=\"0.0\"/><Lowest currentValue=\"-24.0\"/></parent>");
}

TEST_F(StateDocumentTest, FloatsThatAreNotWholeReadBackExactly)
{
    // These span tiny, large and almost-whole values, which a short rounded form would not read
    // back exactly.
    for (const float value : {0.1f, 33.3f, -0.5f, 1.0e-7f, 12345.678f, -23.99999f, 3.0e7f})
    {
        SCOPED_TRACE(value);
        juce::XmlElement parent("parent");
        writeStateElement(parent, "Value", value);

        const auto text = parent.getChildElement(0)->getStringAttribute("currentValue");
        // Parsing as double and narrowing to float must give back the exact value written.
        EXPECT_EQ(static_cast<float>(std::stod(text.toStdString())), value) << text;
    }
}

TEST_F(StateDocumentTest, ARestoredStateWritesTheSameBytes)
{
    HandBuiltState changed;
    changed.changeEverything();
    const auto saved = changed.bytes();
    // If the changes made no difference, the round trip below would prove nothing.
    ASSERT_NE(saved, state.bytes());

    ASSERT_TRUE(state.setState(saved));

    // The text comparison gives a readable diff; the byte comparison also covers the wrapper.
    EXPECT_EQ(documentTextOf(state.bytes()), documentTextOf(saved));
    EXPECT_EQ(state.bytes(), saved);
}

TEST_F(StateDocumentTest, ARestoreAskedForOnAnotherThreadRunsOnTheMessageThread)
{
    // The optional stays empty if mappingChanged never runs, so expecting true also demands that
    // the listener fired.
    struct ThreadRecorder final : MappingManager::Listener
    {
        void mappingChanged(const Mapping&, const Mapping&, bool) override
        {
            onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        }

        std::optional<bool> onMessageThread;
    } recorder;

    HandBuiltState changed;
    changed.changeEverything();
    const auto saved = changed.bytes();
    state.mappingManager.addListener(&recorder);

    // setState runs on a worker thread while runUntilReady pumps the message loop, so work the
    // restore hands to the message thread can run.
    auto restored = startWorker([this, &saved] { return state.setState(saved); });
    ASSERT_TRUE(runUntilReady(restored));
    state.mappingManager.removeListener(&recorder);

    EXPECT_TRUE(restored.get());
    EXPECT_EQ(recorder.onMessageThread, std::optional<bool>(true));
    EXPECT_EQ(documentTextOf(state.bytes()), documentTextOf(saved));
}

TEST_F(StateDocumentTest, ANewerDocumentRestoresWhatThisVersionKnows)
{
    HandBuiltState changed;
    changed.changeEverything();
    const auto saved = changed.bytes();

    auto newer = juce::AudioProcessor::getXmlFromBinary(saved.getData(), static_cast<int>(saved.getSize()));
    ASSERT_NE(newer, nullptr);
    // A newer version string, unknown elements at the start, among siblings and nested, an extra
    // attribute, child elements, a text node and a value for an unknown element must all be
    // ignored.
    newer->setAttribute("version", "2.0.0+3000000");
    newer->insertChildElement(new juce::XmlElement("FirstFutureSetting"), 0);
    newer->insertChildElement(new juce::XmlElement("Sensitivity2"), 3);
    newer->getChildByName("Transients")->setAttribute("futureAttribute", "x");
    newer->getChildByName("Smoothing")->addChildElement(new juce::XmlElement("FutureDetail"));
    newer->getChildByName("MidiInput")->insertChildElement(new juce::XmlElement("FutureMidiSetting"), 0);
    newer->getChildByName("MidiInput")
        ->getChildByName("MappingBeforeMidiInput")
        ->addChildElement(new juce::XmlElement("MapPoint12"));
    newer->addChildElement(juce::XmlElement::createTextElement("future text"));
    newer->createNewChildElement("LastFutureSetting")->setAttribute("currentValue", 12);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(*newer, block);
    ASSERT_TRUE(state.setState(block));

    // Only what this version knows is restored, so the output equals the unmodified saved
    // document.
    EXPECT_EQ(documentTextOf(state.bytes()), documentTextOf(saved));
}

TEST_F(StateDocumentTest, MissingElementsAndAttributesKeepTheirValues)
{
    HandBuiltState changed;
    changed.changeEverything();
    const auto changedBytes = changed.bytes();
    // Each call parses anew, so every case gets its own copy to edit.
    const auto changedDocument = [&changedBytes] {
        return juce::AudioProcessor::getXmlFromBinary(changedBytes.getData(), static_cast<int>(changedBytes.getSize()));
    };
    const auto freshDocument = juce::parseXML(juce::String(StateDocumentTexts::freshDocument()));
    ASSERT_NE(freshDocument, nullptr);

    enum class Removal
    {
        element,
        attribute,
        children,
        renamed // the name's case changed: another element
    };

    const struct
    {
        const char* path; // "" is the root
        Removal removal;
    } cases[] = {
        {"", Removal::children},
        {"Sensitivity", Removal::attribute},
        {"Sensitivity", Removal::renamed},
        {"RootPitch", Removal::element},
        {"MapPoint4", Removal::element},
        {"MapPointActivation9", Removal::attribute},
        {"Microtuning7", Removal::element},
        {"MidiInput", Removal::element},
        {"MidiInput", Removal::children},
        {"MidiInput/MappingBeforeMidiInput/MapPoint2", Removal::element},
        {"MidiInput/OutputScaleIndexBeforeMidiInput", Removal::attribute},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.path) + " " + juce::String(static_cast<int>(c.removal)));
        // "" splits into no names, which selects the root.
        const auto path = juce::StringArray::fromTokens(c.path, "/", "");
        // find follows depth names down from the root and stops at the first missing one;
        // find(size - 1) gives the target's parent.
        auto find = [&path](juce::XmlElement& root, int depth)
        {
            auto* element = &root;
            for (int i = 0; i < depth && element != nullptr; ++i)
                element = element->getChildByName(path[i]);
            return element;
        };

        auto document = changedDocument();
        auto* target = find(*document, path.size());
        ASSERT_NE(target, nullptr);

        switch (c.removal)
        {
        case Removal::element:
            find(*document, path.size() - 1)->removeChildElement(target, true);
            break;
        case Removal::attribute:
            // This removes currentValue, so the element is present but has no value.
            target->removeAllAttributes();
            break;
        case Removal::children:
            target->deleteAllChildElements();
            break;
        case Removal::renamed:
            // A lowercased name is an unknown element, so the real one is missing.
            target->setTagName(target->getTagName().toLowerCase());
            break;
        }

        // The changed document, with the removed part as a new state holds it.
        auto expected = changedDocument();
        // Clearing the root's children leaves nothing to restore, so the expected result is the
        // whole fresh document. Otherwise only the affected subtree is taken from the fresh
        // document; for example a removed RootPitch is expected as 0, not the changed 7.
        if (path.isEmpty())
            expected = std::make_unique<juce::XmlElement>(*freshDocument);
        else
            find(*expected, path.size() - 1)
                ->replaceChildElement(find(*expected, path.size()),
                                      new juce::XmlElement(*find(*freshDocument, path.size())));

        // A new state is restored here so that the missing parts show its defaults.
        HandBuiltState restored;
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary(*document, block);
        ASSERT_TRUE(restored.setState(block));

        juce::MemoryBlock expectedBytes;
        juce::AudioProcessor::copyXmlToBinary(*expected, expectedBytes);
        EXPECT_EQ(documentTextOf(restored.bytes()), documentTextOf(expectedBytes));
    }
}

TEST_F(StateDocumentTest, EachValueIsTakenOnlyWhenItParsesAndLiesInRange)
{
    const struct
    {
        const char* element; // under the root; "MidiInput/..." below it
        const char* text;
        bool taken;
    } cases[] = {
        {"Sensitivity", "100.0", true},
        {"Sensitivity", "0.0", true},
        {"Sensitivity", "100.5", false},
        {"Sensitivity", "-0.5", false},
        {"Sensitivity", "nan", false},
        {"Sensitivity", "inf", false},
        {"Sensitivity", "-inf", false},
        {"Sensitivity", "", false},
        {"Sensitivity", "abc", false},
        {"Sensitivity", " 50.0", false},
        {"Sensitivity", "50.0 ", false},
        {"Sensitivity", "0x10", false},
        {"Sensitivity", "50,5", false},
        {"Sensitivity", "1e400", false},
        {"Transients", "150.0", true},
        {"Transients", "150.5", false},
        {"Smoothing", "300.0", true},
        {"Smoothing", "301.0", false},
        {"PitchCorrect", "100.0", true},
        {"PitchCorrect", "101.0", false},
        {"DryWet", "0.0", true},
        {"DryWet", "-1.0", false},
        {"Transpose", "-24.0", true},
        {"Transpose", "24.0", true},
        {"Transpose", "24.5", false},
        {"Transpose", "-25.0", false},
        {"RootPitch", "11", true},
        {"RootPitch", "0", true},
        {"RootPitch", "12", false},
        {"RootPitch", "-1", false},
        {"RootPitch", "5.0", false},
        {"RootPitch", "+5", false},
        {"RootPitch", "99999999999", false},
        {"MicrotuningPreset", "-1", true},
        {"MicrotuningPreset", "0", true},
        {"MicrotuningPreset", "-2", false},
        {"SelectedView", "0", true},
        {"SelectedView", "3", true},
        {"SelectedView", "4", false},
        {"MidiQuantizationRange", "1", true},
        {"MidiQuantizationRange", "6", true},
        {"MidiQuantizationRange", "0", false},
        {"MidiQuantizationRange", "7", false},
        {"MidiInputIsActive", "1", true},
        {"MidiInputIsActive", "2", false},
        {"MidiInputIsActive", "true", false},
        {"SetMapPointParametersOnMidiInput", "1", true},
        {"SetMapPointParametersOnMidiInput", "-1", false},
        {"MapPoint3", "11", true},
        {"MapPoint3", "0", true},
        {"MapPoint3", "12", false},
        {"MapPointActivation1", "1", true},
        {"MapPointActivation1", "yes", false},
        {"Microtuning5", "-50.0", true},
        {"Microtuning5", "50.0", true},
        {"Microtuning5", "12.5", true},
        {"Microtuning5", "50.5", false},
        {"Microtuning5", "-1e39", false},
        {"MidiInput/MappingBeforeMidiInput/MapPoint7", "11", true},
        {"MidiInput/MappingBeforeMidiInput/MapPoint7", "12", false},
        {"MidiInput/MappingBeforeMidiInput/MapPoint7", "-1", false},
        {"MidiInput/OutputScaleIndexBeforeMidiInput", "10", true},
        {"MidiInput/OutputScaleIndexBeforeMidiInput", "-1", true},
        {"MidiInput/OutputScaleIndexBeforeMidiInput", "11", false},
        {"MidiInput/OutputScaleIndexBeforeMidiInput", "-2", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.element) + " = \"" + c.text + "\"");
        // Each case restarts from the same changed values, because the previous case may have
        // taken a new one.
        state.changeEverything();
        const auto before = state.bytes();

        // Everything of the document as it stands, with one value replaced.
        auto document = juce::AudioProcessor::getXmlFromBinary(before.getData(), static_cast<int>(before.getSize()));
        auto* element = document.get();
        for (const auto& name : juce::StringArray::fromTokens(c.element, "/", ""))
            element = element->getChildByName(name);
        ASSERT_NE(element, nullptr);
        element->setAttribute("currentValue", c.text);

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary(*document, block);
        ASSERT_TRUE(state.setState(block));
        const auto after = state.bytes();

        // A taken value must be written back in exactly its given text, so every taken text is
        // already in canonical form. This is why "5.0" for RootPitch is refused.
        if (c.taken)
        {
            // The case must move a value, otherwise "taken" could not be told apart from
            // "refused".
            ASSERT_NE(after, before) << "the case must change a value";
            EXPECT_EQ(documentTextOf(after), documentTextOf(block));
        }
        else
        {
            // A refused value leaves the whole document as it was before.
            EXPECT_EQ(documentTextOf(after), documentTextOf(before));
        }
    }
}

TEST_F(StateDocumentTest, RefusesEveryBlockThatIsNotThisEffectsDocument)
{
    const auto valid = state.bytes();
    const auto* validBytes = static_cast<const char*>(valid.getData());
    // The declared text length sits in bytes 4 to 7, little-endian.
    const auto textLength = static_cast<int>(juce::ByteOrder::littleEndianInt(validBytes + 4));

    juce::MemoryBlock random(4096);
    juce::Random(3).fillBitsRandomly(random.getData(), random.getSize());
    // A genuine tag and length are followed by 1024 random bytes.
    juce::MemoryBlock randomWithTag(valid.getData(), 8);
    randomWithTag.append(random.getData(), 1024);

    juce::MemoryBlock wrongTag(valid);
    // Flipping the low bit of the first tag byte changes the tag.
    static_cast<char*>(wrongTag.getData())[0] ^= 1;

    const std::string fresh = StateDocumentTexts::freshDocument();
    // This replaces the first occurrence of from in the fresh text and wraps the result.
    auto replaced = [&fresh](const std::string& from, const std::string& to)
    {
        auto text = fresh;
        text.replace(text.find(from), from.size(), to);
        return StateDocumentTexts::wrap(text);
    };

    // 100000 unclosed nested elements probe the depth limit.
    std::string deep = R"(<?xml version="1.0" encoding="UTF-8"?> <melvoraPlugin version="1.3.0+2007167">)";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";

    // Each block must be refused: empty or bare headers, random data, a wrong tag or root name,
    // unwrapped text, a zero length, an entity that refers to itself, a cut reference, deep
    // nesting, processing instructions and a 20 MB tail.
    const struct
    {
        const char* name;
        juce::MemoryBlock block;
    } cases[] = {
        {"empty", {}},
        {"only the wrapper's header", juce::MemoryBlock(validBytes, 8)},
        {"random bytes", random},
        {"random bytes behind the wrapper's header", randomWithTag},
        {"another tag", wrongTag},
        {"unwrapped text", juce::MemoryBlock(fresh.data(), fresh.size())},
        {"another effect's document", replaced("melvoraPlugin version", "otherPlugin version")},
        {"a root of another case", replaced("melvoraPlugin version", "MelvoraPlugin version")},
        {"a declared length of zero",
         [&]
         {
             juce::MemoryBlock b(valid);
             // Zeroing bytes 4 to 7 declares an empty text while the document still follows.
             std::memset(static_cast<char*>(b.getData()) + 4, 0, 4);
             return b;
         }()},
        {"a document type", replaced("<melvoraPlugin", "<!DOCTYPE x [<!ENTITY a \"&a;\">]><melvoraPlugin")},
        {"a hexadecimal reference cut short", StateDocumentTexts::wrap(fresh.substr(0, fresh.size() - 30) + "&#x4")},
        {"100000 nested elements", StateDocumentTexts::wrap(deep)},
        // The parser steps back over a processing instruction it has skipped, and skips it again.
        {"a processing instruction in the root", StateDocumentTexts::wrap("<melvoraPlugin><?p?>x</melvoraPlugin>")},
        {"a processing instruction in a tag", replaced("<Sensitivity", "<a/<?pi x?>><Sensitivity")},
        {"20 MB", replaced("</melvoraPlugin>", "</melvoraPlugin>" + std::string(20 << 20, ' '))},
    };

    // A form that makes the parser hang must fail the test, not stall it.
    melvora::test::HangWatchdog watchdog;

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets 60 seconds before the watchdog fails it, and disarming afterwards keeps
        // the watchdog off the next case.
        watchdog.arm(c.name, std::chrono::seconds(60));
        EXPECT_EQ(parseStateDocument(c.block.getData(), static_cast<int>(c.block.getSize())), nullptr);
        watchdog.disarm();
    }

    // A null pointer with a positive size is refused, not read.
    EXPECT_EQ(parseStateDocument(nullptr, 100), nullptr);

    // Cut anywhere before the end of its text (only the closing zero may go).
    for (int size = 0; size < 8 + textLength; ++size)
        ASSERT_EQ(parseStateDocument(validBytes, size), nullptr) << size;

    // Exactly header plus text is accepted, so the closing zero is optional.
    EXPECT_NE(parseStateDocument(validBytes, 8 + textLength), nullptr);

    // A later version may add elements, any number of them and nested deeper, up to the screen's
    // depth: the root, "MidiInput", "MappingBeforeMidiInput" and their elements leave 61 levels.
    auto withElementsAdded = [&fresh](const std::string& added)
    {
        auto text = fresh;
        // Added elements go just before the root's closing tag, as children of the root.
        text.insert(text.find("</melvoraPlugin>"), added);
        return StateDocumentTexts::wrap(text);
    };
    // Builds depth nested Future elements, all opened and then all closed.
    auto nested = [](int depth)
    {
        std::string opened, closed;
        for (int i = 0; i < depth; ++i)
        {
            opened += "<Future>";
            closed += "</Future>";
        }
        return opened + closed;
    };
    std::string manySiblings;
    for (int i = 0; i < 5000; ++i)
        manySiblings += "<Future/>";

    // One level below maxDocumentDepth is accepted and maxDocumentDepth itself is refused; 5000
    // flat siblings are accepted.
    for (const auto& [added, accepted] : {std::pair{manySiblings, true}, std::pair{nested(maxDocumentDepth - 1), true},
                                          std::pair{nested(maxDocumentDepth), false}})
    {
        const auto block = withElementsAdded(added);
        EXPECT_EQ(parseStateDocument(block.getData(), static_cast<int>(block.getSize())) != nullptr, accepted)
            << added.size() << " bytes added";
    }
}

TEST_F(StateDocumentTest, FuzzedBlocksNeverCrashNorLeaveAValueOutOfRange)
{
    // A few seconds under AddressSanitizer, where parsing a document costs some 90 us.
    constexpr int cases = 100000;
    HandBuiltState changed;
    changed.changeEverything();
    // A fixed seed makes any failing case reproducible by its number.
    BlockFuzzer fuzzer({state.bytes(), changed.bytes()}, 20260101);
    int accepted = 0;

    for (int n = 0; n < cases; ++n)
    {
        const auto block = fuzzer.next();

        // Refused blocks need only not crash; accepted ones must leave every value in range.
        if (state.setState(block))
        {
            ++accepted;
            // ASSERT stops at the first bad case and prints its number and text.
            ASSERT_EQ(firstValueOutOfRange(state.model, state.mappingManager.getMapping(), state.mapper), "")
                << "case " << n << ": " << documentTextOf(block);
        }
    }

    // Both kinds must be well represented for the test to mean anything.
    EXPECT_GT(accepted, cases / 10);
    // Acceptance must lie strictly between 10% and 90% of the cases.
    EXPECT_LT(accepted, cases * 9 / 10);
}

} // namespace
