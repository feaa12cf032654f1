// The loaded test module driven from three threads at once, as a host does: the audio thread runs
// the algorithm, the message thread posts new gains through the effect's controller, and a third
// creates and releases effect objects while reading the module's live-object count. Built alone
// under ThreadSanitizer too (scripts/run-tests.sh).

#include "tests/hosts/aax/module/LoadedTestModule.h"
#include "tests/support/aax-host/AlgorithmInstance.h"
#include "tests/support/aax-host/TestHost.h"

#include <array>
#include <atomic>
#include <thread>
#include <vector>

using namespace aax_test_host;

namespace
{

using ModuleThreads = LoadedTestModule;

constexpr std::array<float, 4> gains = {0.25f, 0.5f, 0.75f, 1.0f};

// The gain that turned `in` into `out` for a whole block, or -1 when the block mixes gains or
// matches none of them (0 before the first packet).
float blockGain(const std::vector<float>& in, const std::vector<float>& out)
{
    for (float gain : {0.0f, gains[0], gains[1], gains[2], gains[3]})
    {
        bool all = true;
        for (std::size_t i = 0; i < in.size() && all; ++i)
            all = out[i] == in[i] * gain;
        if (all)
            return gain;
    }
    return -1.0f;
}

ITestGainEffect* createEffect(const TestEffectDescriptor& effect)
{
    IACFUnknown* created = effect.Creator(aaxCreatorEffectParameters)();
    void* answer = nullptr;
    created->QueryInterface(test_gain::iidEffect, &answer);
    return static_cast<ITestGainEffect*>(answer);
}

TEST_F(ModuleThreads, AudioPacketsAndObjectLifetimesOnThreeThreads)
{
    auto registrationHost = MakeHostObject<TestHost>();
    IACFUnknown* definition = nullptr;
    ASSERT_EQ(module.registerPlugin(registrationHost.Get(), &definition), AAX_SUCCESS);
    definition->Release();
    const TestEffectDescriptor& effect = *registrationHost->LastCollection()->Effects().at(0).descriptor;

    auto instanceHost = MakeHostObject<TestInstanceHost>();
    ITestGainEffect* gain = createEffect(effect);
    ASSERT_EQ(gain->AttachHost(instanceHost.Get()), AAX_SUCCESS);
    AlgorithmInstance algorithm(*effect.Components().at(0), instanceHost->Controller());
    ASSERT_TRUE(algorithm.Ready());

    constexpr int blocksWanted = 400, postsWanted = 400, lifetimesWanted = 400;
    std::atomic<int> posts{0}, lifetimes{0};
    std::atomic<bool> badBlock{false}, badCount{false};

    std::thread audio(
        [&]
        {
            constexpr int samples = 32;
            std::vector<float> left(samples), right(samples), outLeft(samples), outRight(samples);
            for (int i = 0; i < samples; ++i)
                left[i] = right[i] = static_cast<float>(i + 1) / samples;
            const float* inputs[] = {left.data(), right.data()};
            float* outputs[] = {outLeft.data(), outRight.data()};
            for (int block = 0; block < blocksWanted || posts.load() < postsWanted; ++block)
            {
                algorithm.Process(inputs, outputs, samples);
                if (blockGain(left, outLeft) < 0.0f || blockGain(right, outRight) < 0.0f)
                    badBlock = true;
            }
        });
    std::thread message(
        [&]
        {
            for (int i = 0; i < postsWanted; ++i)
            {
                gain->SetGain(gains[static_cast<std::size_t>(i) % gains.size()]);
                ++posts;
            }
        });
    std::thread lifetime(
        [&]
        {
            for (int i = 0; i < lifetimesWanted; ++i)
            {
                ITestGainEffect* other = createEffect(effect);
                if (module.canUnloadNow(nullptr) < 2)
                    badCount = true;
                other->Release();
                ++lifetimes;
            }
        });
    audio.join();
    message.join();
    lifetime.join();

    EXPECT_FALSE(badBlock) << "a block mixed gains or used one never posted";
    EXPECT_FALSE(badCount) << "a live object was not counted";
    EXPECT_EQ(instanceHost->Controller().PacketsPosted(), static_cast<std::size_t>(postsWanted));

    // The newest packet is what the next block uses.
    constexpr int samples = 8;
    std::vector<float> in(samples, 1.0f), out(samples);
    const float* inputs[] = {in.data(), in.data()};
    float* outputs[] = {out.data(), out.data()};
    algorithm.Process(inputs, outputs, samples);
    EXPECT_EQ(out[0], gains[(postsWanted - 1) % gains.size()]);

    gain->DetachHost();
    gain->Release();
    EXPECT_EQ(module.canUnloadNow(nullptr), 0);
}

} // namespace
