#include "plugin/processor/StateModel.h"

#include "framework/binding/ScopedOwnerConstruction.h"
#include "plugin/processor/KeyDetectionStates.h"
#include "plugin/processor/SelectedViews.h"
#include "tests/framework/binding/MessageThreadFixture.h"

#include <set>
#include <string>

namespace
{
using tavrin::melvora::StateModel;
using Source = tavrin::DataBinding::ValueChangeSourceType;
namespace KeyDetectionStates = tavrin::melvora::KeyDetectionStates;
namespace SelectedViews = tavrin::melvora::SelectedViews;

class StateModelTest : public tavrin::test::MessageThreadFixture
{
protected:
    StateModel model;
};

TEST_F(StateModelTest, NewModelHoldsItsInitialValuesAsValuesAndDefaults)
{
    // The host parameters' bindings take their defaults from their rows (HostParameters_test.cpp).
    const struct
    {
        const tavrin::DataBinding::Binding<float>& binding;
        const char* name;
    } floats[] = {
        {model.sensitivity, "Sensitivity"},   {model.transients, "Transients"}, {model.smoothing, "Smoothing"},
        {model.pitchCorrect, "PitchCorrect"}, {model.dryWet, "DryWet"},         {model.transpose, "Transpose"},
    };

    for (const auto& expected : floats)
        EXPECT_EQ(expected.binding.getName(), expected.name);

    const struct
    {
        const tavrin::DataBinding::Binding<int>& binding;
        const char* name;
        int initial;
    } ints[] = {
        {model.inputScaleRoot, "InputScaleRoot", 0},
        {model.inputScale, "InputScale", 0},
        {model.outputScale, "OutputScale", 0},
        {model.keyDetectionState, "KeyDetectionState", KeyDetectionStates::idle},
        {model.keyDetectionResultRoot, "KeyDetectionResultRoot", 0},
        {model.keyDetectionResultScale, "KeyDetectionResultScale", 0},
        {model.midiQuantizationRange, "MidiQuantizationRange", 6},
        {model.selectedView, "SelectedView", SelectedViews::advanced},
        {model.microtuningPreset, "MicrotuningPreset", -1},
    };

    for (const auto& expected : ints)
    {
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(expected.binding.getName(), expected.name);
        EXPECT_EQ(expected.binding.getValue(), expected.initial);
        EXPECT_EQ(expected.binding.getDefaultValue(), expected.initial);
    }

    EXPECT_EQ(model.outputScaleRoot.getName(), "OutputScaleRoot");
    EXPECT_EQ(model.outputScaleRoot.getValue(), 0);
    EXPECT_EQ(model.sampleRateWarningState.getName(), "SampleRateWarningState");
    EXPECT_FALSE(model.sampleRateWarningState.getValue());
    EXPECT_EQ(model.microtuningPreset.getName(), "MicrotuningPreset");
    EXPECT_EQ(model.midiInputIsActive.getName(), "MidiInputIsActive");
    EXPECT_EQ(model.setMapPointParametersOnMidiInput.getName(), "SetMapPointParametersOnMidiInput");
}

TEST_F(StateModelTest, TwelveMicrotuningsStartAtZeroAndNoOthersExist)
{
    std::set<const void*> distinct;

    for (int i = 0; i < 12; ++i)
    {
        auto* binding = model.getMicrotuning(i);
        ASSERT_NE(binding, nullptr) << i;
        EXPECT_EQ(binding->getName(), "Microtuning" + std::to_string(i));
        EXPECT_EQ(binding->getValue(), 0.0f);
        EXPECT_EQ(binding->getDefaultValue(), 0.0f);
        distinct.insert(binding);
    }

    EXPECT_EQ(distinct.size(), 12u);
    EXPECT_EQ(model.getMicrotuning(12), nullptr);
    EXPECT_EQ(model.getMicrotuning(-1), nullptr);
}

TEST_F(StateModelTest, TransposeIsClampedToTwoOctaves)
{
    const struct
    {
        float value;
        bool valid;
        float correction;
    } cases[] = {{30.0f, false, 24.0f}, {-30.0f, false, -24.0f}, {24.0f, true, 0.0f}, {-24.0f, true, 0.0f}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        const auto result = model.transpose.setValue(c.value, Source::Component);
        EXPECT_EQ(result.valid, c.valid);
        EXPECT_EQ(result.hasCorrection, !c.valid);
        if (!c.valid)
        {
            EXPECT_EQ(result.corrected, c.correction);
        }
    }

    EXPECT_EQ(model.transpose.getValue(), -24.0f); // the last valid value; rejected ones are not stored
}

TEST_F(StateModelTest, InputScaleRootWrapsToTheOppositeEnd)
{
    const struct
    {
        int value;
        bool valid;
        int correction;
    } cases[] = {{12, false, 0}, {-1, false, 11}, {11, true, 0}, {0, true, 0}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        const auto result = model.inputScaleRoot.setValue(c.value, Source::HostParameter);
        EXPECT_EQ(result.valid, c.valid);
        EXPECT_EQ(result.hasCorrection, !c.valid);
        if (!c.valid)
        {
            EXPECT_EQ(result.corrected, c.correction);
        }
    }
}

TEST_F(StateModelTest, OtherBindingsAcceptAnyValue)
{
    EXPECT_TRUE(model.inputScale.setValue(-1, Source::Internal).valid);
    EXPECT_TRUE(model.dryWet.setValue(250.0f, Source::Internal).valid);
    EXPECT_TRUE(model.getMicrotuning(3)->setValue(-50.0f, Source::Component).valid);
    EXPECT_EQ(model.getMicrotuning(3)->getValue(), -50.0f);
}

// A host may build the plug-in on a worker while its message thread waits for that worker: inside
// the owner's construction scope the model must not wait for the message loop.
TEST_F(StateModelTest, BuildsOnAWorkerInsideItsOwnersConstructionScope)
{
    auto built = startWorker(
        []
        {
            const tavrin::DataBinding::ScopedOwnerConstruction scope;
            StateModel workerModel;
            return workerModel.midiQuantizationRange.getValue() == 6 &&
                   workerModel.selectedView.getValue() == SelectedViews::advanced &&
                   workerModel.getMicrotuning(11)->getValue() == 0.0f;
        });

    // No dispatching here: the worker has to finish on its own.
    ASSERT_EQ(built.wait_for(tavrin::test::messageTimeout), std::future_status::ready);
    EXPECT_TRUE(built.get());
}

} // namespace
