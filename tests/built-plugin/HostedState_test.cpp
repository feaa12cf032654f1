// A project saved and reopened by a host: the state travels through the VST3 wrapper's own state
// calls, into a new instance of the module.

#include "tests/built-plugin/HostedMelvora.h"
#include "tools/host/MessageLoop.h"
#include "tools/render/EditorScreenshot.h"

#include <cmath>
#include <memory>
#include <vector>

namespace melvora::test
{
namespace
{
// Every plain value a user can automate, away from its default.
const std::vector<std::pair<juce::String, float>> changedParameters{
    {"Sensitivity", 0.25f},
    {"Transients", 0.6f},
    {"Smoothing", 0.1f},
    {"PitchCorrect", 0.9f},
    {"DryWet", 0.4f},
    {"RootPitch", 5.0f / 11.0f},
    {"Transpose", 0.75f},
    {"MapPoint3", 9.0f / 11.0f},
    {"MapPoint10", 1.0f / 11.0f},
};

// Whether the plug-in's document holds a value other than `earlier`'s for every name.
bool changedFrom(juce::AudioPluginInstance& instance, const juce::XmlElement& earlier,
                 const std::vector<juce::String>& names)
{
    const auto now = documentOf(instance);
    if (now == nullptr)
        return false;
    for (const auto& name : names)
        if (savedValue(*now, name) == savedValue(earlier, name))
            return false;
    return true;
}

std::vector<juce::String> changedNames()
{
    std::vector<juce::String> names;
    for (const auto& change : changedParameters)
        names.push_back(change.first);
    return names;
}

using HostedMelvoraState = HostedMelvora;

TEST_F(HostedMelvoraState, AReopenedProjectHasEveryParameterAndTheSameState)
{
    const auto defaults = documentOf(*plugin);
    ASSERT_NE(defaults, nullptr);
    for (const auto& [name, value] : changedParameters)
        setParameter(name, value);
    // The map takes automated map points when a block runs.
    prepareWithLatency(44100.0, 512);
    juce::AudioBuffer<float> silence(2, 2048);
    silence.clear();
    process(silence, 512);
    ASSERT_TRUE(dispatchUntil([&] { return changedFrom(*plugin, *defaults, changedNames()); }))
        << "not every change reached the state";
    const auto saved = stateOf(*plugin);

    juce::String error;
    auto reopened = host::createVst3Instance(melvoraDescription(), 44100.0, 512, error);
    ASSERT_NE(reopened, nullptr) << error;
    ASSERT_NE(stateOf(*reopened), saved) << "the changes must show in the state";

    reopened->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    const auto sameParameters = [&]
    {
        for (const auto& [name, value] : changedParameters)
        {
            auto* parameter = host::findParameter(*reopened, name);
            if (parameter == nullptr ||
                std::abs(parameter->getValue() - host::findParameter(*plugin, name)->getValue()) > 1e-6f)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(dispatchUntil([&] { return sameParameters() && stateOf(*reopened) == saved; }));

    for (const auto& [name, value] : changedParameters)
    {
        auto* parameter = host::findParameter(*reopened, name);
        ASSERT_NE(parameter, nullptr) << name;
        EXPECT_NEAR(parameter->getValue(), host::findParameter(*plugin, name)->getValue(), 1e-6f) << name;
    }

    EXPECT_EQ(stateOf(*reopened), saved);
}

// melvora-render --view: the view goes into the state the editor opens in; nothing else changes.
TEST_F(HostedMelvoraState, AScreenshotsViewGoesIntoTheStateAndLeavesTheRest)
{
    setParameter("PitchCorrect", 0.9f);
    ASSERT_TRUE(dispatchUntil([&] { return savedValue(*documentOf(*plugin), "PitchCorrect") == "90.0"; }));
    const auto before = documentOf(*plugin);

    for (const int view : {0, 3, 1})
    {
        juce::String error;
        ASSERT_TRUE(render::selectView(*plugin, view, error)) << error;
        EXPECT_TRUE(
            dispatchUntil([&] { return savedValue(*documentOf(*plugin), "SelectedView") == juce::String(view); }))
            << view;

        const auto after = documentOf(*plugin);
        after->getChildByName("SelectedView")->setAttribute("currentValue", savedValue(*before, "SelectedView"));
        EXPECT_TRUE(after->isEquivalentTo(before.get(), false)) << view;
    }
}

// melvora-render --param ... --view: the values given reach the state the editor opens in, whatever
// the view, and the view with them (reading the state for the view must not bring the old values back).
TEST_F(HostedMelvoraState, TheParametersGivenWithAScreenshotsViewComeThroughItsState)
{
    const std::vector<std::pair<juce::String, juce::String>> given{
        {"PitchCorrect", "80"}, {"Transpose", "5"}, {"MapPoint2", "7"}, {"MapPoint3", "9"}};
    for (const int view : {render::firstView, 1, 2, render::lastView})
    {
        SCOPED_TRACE(view);
        juce::String error;
        auto instance = host::createVst3Instance(melvoraDescription(), 44100.0, 512, error);
        ASSERT_NE(instance, nullptr) << error;
        ASSERT_TRUE(render::setParametersAndView(*instance, given, view, 44100.0, 512, 20000, error)) << error;

        const auto document = documentOf(*instance);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(savedValue(*document, "SelectedView"), juce::String(view));
        for (const auto& [name, value] : given)
        {
            EXPECT_DOUBLE_EQ(savedValue(*document, name).getDoubleValue(), value.getDoubleValue()) << name;
            auto* parameter = host::findParameter(*instance, name);
            ASSERT_NE(parameter, nullptr) << name;
            EXPECT_DOUBLE_EQ(parameter->getCurrentValueAsText().getDoubleValue(), value.getDoubleValue()) << name;
        }
    }
}

TEST_F(HostedMelvoraState, ABlockFromElsewhereChangesNothing)
{
    const auto defaults = documentOf(*plugin);
    ASSERT_NE(defaults, nullptr);
    setParameter("DryWet", 0.3f);
    ASSERT_TRUE(dispatchUntil([&] { return changedFrom(*plugin, *defaults, {"DryWet"}); }));
    const auto before = documentOf(*plugin);
    ASSERT_NE(before, nullptr);

    juce::MemoryBlock random(2000);
    juce::Random(3).fillBitsRandomly(random.getData(), random.getSize());
    plugin->setStateInformation(random.getData(), static_cast<int>(random.getSize()));

    // A later change travels behind anything the block could have set going on the plug-in's
    // message thread: once it shows, that has shown too.
    setParameter("Transients", 0.7f);
    ASSERT_TRUE(dispatchUntil([&] { return changedFrom(*plugin, *before, {"Transients"}); }));
    const auto after = documentOf(*plugin);
    ASSERT_NE(after, nullptr);
    auto* const transients = after->getChildByName("Transients");
    ASSERT_NE(transients, nullptr);
    transients->setAttribute("currentValue", savedValue(*before, "Transients"));

    EXPECT_TRUE(after->isEquivalentTo(before.get(), false)) << before->toString().toStdString() << "\nbecame\n"
                                                            << after->toString().toStdString();
}
} // namespace
} // namespace melvora::test
