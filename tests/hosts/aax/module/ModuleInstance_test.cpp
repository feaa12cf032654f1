// An effect instance of the loaded module: created through the registered creator, attached to
// the test host, run as the host runs an algorithm, and released with the module's live objects
// back to none.

#include "tests/hosts/aax/module/LoadedTestModule.h"
#include "tests/support/aax-host/AlgorithmInstance.h"
#include "tests/support/aax-host/TestHost.h"

#include <cstring>
#include <vector>

using namespace aax_test_host;

namespace
{

class ModuleInstance : public LoadedTestModule
{
protected:
    void SetUp() override
    {
        LoadedTestModule::SetUp();
        IACFUnknown* definition = nullptr;
        ASSERT_EQ(module.registerPlugin(registrationHost.Get(), &definition), AAX_SUCCESS);
        definition->Release();
        effect = registrationHost->LastCollection()->Effects().at(0).descriptor.Get();
    }

    // A new effect object as the host holds it: one reference, through the effect's interface.
    ITestGainEffect* CreateEffect() const
    {
        IACFUnknown* created = effect->Creator(aaxCreatorEffectParameters)();
        void* answer = nullptr;
        if (created == nullptr || created->QueryInterface(test_gain::iidEffect, &answer) != 0)
            return nullptr;
        return static_cast<ITestGainEffect*>(answer);
    }

    HostRef<TestHost> registrationHost = MakeHostObject<TestHost>();
    const TestEffectDescriptor* effect = nullptr;
};

TEST_F(ModuleInstance, EffectObjectsCountAsLiveUntilTheirLastRelease)
{
    ASSERT_EQ(module.canUnloadNow(nullptr), 0);
    ITestGainEffect* first = CreateEffect();
    ITestGainEffect* second = CreateEffect();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(module.canUnloadNow(nullptr), 2);

    void* unknown = nullptr;
    ASSERT_EQ(first->QueryInterface(iidUnknown, &unknown), 0);
    EXPECT_EQ(first->Release(), 1u); // the unknown still holds it
    EXPECT_EQ(module.canUnloadNow(nullptr), 2);
    EXPECT_EQ(static_cast<IACFUnknown*>(unknown)->Release(), 0u);
    EXPECT_EQ(module.canUnloadNow(nullptr), 1);

    void* refused = reinterpret_cast<void*>(1);
    EXPECT_EQ(second->QueryInterface(acfUid("00000000-0000-0000-0000-0000000000AA"), &refused), acfNoInterface);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(second->Release(), 0u);
    EXPECT_EQ(module.canUnloadNow(nullptr), 0);
}

TEST_F(ModuleInstance, PlaysAudioWithTheGainItPostedThroughItsController)
{
    auto instanceHost = MakeHostObject<TestInstanceHost>();
    ITestGainEffect* gain = CreateEffect();
    ASSERT_NE(gain, nullptr);
    ASSERT_EQ(gain->AttachHost(instanceHost.Get()), AAX_SUCCESS);
    {
        AlgorithmInstance algorithm(*effect->Components().at(0), instanceHost->Controller());
        ASSERT_TRUE(algorithm.Ready());
        std::uint32_t mark = 0;
        std::memcpy(&mark, algorithm.FieldData(test_gain::privateField), sizeof mark);
        EXPECT_EQ(mark, test_gain::instanceMark);

        constexpr int samples = 64;
        std::vector<float> left(samples), right(samples), outLeft(samples, 9.0f), outRight(samples, 9.0f);
        for (int i = 0; i < samples; ++i)
        {
            left[i] = static_cast<float>(i) / samples - 0.5f;
            right[i] = 0.25f - static_cast<float>(i % 7) / 7.0f;
        }
        const float* inputs[] = {left.data(), right.data()};
        float* outputs[] = {outLeft.data(), outRight.data()};

        // No packet yet: the port holds zero.
        algorithm.Process(inputs, outputs, samples);
        for (int i = 0; i < samples; ++i)
            ASSERT_EQ(outLeft[i], 0.0f);

        ASSERT_EQ(gain->SetGain(0.5f), AAX_SUCCESS);
        EXPECT_EQ(instanceHost->Controller().PacketsPosted(), 1u);
        algorithm.Process(inputs, outputs, samples);
        for (int i = 0; i < samples; ++i)
        {
            ASSERT_EQ(outLeft[i], left[i] * 0.5f) << i;
            ASSERT_EQ(outRight[i], right[i] * 0.5f) << i;
        }
    }
    EXPECT_EQ(gain->SetGain(1.0f), AAX_SUCCESS); // no instance any more: the host drops it
    EXPECT_EQ(gain->DetachHost(), AAX_SUCCESS);
    EXPECT_EQ(gain->SetGain(1.0f), AAX_ERROR_NOT_INITIALIZED);
    EXPECT_EQ(instanceHost->Controller().References(), 1); // the detached effect holds none of it
    gain->Release();
    EXPECT_EQ(module.canUnloadNow(nullptr), 0);
}

} // namespace
