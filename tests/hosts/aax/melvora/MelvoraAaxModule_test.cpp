// The built Melvora.aaxplugin driven by the test host: parameters from the host and from the
// effect with the plug-in's first-changes rule, both chunks saved and restored, the VST3 module's
// state carried over and back, the same audio as the VST3 module, and the editor in a host view.

#include "hosts/aax/acf/HostIdentifiers.h"
#include "hosts/aax/effect/AAX_CEffectParameters.h"
#include "hosts/aax/results/AAX_Results.h"
#include "hosts/aax/effect/AAX_IACFEffectGUI.h"
#include "hosts/aax/melvora/MelvoraAaxDescription.h"
#include "tests/built-plugin/HostedMelvora.h"
#include "tests/built-plugin/StateChunks.h"
#include "tests/framework/ui/DesktopFixture.h"
#include "tests/hosts/aax/melvora/AaxMelvoraChecks.h"
#include "tests/hosts/aax/melvora/AaxMelvoraInstance.h"

#include <gtest/gtest.h>

namespace melvora::test
{
namespace
{
using namespace aax_test_host;

// JUCE in the module, started with the first effect object, connects to the display, and shut down
// with the last, closes that connection. On a server with no other client (Xvfb, no window manager) that
// close makes the server reset, and a connection tried while it resets is refused (on a loaded
// machine, now and then, the editor test's after two other tests). A connection of the test's own,
// open from the start of the process, keeps the server from ever losing its last client.
class HeldDisplay final : public testing::Environment
{
public:
    void SetUp() override { tavrin::test::prepareDisplay(); }
};

[[maybe_unused]] const auto* const heldDisplay = testing::AddGlobalTestEnvironment(new HeldDisplay);

constexpr std::uint32_t controlsChunk = AAX_CEffectParameters::controlsChunkId;
constexpr std::uint32_t stateChunk = melvora_aax_description::stateChunkId;

double current(const AaxMelvoraInstance& instance, const char* id)
{
    double value = -1.0;
    EXPECT_EQ(instance.effect().CurrentNormalizedValue(id, &value), 0) << id;
    return value;
}

// The document as JUCE writes it out again, so that two documents compare by content.
std::string normalised(const std::string& text)
{
    const auto xml = juce::parseXML(text);
    return xml != nullptr ? xml->toString().toStdString() : std::string();
}

juce::String valueIn(const std::string& document, const char* element)
{
    const auto xml = juce::parseXML(document);
    const auto* child = xml != nullptr ? xml->getChildByName(element) : nullptr;
    return child != nullptr ? child->getStringAttribute("currentValue") : juce::String();
}

class MelvoraAax : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(aaxModule().Loaded()) << aaxModule().Error(); }
    void TearDown() override
    {
        EXPECT_EQ(aaxModule().canUnloadNow(nullptr), 0) << "an effect object outlived its test";
    }
};

// Under the AAX wrapper the named host parameters drop the next nine host values and take the
// tenth; each map point ignores its first ten. A value the plug-in drops is not kept by the host.
TEST_F(MelvoraAax, HostChangesFollowThePluginsFirstChangesRule)
{
    AaxMelvoraInstance instance;
    const struct
    {
        const char* id;
        int ignored;
    } cases[] = {{"Sensitivity", 9}, {"MapPoint0", 10}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        const double initial = current(instance, c.id);
        for (int i = 0; i < c.ignored; ++i)
        {
            EXPECT_EQ(instance.effect().ApplyNormalizedValue(c.id, i % 2 == 0 ? 0.1 : 0.2, 0), 0);
            EXPECT_EQ(current(instance, c.id), initial) << "change " << i + 1;
        }
        EXPECT_EQ(instance.effect().ApplyNormalizedValue(c.id, 10.0 / 11.0, 0), 0);
        EXPECT_NEAR(current(instance, c.id), 10.0 / 11.0, 1e-6);
    }
}

TEST_F(MelvoraAax, TheControlsChunkComesBackBitForBit)
{
    AaxMelvoraInstance instance;
    for (int i = 0; i < 10; ++i) // past the first-changes rule
        instance.effect().ApplyNormalizedValue("DryWet", 0.25, 0);
    const auto saved = instance.saveChunk(controlsChunk);
    ASSERT_FALSE(saved.empty());
    instance.effect().ApplyNormalizedValue("DryWet", 0.75, 0);
    ASSERT_EQ(instance.restoreChunk(controlsChunk, saved), 0);
    EXPECT_EQ(current(instance, "DryWet"), 0.25);
    EXPECT_EQ(instance.saveChunk(controlsChunk), saved);

    std::vector<unsigned char> damaged(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(saved.size() / 2));
    instance.effect().ApplyNormalizedValue("DryWet", 0.5, 0);
    EXPECT_EQ(instance.restoreChunk(controlsChunk, damaged), AAX_ERROR_MALFORMED_CHUNK);
    EXPECT_EQ(current(instance, "DryWet"), 0.5);
}

class MelvoraAaxWithVst3 : public HostedMelvora
{
protected:
    void SetUp() override
    {
        HostedMelvora::SetUp();
        ASSERT_TRUE(aaxModule().Loaded()) << aaxModule().Error();
    }
};

// The VST3 module's document goes into the AAX module's state chunk: the AAX module's plug-in takes
// it, asks the host to follow with its parameters (a change from the effect's side), and saves the
// same document, which the VST3 module takes back.
TEST_F(MelvoraAaxWithVst3, StateCarriesOverFromTheVst3ModuleAndBack)
{
    const auto vst3Document = [&] { return *chunks::documentText(chunks::readHostBlock(stateOf(*plugin))->component); };
    const auto initial = vst3Document();
    setParameter("Sensitivity", 0.3f);
    setParameter("Transpose", 0.75f);
    ASSERT_TRUE(dispatchUntil(
        [&]
        {
            const auto now = vst3Document();
            return valueIn(now, "Sensitivity") != valueIn(initial, "Sensitivity") &&
                   valueIn(now, "Transpose") != valueIn(initial, "Transpose");
        }));
    const auto vst3Host = *chunks::readHostBlock(stateOf(*plugin));
    const auto saved = vst3Document();

    AaxMelvoraInstance instance;
    const auto block = chunks::documentBlock(saved);
    const auto* bytes = static_cast<const unsigned char*>(block.getData());
    ASSERT_EQ(instance.restoreChunk(stateChunk, {bytes, bytes + block.getSize()}), 0);
    const auto aaxDocument = documentOf(instance.saveChunk(stateChunk));
    EXPECT_EQ(aaxDocument, normalised(saved));
    // The plug-in's parameters announce the restored values: a change from the effect's side, which
    // reaches the host as a request (whether a parameter takes it is the first-changes rule's say).
    EXPECT_TRUE(waitFor(
        [&]
        {
            const auto calls = instance.host().Automation().Calls();
            return std::any_of(calls.begin(), calls.end(),
                               [](const AutomationCall& call) {
                                   return call.kind == AutomationCall::Kind::Request && call.parameterId == "Transpose";
                               });
        }));

    // Back: the VST3 module, moved away meanwhile, takes the AAX module's document.
    setParameter("Transpose", 0.25f);
    const auto back = chunks::hostBlock(chunks::componentChunk(aaxDocument, false), vst3Host.controllerState);
    plugin->setStateInformation(back.getData(), static_cast<int>(back.getSize()));
    ASSERT_TRUE(dispatchUntil([&] { return normalised(vst3Document()) == aaxDocument; }));
}

// The same input and settings through both modules give the same output, sample for sample.
TEST_F(MelvoraAaxWithVst3, PlaysTheSameAudioAsTheVst3Module)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    prepareWithLatency(rate, blockSize);
    const auto signal = stereoTestSignal(rate, 1.0);
    const auto vst3 = process(signal, blockSize);

    AaxMelvoraInstance instance;
    std::vector<std::vector<float>> input(2);
    for (int channel = 0; channel < 2; ++channel)
        input[static_cast<std::size_t>(channel)].assign(signal.getReadPointer(channel),
                                                        signal.getReadPointer(channel) + signal.getNumSamples());
    const auto aax = instance.process(input, blockSize);
    EXPECT_EQ(instance.host().Controller().Latency(), plugin->getLatencySamples());

    int differing = 0;
    float largest = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            const float difference = std::abs(vst3.getSample(channel, i) -
                                              aax[static_cast<std::size_t>(channel)][static_cast<std::size_t>(i)]);
            differing += difference != 0.0f;
            largest = std::max(largest, difference);
        }
    EXPECT_EQ(differing, 0) << "largest difference " << largest;
    float energy = 0.0f;
    for (float sample : aax[0])
        energy += sample * sample;
    EXPECT_GT(energy, 1.0f) << "the effect must have produced sound";
}

TEST_F(MelvoraAax, TheGuiOpensSizesAndClosesTheEditorInTheHostsView)
{
    ASSERT_TRUE(tavrin::test::prepareDisplay());
    {
        AaxMelvoraInstance instance;
        auto guiHost = MakeHostObject<TestGuiHost>(instance.host(), instance.unknown());
        IACFUnknown* created = aaxEffectDescriptor().Creator(aaxCreatorEffectGUI)();
        void* answer = nullptr;
        ASSERT_EQ(created->QueryInterface(aax_effect_id::effectGui, &answer), 0);
        auto* gui = static_cast<AAX_IACFEffectGUI*>(answer);
        ASSERT_EQ(gui->AttachHost(guiHost.Get()), 0);

        auto view = MakeHostObject<TestView>(3, nullptr);
        ASSERT_EQ(gui->SetViewContainer(view.Get()), 0);
        const auto sizes = view->Sizes();
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_GT(sizes[0].first, 100.0f);
        EXPECT_GT(sizes[0].second, 100.0f);
        float reported[2] = {};
        EXPECT_EQ(gui->ViewSize(reported), 0);
        EXPECT_EQ(reported[0], sizes[0].first);
        EXPECT_EQ(reported[1], sizes[0].second);

        EXPECT_EQ(gui->SetViewContainer(nullptr), 0);
        EXPECT_EQ(gui->ViewSize(reported), 0);
        EXPECT_EQ(reported[0], 0.0f);
        EXPECT_EQ(gui->DetachHost(), 0);
        EXPECT_EQ(view->References(), 1);
        EXPECT_EQ(guiHost->References(), 1);
        EXPECT_EQ(gui->Release(), 0u);
    }
    EXPECT_EQ(aaxModule().canUnloadNow(nullptr), 0);
}
} // namespace
} // namespace melvora::test
