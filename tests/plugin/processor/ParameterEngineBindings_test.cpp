/*
 * Tests that ParameterEngineBindings carry host parameters to engine setters.
 * pushParametersToEngine reads each bound parameter's normalised value, maps it through the
 * binding's converter into the engine's range and calls the setter. Its last argument limits the
 * push to parameters that changed since the previous push. The fixture creates a real engine in
 * its constructor and destroys it in its destructor, so every test starts from a fresh engine.
 */
#include "plugin/processor/ParameterEngineBindings.h"

#include "framework/binding/NormalisableRangeConverter.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using tavrin::AudioParameterFloat;
using tavrin::NormalisableRangeConverter;
using tavrin::melvora::ParameterEngineBindings;
using tavrin::melvora::pushParametersToEngine;

std::unique_ptr<AudioParameterFloat> makeParameter(const char* name, float hostEnd, float defaultPlain)
{
    return std::make_unique<AudioParameterFloat>(name, defaultPlain, "",
                                                 new NormalisableRangeConverter<float>({0.0f, hostEnd}));
}

struct EngineBindingsTest : testing::Test
{
    EngineBindingsTest()
    {
        // engine is already nullptr from its member initialiser when the body runs, and
        // CreateInstance fills it here.
        EXPECT_EQ(MelvoraIf::CreateInstance(engine, 1024, 44100.0f, 2), melvoraStatus::ok);
        // This converter maps normalised 0..1 onto 0..0.5, so 0.8 gives 0.4 and the default 0.5
        // gives 0.25.
        bindings.add(sensitivity.get(), &MelvoraIf::setSensitivity,
                     new NormalisableRangeConverter<float>({0.0f, 0.5f}));
        // Smoothing maps onto 0..300: 0.1 gives 30, 0.5 gives 150, and the default 46/300 gives
        // back 46.
        bindings.add(smoothing.get(), &MelvoraIf::setSmoothing, new NormalisableRangeConverter<float>({0.0f, 300.0f}));
        // The null converter hands the normalised value through unchanged, so 0.6 reaches
        // setPitchCorrect as 0.6.
        bindings.add(pitchCorrect.get(), &MelvoraIf::setPitchCorrect, new tavrin::NullValueConverter<float>());
    }
    ~EngineBindingsTest() override { MelvoraIf::DestroyInstance(engine); }

    std::unique_ptr<AudioParameterFloat> sensitivity = makeParameter("Sensitivity", 100.0f, 50.0f);
    std::unique_ptr<AudioParameterFloat> smoothing = makeParameter("Smoothing", 300.0f, 46.0f);
    std::unique_ptr<AudioParameterFloat> pitchCorrect = makeParameter("PitchCorrect", 100.0f, 0.0f);
    ParameterEngineBindings bindings;
    MelvoraIf* engine = nullptr;
};

TEST_F(EngineBindingsTest, EveryValueReachesItsSetterInTheEngineRange)
{
    sensitivity->setValue(0.8f);
    smoothing->setValue(0.1f);
    pitchCorrect->setValue(0.6f);

    // false pushes every binding, whether or not it changed.
    pushParametersToEngine(bindings, engine, false);

    EXPECT_FLOAT_EQ(engine->getSensitivity(), 0.4f);
    EXPECT_FLOAT_EQ(engine->getSmoothing(), 30.0f);
    EXPECT_FLOAT_EQ(engine->getPitchCorrect(), 0.6f);
}

TEST_F(EngineBindingsTest, OnlyChangedPushesEachChangeOnce)
{
    pushParametersToEngine(bindings, engine, true); // the values after construction count as changes
    EXPECT_FLOAT_EQ(engine->getSensitivity(), 0.25f);
    EXPECT_FLOAT_EQ(engine->getSmoothing(), 46.0f);

    // Values set on the engine behind the parameters' backs stay until a parameter moves again.
    engine->setSensitivity(0.1f);
    engine->setSmoothing(10.0f);
    smoothing->setValue(0.5f);
    pushParametersToEngine(bindings, engine, true);

    // Sensitivity's parameter did not move, so the 0.1 set directly on the engine survives;
    // smoothing moved to 0.5 and arrives as 150.
    EXPECT_FLOAT_EQ(engine->getSensitivity(), 0.1f);
    EXPECT_FLOAT_EQ(engine->getSmoothing(), 150.0f);

    engine->setSmoothing(10.0f);
    // With no parameter moved since the last push, nothing is sent and the engine keeps 10.
    pushParametersToEngine(bindings, engine, true);
    EXPECT_FLOAT_EQ(engine->getSmoothing(), 10.0f);
}

TEST_F(EngineBindingsTest, NothingWithoutAnEngineOrAParameter)
{
    // A null engine must be ignored in both modes.
    pushParametersToEngine(bindings, nullptr, false);
    pushParametersToEngine(bindings, nullptr, true);

    ParameterEngineBindings incomplete;
    // A binding with no parameter or no setter is dropped by add, so the list stays empty.
    incomplete.add(nullptr, &MelvoraIf::setSensitivity, new tavrin::NullValueConverter<float>());
    incomplete.add(sensitivity.get(), nullptr, new tavrin::NullValueConverter<float>());
    EXPECT_EQ(incomplete.begin(), incomplete.end());
}

} // namespace
