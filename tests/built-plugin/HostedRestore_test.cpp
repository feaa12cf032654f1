// What a host sets is what the effect saves, and a restore brings every parameter, the map and the
// whole state back, however saving, restoring, audio, the editor and the host's threads interleave.
// Values are set from a thread of the host's own, as validators do: JUCE's hosting hands them to the
// plug-in only when it next flushes (on saving, on restoring, or on its timer), and the plug-in's
// bindings learn of them later still, on its message thread.
//
// MELVORA_RESTORE_ORDER_STEPS and MELVORA_RESTORE_ORDER_SEED run the random order longer by hand; it
// needs an X display for the editor (CTest runs this executable under a private Xvfb).

#include "tests/built-plugin/HostedMelvora.h"
#include "tools/host/MessageLoop.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace melvora::test
{
namespace
{
const auto effectParameters = expectedParameters();
const int effectParameterCount = static_cast<int>(effectParameters.size());
constexpr int firstMapPoint = 7;
constexpr int rootPitchIndex = 5;
constexpr float highestTarget = 11.0f;

juce::int64 orderSetting(const char* name, juce::int64 fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::atoll(value) : fallback;
}

bool isWholeStep(int index)
{
    return index == rootPitchIndex || (index >= firstMapPoint && index < effectParameterCount);
}

class HostedRestore : public HostedMelvora
{
protected:
    void SetUp() override
    {
        HostedMelvora::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        const auto& all = plugin->getParameters();
        ASSERT_GE(all.size(), effectParameterCount);
        for (int i = 0; i < effectParameterCount; ++i)
            automated.push_back(all[i]);
        ASSERT_NE(plugin->getBypassParameter(), nullptr);
        automated.push_back(plugin->getBypassParameter());
        prepareWithLatency(44100.0, 512);
    }

    void TearDown() override
    {
        editor.reset();
        HostedMelvora::TearDown();
    }

    // As a validator does: from a thread of its own, while the message thread waits.
    void setOnHostThread(int index, float value)
    {
        std::thread host([&] { automated[static_cast<size_t>(index)]->setValue(value); });
        host.join();
    }

    // As a generic parameter list does: the host's message thread hands it on at once.
    void setOnMessageThread(int index, float value) { automated[static_cast<size_t>(index)]->setValue(value); }

    std::vector<float> hostValues() const
    {
        std::vector<float> values;
        for (auto* parameter : automated)
            values.push_back(parameter->getValue());
        return values;
    }

    void restore(const juce::MemoryBlock& state)
    {
        plugin->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    }

    void processBlock()
    {
        juce::AudioBuffer<float> silence(2, 512);
        silence.clear();
        process(silence, 512);
    }

    void openEditor()
    {
        editor.reset(plugin->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        // On the desktop and visible, the host attaches the plug-in's view to its window.
        editor->addToDesktop(0);
        editor->setVisible(true);
    }

    std::vector<juce::AudioProcessorParameter*> automated;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// A value a host may send, far from `current`; the whole-step ones on a step.
float farFrom(int index, float current)
{
    if (index >= effectParameterCount) // bypass
        return current < 0.5f ? 1.0f : 0.0f;
    if (isWholeStep(index))
        return static_cast<float>((std::lround(current * highestTarget) + 6) % 12) / highestTarget;
    return current < 0.5f ? 0.9f : 0.1f;
}

// Parameters whose value in the document differs from what the host shows, with both values. The
// document keeps the named values in their host ranges (RootPitch as a whole number) and the map's
// targets as whole numbers.
std::string disagreements(const juce::XmlElement& document, const std::vector<float>& shown)
{
    std::string found;
    for (int i = 0; i < effectParameterCount; ++i)
    {
        const auto& parameter = effectParameters[static_cast<size_t>(i)];
        const auto saved = savedValue(document, parameter.name);
        const auto plain = parameter.low + shown[static_cast<size_t>(i)] * (parameter.high - parameter.low);
        const auto agrees = isWholeStep(i)
                                ? saved == juce::String(std::lround(plain))
                                : std::abs(saved.getDoubleValue() - plain) <= 1.0e-6 * (parameter.high - parameter.low);
        if (!agrees || saved.isEmpty())
            found += (parameter.name + " saved " + saved + ", host shows " +
                      juce::String(shown[static_cast<size_t>(i)]) + "; ")
                         .toStdString();
    }
    return found;
}

// Parameters whose value differs from `expected`.
std::string differences(const std::vector<float>& actual, const std::vector<float>& expected,
                        const std::vector<juce::AudioProcessorParameter*>& parameters)
{
    std::string found;
    for (size_t i = 0; i < actual.size(); ++i)
        if (std::abs(actual[i] - expected[i]) > 1.0e-5f)
            found += (parameters[i]->getName(64) + " " + juce::String(actual[i]) + " instead of " +
                      juce::String(expected[i]) + "; ")
                         .toStdString();
    return found;
}

TEST_F(HostedRestore, EachParameterSetWithoutAudioIsSavedAndARestoreBringsBackTheEarlierState)
{
    // The earlier state away from the defaults, so that each restore moves a value back somewhere
    // (all but the bypass, so that the blocks run the effect).
    for (int index = 0; index < static_cast<int>(automated.size()) - 1; ++index)
        setOnHostThread(index, farFrom(index, automated[static_cast<size_t>(index)]->getValue()));
    processBlock();

    for (int index = 0; index < static_cast<int>(automated.size()); ++index)
    {
        const auto name = automated[static_cast<size_t>(index)]->getName(64);
        SCOPED_TRACE(name.toStdString());
        const auto earlier = stateOf(*plugin);
        const auto earlierValues = hostValues();

        const auto value = farFrom(index, earlierValues[static_cast<size_t>(index)]);
        setOnHostThread(index, value);
        auto expected = earlierValues;
        expected[static_cast<size_t>(index)] = value;

        const auto saved = stateOf(*plugin);
        EXPECT_NE(saved, earlier) << "the change is not in the saved state";
        const auto document = documentIn(saved);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(disagreements(*document, expected), "");

        restore(earlier);
        EXPECT_EQ(differences(hostValues(), earlierValues, automated), "") << "right after the restore";
        EXPECT_EQ(stateOf(*plugin), earlier) << "right after the restore";

        processBlock();
        EXPECT_EQ(differences(hostValues(), earlierValues, automated), "") << "after a block";
        EXPECT_EQ(stateOf(*plugin), earlier) << "after a block";
    }
}

TEST_F(HostedRestore, SavesAndRestoresHoldInAnyOrderOfSettingProcessingAndTheEditor)
{
    ASSERT_TRUE(hasDisplay()) << "the editor needs an X display";

    const auto steps = orderSetting("MELVORA_RESTORE_ORDER_STEPS", 120);
    const auto seed = static_cast<unsigned>(orderSetting("MELVORA_RESTORE_ORDER_SEED", 44));
    std::mt19937 random(seed);
    const auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };

    struct Saved
    {
        juce::MemoryBlock state;
        std::vector<float> values;
    };
    std::vector<Saved> saves{{stateOf(*plugin), hostValues()}};
    auto expected = saves.front().values;
    // The save restored last, while nothing has been set since: the plug-in's state must stay it.
    std::optional<size_t> untouched = 0;
    std::string history;

    for (juce::int64 step = 0; step < steps; ++step)
    {
        const auto operation = pick(11);
        if (operation < 3)
        {
            const auto index = pick(static_cast<int>(automated.size()));
            auto value = std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
            if (index >= effectParameterCount)
                value = std::round(value);
            else if (isWholeStep(index))
                value = static_cast<float>(pick(12)) / highestTarget;
            if (pick(2) == 0)
                setOnHostThread(index, value);
            else
                setOnMessageThread(index, value);
            expected[static_cast<size_t>(index)] = value;
            untouched.reset();
            history += "set " + automated[static_cast<size_t>(index)]->getName(64).toStdString() + ", ";
        }
        else if (operation < 5)
        {
            saves.push_back({stateOf(*plugin), expected});
            const auto document = documentIn(saves.back().state);
            ASSERT_NE(document, nullptr);
            EXPECT_EQ(disagreements(*document, expected), "") << history;
            history += "save, ";
        }
        else if (operation < 7)
        {
            const auto chosen = static_cast<size_t>(pick(static_cast<int>(saves.size())));
            restore(saves[chosen].state);
            expected = saves[chosen].values;
            untouched = chosen;
            history += "restore, ";
        }
        else if (operation < 9)
        {
            processBlock();
            history += "block, ";
        }
        else if (operation < 10)
        {
            // With the editor open, the plug-in's messages run only in the host's loop.
            host::runMessageLoop(20);
            history += "host loop, ";
        }
        else if (editor == nullptr)
        {
            openEditor();
            history += "open editor, ";
        }
        else
        {
            editor.reset();
            history += "close editor, ";
        }

        ASSERT_EQ(differences(hostValues(), expected, automated), "") << "step " << step << ": " << history;
        if (untouched)
        {
            ASSERT_EQ(stateOf(*plugin), saves[*untouched].state) << "step " << step << ": " << history;
        }
    }
}
} // namespace
} // namespace melvora::test
