// The built Melvora.aaxplugin on three host threads at once: audio through its algorithm, the
// host's automation committing values and posting packets, and state chunks saved, as a host does
// while a project plays. Run alone under ThreadSanitizer as well; a hang fails through the time-out.

#include "hosts/aax/effect/AAX_CEffectParameters.h"
#include "hosts/aax/melvora/MelvoraAaxDescription.h"
#include "tests/hosts/aax/melvora/AaxMelvoraInstance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace melvora::test
{
namespace
{
// The three threads share one instance. Only the audio thread has a fixed length, and the other
// two keep going until it sets audioDone and they have each reached their own minimum count, so
// all three overlap for the whole run.
TEST(MelvoraAaxThreads, AudioAutomationAndChunkSavesRunTogether)
{
    ASSERT_TRUE(aaxModule().Loaded()) << aaxModule().Error();
    {
        AaxMelvoraInstance instance;
        // That is 48 × 256 = 12288 samples per channel, processed one block per call.
        constexpr int blocks = 48;
        constexpr int blockSize = 256;
        std::atomic<bool> audioDone{false};
        std::atomic<int> saves{0};
        std::atomic<int> commits{0};

        std::thread audio(
            [&]
            {
                std::vector<std::vector<float>> input(2, std::vector<float>(blockSize));
                for (int block = 0; block < blocks; ++block)
                {
                    for (int i = 0; i < blockSize; ++i)
                        input[0][static_cast<std::size_t>(i)] = input[1][static_cast<std::size_t>(i)] =
                            0.3f * std::sin(0.05f * static_cast<float>(block * blockSize + i));
                    const auto output = instance.process(input, blockSize);
                    for (const float sample : output[0])
                        ASSERT_TRUE(std::isfinite(sample));
                }
                audioDone = true;
            });
        std::thread automation(
            [&]
            {
                const char* ids[] = {"Sensitivity", "DryWet", "MapPoint3",
                                     AAX_CEffectParameters::masterBypassIdentifier};
                // The loop ends only once audio is done and at least 20 commits have run.
                // Identifiers cycle through four with i % 4, and values step 0.0 to 0.9 with i %
                // 10; for example, i = 13 applies 0.3 to DryWet.
                for (int i = 0; !audioDone || i < 20; ++i)
                {
                    instance.effect().ApplyNormalizedValue(ids[i % 4], (i % 10) / 10.0, 0);
                    // Each applied value is followed at once by a packet post, so posting races
                    // the audio thread's processing as well as the chunk saves.
                    instance.effect().PostParameterPackets();
                    ++commits;
                }
            });
        std::thread chunks(
            [&]
            {
                // Both chunks are saved on every pass, at least four times each, until audio has
                // finished.
                while (!audioDone || saves < 4)
                {
                    EXPECT_FALSE(instance.saveChunk(AAX_CEffectParameters::controlsChunkId).empty());
                    EXPECT_FALSE(instance.saveChunk(melvora_aax_description::stateChunkId).empty());
                    ++saves;
                }
            });
        // Audio is joined first because the other two loops cannot end before it sets audioDone.
        audio.join();
        automation.join();
        chunks.join();
        EXPECT_GE(saves.load(), 4);
        EXPECT_GE(commits.load(), 20);
    }
    // The instance has gone out of scope here, so no effect object may still count as live.
    EXPECT_EQ(aaxModule().canUnloadNow(nullptr), 0);
}
} // namespace
} // namespace melvora::test
