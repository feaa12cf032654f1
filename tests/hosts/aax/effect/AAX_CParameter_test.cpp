// A float parameter of the AAX module on its own and linked to a host's automation.

#include "hosts/aax/effect/AAX_CLinearTaperDelegate.h"
#include "hosts/aax/effect/AAX_CNumberDisplayDelegate.h"
#include "hosts/aax/effect/AAX_CParameter.h"
#include "hosts/aax/effect/AAX_CParameterRegistry.h"
#include "hosts/aax/runtime/AAX_VAutomationDelegate.h"
#include "tests/hosts/aax/effect/FakeEffectHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace melvora::test
{
namespace
{
using Parameter = AAX_CParameter<float>;

// The range goes to a linear taper, and the display formats three decimals. Name and range
// defaults suit most tests.
std::unique_ptr<Parameter> parameter(const char* id, float defaultValue, float minimum = 0.0f, float maximum = 1.0f,
                                     const char* name = "Sensitivity")
{
    return std::make_unique<Parameter>(id, AAX_CString(name), defaultValue,
                                       AAX_CLinearTaperDelegate<float, 0>(minimum, maximum),
                                       AAX_CNumberDisplayDelegate<float, 3, 0>(), true);
}

TEST(AaxParameter, StartsAtItsDefaultHeldInRange)
{
    const auto inRange = parameter("p", 0.25f);
    // The default 7 lies outside -1 to 2 and is held at the maximum, 2.
    const auto outside = parameter("q", 7.0f, -1.0f, 2.0f);
    float value = 0.0f;
    EXPECT_TRUE(inRange->ValueAsFloat(&value));
    EXPECT_EQ(value, 0.25f);
    EXPECT_TRUE(outside->ValueAsFloat(&value));
    EXPECT_EQ(value, 2.0f);
    // With no step count set, the parameter starts at 128 steps.
    EXPECT_EQ(inRange->StepCount(), 128u);
    EXPECT_EQ(inRange->Type(), 1);
    EXPECT_EQ(inRange->Orientation(), 0);
    // Only the float form answers.
    bool flag = true;
    std::int32_t integer = 5;
    double wide = 5.0;
    // Each non-float getter answers false, and SetValueFromDouble is refused. The float value
    // stays at 0.25.
    EXPECT_FALSE(inRange->ValueAsBool(&flag));
    EXPECT_FALSE(inRange->ValueAsInt32(&integer));
    EXPECT_FALSE(inRange->ValueAsDouble(&wide));
    EXPECT_FALSE(inRange->SetValueFromDouble(0.5));
    EXPECT_TRUE(inRange->ValueAsFloat(&value));
    EXPECT_EQ(value, 0.25f);
}

TEST(AaxParameter, IdentifiersKeepAtMost31Bytes)
{
    const std::string exact(31, 'a');
    const std::string longer(40, 'b');
    EXPECT_EQ(parameter(exact.c_str(), 0.0f)->Identifier(), exact);
    // A 40-byte identifier keeps its first 31 bytes. A 31-byte one is kept whole.
    EXPECT_EQ(parameter(longer.c_str(), 0.0f)->Identifier(), longer.substr(0, 31));
}

TEST(AaxParameter, ShortNamesPickTheLongestThatFits)
{
    auto p = parameter("p", 0.0f, 0.0f, 1.0f, "Twelve chars");
    p->AddShortName(AAX_CString("Four"));
    p->AddShortName(AAX_CString("Eight ch"));
    const struct
    {
        std::int32_t limit;
        const char* expected;
    } cases[] = {{12, "Twelve chars"}, {9, "Eight ch"}, {6, "Four"}, {2, "Four"}, {-1, "Twelve chars"}};
    for (const auto& c : cases)
        EXPECT_STREQ(p->ShortName(c.limit).Get(), c.expected) << c.limit;
}

TEST(AaxParameter, StepsMapToNormalisedValuesAndBack)
{
    const auto p = parameter("p", 0.0f);
    // With 128 steps the last step is 127, already 1.0. Step 128 past the end is held at 1.0.
    EXPECT_EQ(p->StepToNormalized(127), 1.0);
    EXPECT_EQ(p->StepToNormalized(128), 1.0);
    EXPECT_EQ(p->StepToNormalized(0), 0.0);
    // 0.5 maps to step 64. Out-of-range values clamp to steps 0 and 127.
    EXPECT_EQ(p->NormalizedToStep(0.5), 64u);
    EXPECT_EQ(p->NormalizedToStep(-3.0), 0u);
    EXPECT_EQ(p->NormalizedToStep(7.0), 127u);
    p->SetStepCount(0); // refused
    EXPECT_EQ(p->StepCount(), 128u);
}

TEST(AaxParameter, TapersAndTexts)
{
    const AAX_CLinearTaperDelegate<float, 0> flat(3.0f, 3.0f);
    // With minimum equal to maximum, every real value maps to 0.5. Every normalized value maps
    // back to 3.
    EXPECT_EQ(flat.NormalizedFromReal(-100.0f), 0.5);
    EXPECT_EQ(flat.RealFromNormalized(0.9), 3.0f);

    const AAX_CNumberDisplayDelegate<float, 3, 0> display;
    AAX_CString text;
    const struct
    {
        float value;
        int limit;
        const char* expected;
    } limited[] = {{12.345f, 3, "12"}, {0.5f, 4, "0.50"}, {0.5f, 0, ""}, {-2.0f, 10, "-2.000"}};
    for (const auto& c : limited)
    {
        EXPECT_TRUE(display.FormatLimited(c.value, c.limit, text));
        EXPECT_STREQ(text.Get(), c.expected) << c.value << " " << c.limit;
    }
    float parsed = 9.0f;
    // Leading text makes Parse fail. The output is then set to 0.0 rather than left at 9.
    EXPECT_FALSE(display.Parse(AAX_CString("dB 3"), &parsed));
    EXPECT_EQ(parsed, 0.0f);

    // A taper whose bounds are swapped still holds values between them, but its texts are refused
    // (every value lies above its stored maximum or below its stored minimum); the text is written.
    const auto swapped = parameter("s", 5.0f, 1.0f, 0.0f);
    float value = 0.0f;
    swapped->ValueAsFloat(&value);
    EXPECT_EQ(value, 1.0f);
    EXPECT_FALSE(swapped->TextFromNormalized(0.0, text));
    EXPECT_STREQ(text.Get(), "1.000");
}

// Linked to the host's automation, setters ask the host; only a commit changes the value.
TEST(AaxParameter, WithAutomationSettingIsARequestUntilTheHostCommits)
{
    FakeEffectHost host;
    {
        AAX_VAutomationDelegate automation(host.unknown());
        auto p = parameter("Gain", 0.25f);
        p->AttachAutomation(&automation);
        host.clear();

        // Linked to automation, the setter answers true but only sends touch, request and release
        // to the host. The value stays at 0.25.
        EXPECT_TRUE(p->SetValueFromFloat(0.75f));
        float value = 0.0f;
        p->ValueAsFloat(&value);
        EXPECT_EQ(value, 0.25f);
        EXPECT_EQ(host.calls(), (std::vector<std::string>{"touch Gain", "request Gain 0.750000", "release Gain"}));

        host.clear();
        p->CommitNormalizedValue(0.75);
        // The value is already 0.75, so the second commit reports nothing.
        p->CommitNormalizedValue(0.75); // unchanged: nothing to report
        p->ValueAsFloat(&value);
        EXPECT_EQ(value, 0.75f);
        EXPECT_EQ(host.calls(), (std::vector<std::string>{"report Gain 0.750000"}));

        host.clear();
        // Destroying a linked parameter unregisters it from the host.
        p.reset();
        EXPECT_EQ(host.calls(), (std::vector<std::string>{"unregister Gain"}));
    }
    EXPECT_EQ(host.references(), 0);
}

TEST(AaxParameterRegistry, ATakenIdentifierLeavesTheNewcomerWithItsCaller)
{
    AAX_CParameterRegistry registry;
    auto first = parameter("Same", 0.1f);
    auto second = parameter("Same", 0.9f);
    EXPECT_TRUE(registry.RegisterParameter(first.get()));
    // Ownership passes to the registry only on a successful registration, so only the first
    // pointer is released.
    first.release();
    EXPECT_FALSE(registry.RegisterParameter(second.get())); // still ours: unique_ptr deletes it
    EXPECT_EQ(registry.ParameterCount(), 1);
    float value = 0.0f;
    registry.FindParameter("Same")->ValueAsFloat(&value);
    EXPECT_EQ(value, 0.1f);
    // Indices outside 0 to count-1 give null. A null identifier gives index -1.
    EXPECT_EQ(registry.ParameterAtIndex(-1), nullptr);
    EXPECT_EQ(registry.ParameterAtIndex(1), nullptr);
    EXPECT_EQ(registry.IndexOfParameter("Same"), 0);
    EXPECT_EQ(registry.IndexOfParameter(nullptr), -1);
}
} // namespace
} // namespace melvora::test
