// Damaged projects reopened as a host reopens them: chunks made from the effect's own state (byte,
// text and document mutations, splices of two states, damaged private sections), wrapped as JUCE's
// VST3 hosting keeps a component's state, and set on the built module. A crash fails under the
// sanitizers and a hang through the watchdog. After every chunk each parameter is finite and in range;
// a chunk that is refused by construction changes no parameter of the effect and not its document.
//
// MELVORA_STATE_FUZZ_CHUNKS (chunks per set) and MELVORA_STATE_FUZZ_SEED run it longer by hand.

#include "tests/built-plugin/HostedMelvora.h"
#include "tests/built-plugin/StateChunkMaker.h"
#include "tests/built-plugin/StateChunks.h"
#include "tests/support/HangWatchdog.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace melvora::test
{
namespace
{
// Generous for a sanitized build on a loaded machine: a chunk takes about a millisecond.
constexpr std::chrono::seconds chunkTimeout{60};
constexpr std::chrono::seconds largeChunkTimeout{300};

juce::int64 setting(const char* name, juce::int64 fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::atoll(value) : fallback;
}

// The values that the changed document carries, and what the host shows for them (the host ranges:
// 0-100 %, 0-150 %, 0-300 ms, 0-100 %, 0-100 %, 0-11, -24-24 st).
const struct
{
    const char* name;
    const char* text;
    float normalised;
} changedValues[] = {
    {"Sensitivity", "20.0", 0.2f},        {"Transients", "30.0", 0.2f}, {"Smoothing", "250.0", 250.0f / 300.0f},
    {"PitchCorrect", "70.0", 0.7f},       {"DryWet", "40.0", 0.4f},     {"RootPitch", "5", 5.0f / 11.0f},
    {"Transpose", "-7.0", 17.0f / 48.0f},
};

std::string changedDocument(const std::string& fresh)
{
    const auto document = juce::parseXML(fresh);
    for (const auto& v : changedValues)
        document->getChildByName(v.name)->setAttribute("currentValue", v.text);
    return document->toString(juce::XmlElement::TextFormat().singleLine()).toStdString();
}

class HostedStateFuzz : public HostedMelvora
{
protected:
    void SetUp() override
    {
        HostedMelvora::SetUp();
        if (HasFatalFailure())
            return;
        const auto parts = chunks::readHostBlock(stateOf(*plugin));
        ASSERT_TRUE(parts.has_value());
        controllerState = parts->controllerState;
        const auto text = chunks::documentText(parts->component);
        ASSERT_TRUE(text.has_value());
        fresh = *text;
        changed = changedDocument(fresh);
        bypass = plugin->getBypassParameter();
        ASSERT_NE(bypass, nullptr);
        baseline = parameterValues();
        prepareWithLatency(44100.0, blockSize);
    }

    void set(const juce::MemoryBlock& component)
    {
        const auto block = chunks::hostBlock(component, controllerState);
        plugin->setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    }

    std::vector<float> parameterValues() const
    {
        std::vector<float> values;
        for (auto* parameter : plugin->getParameters())
            values.push_back(parameter->getValue());
        return values;
    }

    std::string firstValueOutOfRange() const
    {
        for (auto* parameter : plugin->getParameters())
            if (const auto v = parameter->getValue(); !(std::isfinite(v) && v >= 0.0f && v <= 1.0f))
                return parameter->getName(64).toStdString() + " = " + std::to_string(v);
        return {};
    }

    // Every parameter but Bypass, which the wrapper applies before the effect reads its document.
    std::string firstChangedParameter(const std::vector<float>& before) const
    {
        const auto& parameters = plugin->getParameters();
        for (int i = 0; i < parameters.size(); ++i)
            if (parameters[i] != bypass && parameters[i]->getValue() != before[static_cast<size_t>(i)])
                return parameters[i]->getName(64).toStdString();
        return {};
    }

    std::optional<std::string> currentDocument() const
    {
        const auto parts = chunks::readHostBlock(stateOf(*plugin));
        return parts ? chunks::documentText(parts->component) : std::nullopt;
    }

    bool showsChangedValues() const
    {
        for (const auto& v : changedValues)
            if (std::abs(host::findParameter(*plugin, v.name)->getValue() - v.normalised) > 1e-5f)
                return false;
        return true;
    }

    // The fresh state again, with Bypass off, until the host shows all of it.
    void restoreFresh()
    {
        set(chunks::componentChunk(fresh, false));
        ASSERT_TRUE(dispatchUntil(
            [&] {
                return currentDocument() == fresh && firstChangedParameter(baseline).empty() &&
                       bypass->getValue() == 0.0f;
            }))
            << "the fresh state did not come back: " << firstChangedParameter(baseline);
    }

    void processNoise()
    {
        juce::AudioBuffer<float> block(2, blockSize);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < blockSize; ++n)
                block.setSample(c, n, noise.nextFloat() * 0.2f - 0.1f);
        juce::MidiBuffer midi;
        plugin->processBlock(block, midi);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < blockSize; ++n)
                ASSERT_TRUE(std::isfinite(block.getSample(c, n)));
    }

    static constexpr int blockSize = 512;
    juce::String controllerState;
    std::string fresh, changed;
    juce::AudioProcessorParameter* bypass = nullptr;
    std::vector<float> baseline;
    juce::Random noise{7};
    HangWatchdog watchdog;
};

enum class Expect
{
    refused, // the effect's parameters and document stay as they were
    loaded,  // the host shows the changed document's values
};

TEST_F(HostedStateFuzz, TheReportedInputsAreRefusedOrLoadedSafely)
{
    const auto section = chunks::privateSection(true);
    const auto sectionLength = static_cast<juce::int64>(section.getSize());

    // Private sections announcing 2^31-1 children (after no property), or 2^31-1 properties.
    const auto hugeCount = [this](int properties, int children)
    {
        juce::MemoryOutputStream out;
        out.write(chunks::privateIdentifier.c_str(), chunks::privateIdentifier.size() + 1);
        out.writeCompressedInt(properties);
        out.writeCompressedInt(children);
        const auto block = out.getMemoryBlock();
        return chunks::componentChunk(chunks::documentBlock(changed), block, static_cast<juce::int64>(block.getSize()));
    };

    juce::MemoryBlock lengthBeyondTheChunk;
    const juce::int64 one = 1;
    lengthBeyondTheChunk.append(&one, 8);
    lengthBeyondTheChunk.append(chunks::privateIdentifier.data(), chunks::privateIdentifier.size());

    // Sections that read as trees but are not what the wrapper writes: Bypass stays as it was.
    const auto unlikeJuces = [this](const char* type, const juce::var& bypassValue)
    {
        juce::ValueTree tree(type);
        tree.setProperty("Bypass", bypassValue, nullptr);
        juce::MemoryOutputStream out;
        tree.writeToStream(out);
        return chunks::componentChunk(chunks::documentBlock(changed), out.getMemoryBlock(),
                                      static_cast<juce::int64>(out.getDataSize()));
    };

    const auto document = [](const std::string& text) { return chunks::documentBlock(text); };
    auto in = [](std::string text, const std::string& after, const std::string& what)
    {
        text.insert(text.find(after) + after.size(), what);
        return text;
    };

    const struct
    {
        const char* name;
        juce::MemoryBlock component;
        Expect expect;
        bool bypassAfter;
    } cases[] = {
        {"the chunk JUCE writes", chunks::componentChunk(changed, true), Expect::loaded, true},
        // 1: the section's length, read from the chunk's end, reaches before the chunk.
        {"23 bytes: a section of 1 byte and the identifier", lengthBeyondTheChunk, Expect::refused, false},
        {"a section longer than the chunk behind an intact document",
         chunks::componentChunk(document(changed), section, 1 << 30), Expect::loaded, false},
        // 2: the parser skips the instruction, steps back over it and skips it again.
        {"a processing instruction in the root", chunks::componentChunk("<melvoraPlugin><?p?>x</melvoraPlugin>", false),
         Expect::refused, false},
        {"a processing instruction in a tag", chunks::componentChunk(in(changed, "<MidiInput>", "<a/<?pi x?>>"), false),
         Expect::refused, false},
        // 3: readFromStream reserves room for 2^31-1 children, or reads 2^31-1 properties.
        {"a section with 2^31-1 children", hugeCount(0, 0x7fffffff), Expect::loaded, false},
        {"a section with 2^31-1 properties", hugeCount(0x7fffffff, 0), Expect::loaded, false},
        // 4: the wrapper applies its section before the effect reads its document, and cannot learn
        // that the effect refused it: Bypass follows the section.
        {"a document the effect refuses, Bypass on in the section",
         chunks::componentChunk(document(in(changed, "<MidiInput>", "<?p?>")), section, sectionLength), Expect::refused,
         true},
        {"20 MB", chunks::componentChunk(changed + std::string(20 << 20, ' '), false), Expect::refused, false},
        {"a section of another type, Bypass on", unlikeJuces("Other", true), Expect::loaded, false},
        {"a section whose Bypass is the int 1", unlikeJuces(chunks::privateIdentifier.c_str(), 1), Expect::loaded,
         false},
        {"a section whose Bypass is the text \"1\"", unlikeJuces(chunks::privateIdentifier.c_str(), "1"),
         Expect::loaded, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        restoreFresh();
        if (HasFatalFailure())
            return;
        watchdog.arm(c.name, largeChunkTimeout);
        set(c.component);
        watchdog.disarm();

        EXPECT_EQ(firstValueOutOfRange(), "");
        EXPECT_EQ(bypass->getValue(), c.bypassAfter ? 1.0f : 0.0f);
        if (c.expect == Expect::refused)
        {
            EXPECT_EQ(firstChangedParameter(baseline), "");
            EXPECT_EQ(currentDocument(), fresh);
        }
        else
        {
            EXPECT_TRUE(dispatchUntil([&] { return showsChangedValues(); }));
        }
        processNoise();
    }
}

TEST_F(HostedStateFuzz, MutatedChunksNeverCrashHangOrLeaveAValueOutOfRange)
{
    const auto chunksPerSet = setting("MELVORA_STATE_FUZZ_CHUNKS", 600);
    const auto seed = setting("MELVORA_STATE_FUZZ_SEED", 20261213);
    const auto freshChunk = chunks::componentChunk(fresh, false);
    const auto changedChunk = chunks::componentChunk(changed, true);
    const char* const sets[] = {"bytes", "text", "document"};
    ChunkMaker maker(seed);
    juce::int64 total = 0;
    const auto start = std::chrono::steady_clock::now();

    for (int s = 0; s < 3; ++s)
    {
        int refusedByConstruction = 0;
        for (juce::int64 n = 0; n < chunksPerSet; ++n)
        {
            // A quarter of the chunks carry a document that the effect must refuse, set over the
            // fresh state so that any change would show.
            const bool poisoned = maker.below(4) == 0;
            if (poisoned)
            {
                restoreFresh();
                if (HasFatalFailure())
                    return;
            }

            juce::MemoryBlock component;
            if (poisoned)
            {
                // The document changed, then poisoned; behind it JUCE's section damaged byte by byte,
                // or a made-up one.
                const auto text = s == 0 ? changed : s == 1 ? maker.mutateText(changed) : maker.mutateDocument(changed);
                const bool large = maker.below(50) == 0;
                const auto poison = static_cast<Poison>(maker.below(static_cast<int>(Poison::count) - (large ? 0 : 1)));
                component = maker.effectPart(text, poison);
                const auto juceSection = chunks::privateSection(true);
                const auto [section, declared] = maker.privateSection();
                const auto behind = s == 0 ? maker.mutateBytes(chunks::trailer(
                                                 juceSection, static_cast<juce::int64>(juceSection.getSize())))
                                           : chunks::trailer(section, declared);
                component.append(behind.getData(), behind.getSize());
            }
            else if (s == 0)
            {
                // Byte mutations of one state or of a splice of both.
                auto base = maker.below(2) == 0 ? freshChunk : changedChunk;
                if (maker.below(4) == 0)
                {
                    const auto& other = base == freshChunk ? changedChunk : freshChunk;
                    const auto cut = static_cast<size_t>(maker.below(static_cast<int>(other.getSize())));
                    base.setSize(static_cast<size_t>(maker.below(static_cast<int>(base.getSize()))));
                    base.append(static_cast<const char*>(other.getData()) + cut, other.getSize() - cut);
                }
                component = maker.mutateBytes(base);
            }
            else
            {
                const auto& source = maker.below(2) == 0 ? fresh : changed;
                const auto text = s == 1 ? maker.mutateText(source) : maker.mutateDocument(source);
                const auto [section, declared] = maker.privateSection();
                component = chunks::componentChunk(chunks::documentBlock(text), section, declared);
            }

            const auto before = parameterValues();
            watchdog.arm(std::string(sets[s]) + " chunk " + std::to_string(n) + ", seed " + std::to_string(seed),
                         chunkTimeout);
            set(component);
            watchdog.disarm();
            ++total;

            ASSERT_EQ(firstValueOutOfRange(), "") << sets[s] << " chunk " << n << ", seed " << seed;
            if (poisoned)
            {
                ++refusedByConstruction;
                ASSERT_EQ(firstChangedParameter(before), "") << sets[s] << " chunk " << n << ", seed " << seed;
                ASSERT_EQ(currentDocument(), fresh) << sets[s] << " chunk " << n << ", seed " << seed;
            }
            if (n % 16 == 0)
            {
                processNoise();
                if (HasFatalFailure())
                    return;
            }
        }
        EXPECT_GT(refusedByConstruction, 0) << sets[s];
    }

    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%lld chunks in %.1f s: %.0f chunks/s (seed %lld)\n", static_cast<long long>(total), seconds,
                static_cast<double>(total) / seconds, static_cast<long long>(seed));
}
} // namespace
} // namespace melvora::test
