/*
 * Exercises the public key detector interface end to end: creation status codes and cleanup on
 * allocation failure, argument checks in process, in-place mono output and the result before any
 * analysed block. It also covers key names, allocation-free processing, and recognition of
 * rendered triads and cadences in all 24 keys. Detector creates one instance and copies each
 * signal slice into its own per-channel buffers before every process call, because the detector
 * overwrites its input. RecordingResult logs the order in which fillResult invokes its callbacks,
 * along with the sums of the chroma and score arrays it receives.
 */
#include "dsp/keydetect/CtKeRoN_If.h"

#include "dsp/keydetect/KeyNames.h"
#include "dsp/vector/platform/Status.h"
#include "tests/dsp/engine/HookLedger.h"
#include "tests/dsp/keydetect/KeyMaterial.h"
#include "tests/dsp/keydetect/KeySignals.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace
{
struct Detector
{
    CtKeRoN_If* instance = nullptr;
    // 16384 frames per channel is the largest block that process accepts; 16385 is refused.
    std::vector<std::vector<float>> block;
    // These pointers into block stay valid because block is never resized after construction.
    std::vector<float*> rows;

    Detector(int rate, int channels, float tuning = 0.0f)
        : block(static_cast<size_t>(channels), std::vector<float>(16384)),
          rows(static_cast<size_t>(channels))
    {
        EXPECT_EQ(CtKeRoN_If::CreateInstance(instance, rate, channels, tuning, false), 0);
        for (size_t c = 0; c < block.size(); ++c)
            rows[c] = block[c].data();
    }
    ~Detector() { CtKeRoN_If::DestroyInstance(instance); }

    // Feeds the signal in blocks of blockSize frames (copied: the detector works in place).
    void feed(const keyMaterial::Signal& signal, int blockSize)
    {
        const auto total = signal[0].size();
        for (size_t start = 0; start < total; start += static_cast<size_t>(blockSize))
        {
            // The last slice may be shorter than blockSize when the signal length is not a
            // multiple of it.
            const auto n = std::min(total - start, static_cast<size_t>(blockSize));
            for (size_t c = 0; c < signal.size(); ++c)
                std::copy_n(signal[c].begin() + static_cast<long>(start), n, block[c].begin());
            ASSERT_EQ(instance->process(rows.data(), static_cast<int>(n)), 0);
        }
    }

    KeyResult overall()
    {
        KeyResult result{};
        // Null chroma and score pointers are accepted, and only the KeyResult is filled.
        EXPECT_EQ(instance->getOverallKey(&result, nullptr, nullptr), 0);
        return result;
    }
};

struct CreateCase
{
    int rate;
    int channels;
    int status;
};

TEST(CreateInstance, StatusTable)
{
    // Rates below 8192, including negative ones, give sampleRateTooLow. Rates above 8192 * 256 and
    // a channel count of zero give invalidArgument.
    for (const auto& [rate, channels, status] :
         {CreateCase{8191, 2, tvrfStatus::sampleRateTooLow}, CreateCase{-44100, 1, tvrfStatus::sampleRateTooLow},
          CreateCase{8192, 1, 0}, CreateCase{44100, 2, 0}, CreateCase{192000, 6, 0},
          CreateCase{8192 * 256 + 1, 1, tvrfStatus::invalidArgument},
          CreateCase{44100, 0, tvrfStatus::invalidArgument}})
    {
        int anything = 0;
        // Starts from a non-null pointer so the check below proves that CreateInstance writes null
        // on failure instead of leaving the old value.
        CtKeRoN_If* instance = reinterpret_cast<CtKeRoN_If*>(&anything); // set on every path
        EXPECT_EQ(CtKeRoN_If::CreateInstance(instance, rate, channels, 440.0f, false), status)
            << rate << " " << channels;
        EXPECT_EQ(instance == nullptr, status != 0);
        if (instance != nullptr)
        {
            EXPECT_EQ(CtKeRoN_If::DestroyInstance(instance), 0);
            // DestroyInstance also clears the caller's pointer.
            EXPECT_EQ(instance, nullptr);
        }
    }
    CtKeRoN_If* none = nullptr;
    EXPECT_EQ(CtKeRoN_If::DestroyInstance(none), tvrfStatus::invalidArgument);
}

// The tuning of the material is reported from the first analysed block on (0 before it); silence
// keeps the starting reference.
TEST(CreateInstance, TuningAtOrBelow400MeansTheReference440)
{
    // A request of 400 Hz or less, or NaN, falls back to 440 Hz, while 400.5 Hz is kept as given.
    for (const auto& [requested, expected] :
         {std::pair{0.0f, 440.0f}, std::pair{400.0f, 440.0f}, std::pair{NAN, 440.0f}, std::pair{400.5f, 400.5f}})
    {
        Detector detector(8192, 1, requested);
        EXPECT_EQ(detector.overall().tuningFrequency, 0.0f);
        // 8192 silent frames at 8192 Hz, less the 12 frames of look-ahead, complete one
        // 4096-sample block but not a second.
        detector.feed({std::vector<float>(8192, 0.0f)}, 4096);
        EXPECT_EQ(detector.overall().tuningFrequency, expected) << requested;
    }
}

TEST(Process, RefusesBadArgumentsAndChangesNothing)
{
    Detector detector(8192, 2);
    std::vector<float> left(16384, 0.25f), right(16384, 0.25f), interleaved(2 * 16384, 0.25f);
    float* rows[2] = {left.data(), right.data()};
    float* missing[2] = {left.data(), nullptr};
    EXPECT_EQ(detector.instance->process(nullptr, 100), tvrfStatus::invalidArgument);
    EXPECT_EQ(detector.instance->process(missing, 100), tvrfStatus::invalidArgument);
    // A frame count of zero is refused just like one above the 16384 limit.
    EXPECT_EQ(detector.instance->process(rows, 0), tvrfStatus::invalidArgument);
    EXPECT_EQ(detector.instance->process(rows, 16385), tvrfStatus::invalidArgument);
    EXPECT_EQ(detector.instance->processInterleaved(nullptr, 100), tvrfStatus::invalidArgument);
    EXPECT_EQ(detector.instance->getOverallKey(nullptr, nullptr, nullptr), tvrfStatus::invalidArgument);
    EXPECT_EQ(detector.instance->getKey(nullptr, nullptr), tvrfStatus::invalidArgument);
    EXPECT_EQ(detector.instance->fillResult(nullptr), tvrfStatus::invalidArgument);
    // Refused calls must leave the caller's samples untouched.
    EXPECT_EQ(left, std::vector<float>(16384, 0.25f));

    // 4000 frames leave 3988 samples waiting for a block. At 8192 Hz a further 16384 frames would
    // resample to more than the 16383 samples the store can hold: refused, nothing written over.
    std::vector<float> first(4000, 0.25f);
    float* firstRows[2] = {first.data(), first.data()};
    // 4000 frames at the analysis rate, less 12 frames of look-ahead, leave 3988 samples stored.
    ASSERT_EQ(detector.instance->process(firstRows, 4000), 0);
    EXPECT_EQ(detector.instance->process(rows, 16384), tvrfStatus::invalidArgument);
    // The interleaved path applies the same capacity check and also leaves its buffer unchanged
    // when it refuses.
    EXPECT_EQ(detector.instance->processInterleaved(interleaved.data(), 16384), tvrfStatus::invalidArgument);
    EXPECT_EQ(left, std::vector<float>(16384, 0.25f));
    EXPECT_EQ(interleaved, std::vector<float>(2 * 16384, 0.25f));
    EXPECT_EQ(detector.instance->process(rows, 12395), 0); // 3988 + 12395 = 16383
}

TEST(Process, LeavesTheMonoAnalysisSignalInTheFirstChannel)
{
    Detector detector(44100, 2);
    auto left = keySignals::sine(1000.0, 44100.0, 8820, 0.25);
    auto right = left;
    const auto rightBefore = right;
    float* rows[2] = {left.data(), right.data()};
    ASSERT_EQ(detector.instance->process(rows, 8820), 0);
    // The second channel is only read, never written.
    EXPECT_EQ(right, rightBefore);
    // 1638 samples at 8192 Hz after the resampler's look-ahead: the summed tone (0.5) at gain 0.99.
    const std::vector<float> mono(left.begin(), left.begin() + 1600);
    // Measuring 1600 samples keeps the check inside the range the call actually wrote.
    EXPECT_NEAR(keySignals::toneAmplitude(mono, 1000.0, 8192.0, 400), 0.495, 0.005);
}

TEST(GetOverallKey, BeforeTheFirstBlockReportsNoKeyAndLeavesTheScores)
{
    Detector detector(44100, 1);
    // 4410 frames at 44100 Hz are 0.1 s, about 819 samples at 8192 Hz, which is well under one
    // 4096-sample block.
    detector.feed({keySignals::sine(440.0, 44100.0, 4410)}, 512); // under one block at 8192 Hz
    KeyResult result;
    // Filling the result with 0x55 bytes makes any field that is left unwritten recognisable
    // afterwards.
    std::memset(&result, 0x55, sizeof result);
    std::vector<float> scores(24, 3.0f);
    ASSERT_EQ(detector.instance->getOverallKey(&result, nullptr, scores.data()), 0);
    EXPECT_EQ(result.keyIndex, -1);
    EXPECT_EQ(result.keyScore, 0.0f);
    EXPECT_STREQ(result.keyName, "-");
    // With no analysed block yet, the caller's score buffer keeps its contents.
    EXPECT_EQ(scores, std::vector<float>(24, 3.0f));
    EXPECT_EQ(result.overallKeyIndex, 0x55555555); // only the first four fields are written
}

TEST(KeyNames, FollowTheIndex)
{
    EXPECT_STREQ(tvrtKeRoN::keyName(0), "A:maj");
    EXPECT_STREQ(tvrtKeRoN::keyName(11), "G#:maj");
    EXPECT_STREQ(tvrtKeRoN::keyName(14), "B:min");
    // Index 26 names the same key as 14, and -1 gives the no-key placeholder.
    EXPECT_STREQ(tvrtKeRoN::keyName(26), "B:min");
    EXPECT_STREQ(tvrtKeRoN::keyName(-1), "-");
}

TEST(CreateInstance, ExhaustionAnywhereLeavesNothingBehind)
{
    for (const bool fast : {false, true})
    {
        int needed = 0;
        {
            ScopedHookLedger ledger;
            CtKeRoN_If* instance = nullptr;
            ASSERT_EQ(CtKeRoN_If::CreateInstance(instance, 44100, 2, 440.0f, fast), 0);
            // The first run counts every allocation that a successful creation makes. Each later
            // run caps the ledger below that count, so the failure hits every allocation in turn
            // and must leave nothing outstanding.
            needed = ledger.allocations();
            CtKeRoN_If::DestroyInstance(instance);
            EXPECT_EQ(ledger.outstanding(), 0);
        }
        for (int allowed = 0; allowed < needed; ++allowed)
        {
            ScopedHookLedger ledger(allowed);
            CtKeRoN_If* instance = nullptr;
            EXPECT_THROW(CtKeRoN_If::CreateInstance(instance, 44100, 2, 440.0f, fast), std::bad_alloc) << allowed;
            EXPECT_EQ(instance, nullptr);
            EXPECT_EQ(ledger.outstanding(), 0) << allowed;
        }
    }
}

TEST(Process, AllocatesNothing)
{
    Detector detector(48000, 2);
    const auto tone = keySignals::sine(330.0, 48000.0, 48000, 0.3);
    const keyMaterial::Signal stereo{tone, tone};
    // The first pass runs outside the counter, so only steady-state processing and the two queries
    // are counted.
    detector.feed(stereo, 480);
    ScopedAllocationCount allocations;
    detector.feed(stereo, 480);
    KeyResult result{};
    detector.instance->getKey(&result, nullptr);
    detector.instance->getOverallKey(&result, nullptr, nullptr);
    EXPECT_EQ(allocations.count(), 0);
}

// A held triad on each of the twelve tonics, major and minor: the recent key and the overall key
// both name it, so the answer turns with the transposition.
TEST(Recognition, HeldTriadsInAllTwentyFourKeys)
{
    for (int tonic = 0; tonic < 12; ++tonic)
        for (const bool major : {true, false})
        {
            const keyMaterial::Key key{tonic, major};
            std::vector<keyMaterial::Note> chord;
            for (const int step : {0, 2, 4})
                chord.push_back({60 + tonic + keyMaterial::degree(key, step), 0.0, 6.0, 0.3});
            Detector detector(11025, 1);
            detector.feed(keyMaterial::render(chord, keyMaterial::Instrument::organ, 11025.0, 1, 6.0), 512);
            KeyResult result{};
            // A single getKey call fills both the recent key and the overall key index.
            detector.instance->getKey(&result, nullptr);
            EXPECT_EQ(result.keyIndex, key.detectorIndex()) << tonic << (major ? " major" : " minor");
            EXPECT_EQ(result.overallKeyIndex, key.detectorIndex()) << tonic << (major ? " major" : " minor");
            EXPECT_EQ(std::string(result.keyName), tvrtKeRoN::keyName(key.detectorIndex()));
        }
}

// Cadences in all 24 keys with two instruments: the overall key names the key, and the overall
// score lies in 0 .. 1.
TEST(Recognition, CadencesInAllTwentyFourKeys)
{
    for (const auto instrument : {keyMaterial::Instrument::organ, keyMaterial::Instrument::piano})
        for (int tonic = 0; tonic < 12; ++tonic)
            for (const bool major : {true, false})
            {
                const keyMaterial::Key key{tonic, major};
                Detector detector(11025, 2);
                // Host blocks of 441 frames are 40 ms at 11025 Hz, so many calls go by before each
                // analysed block.
                detector.feed(keyMaterial::render(keyMaterial::cadence(key, 8.0), instrument, 11025.0, 2, 8.0), 441);
                const auto result = detector.overall();
                EXPECT_EQ(result.keyIndex, key.detectorIndex())
                    << keyMaterial::nameOf(instrument) << " " << tonic << (major ? " major" : " minor");
                // The overall score must stay in 0 .. 1 for every key and both instruments.
                EXPECT_GE(result.keyScore, 0.0f);
                EXPECT_LE(result.keyScore, 1.0f);
            }
}

// Logs each callback by name and adds up the chroma and score arrays, so a test can check both the
// call order and the normalisation.
class RecordingResult : public tvrtKeRoN::CtKeRoNResult
{
public:
    std::vector<std::string> calls;
    int key0 = -2;
    float chromaSum = 0.0f;
    float scoreSum = 0.0f;

    void setKey(int which, int index, float) override
    {
        calls.push_back("key" + std::to_string(which));
        if (which == 0)
            key0 = index;
    }
    void setChroma(const float* twelve) override
    {
        calls.push_back("chroma");
        for (int i = 0; i < 12; ++i)
            chromaSum += twelve[i];
    }
    void setKeyScores(const float* scores) override
    {
        calls.push_back("scores");
        for (int i = 0; i < 24; ++i)
            scoreSum += scores[i];
    }
    void setTuning(float) override { calls.push_back("tuning"); }
    void setNumEntries(int n) override { calls.push_back("entries" + std::to_string(n)); }
    void setEntry(int, float, int, float) override { calls.push_back("entry"); }
};

TEST(FillResult, ReportsTheOverallKeyInOrder)
{
    Detector detector(22050, 1);
    const keyMaterial::Key eMinor{4, false};
    detector.feed(
        keyMaterial::render(keyMaterial::cadence(eMinor, 4.0), keyMaterial::Instrument::organ, 22050.0, 1, 4.0), 512);
    RecordingResult result;
    ASSERT_EQ(detector.instance->fillResult(&result), 0);
    // fillResult reports the two keys first, then the chroma, the scores and the tuning, and ends
    // with an entry count of 0 and no entry calls.
    EXPECT_EQ(result.calls, (std::vector<std::string>{"key0", "key1", "chroma", "scores", "tuning", "entries0"}));
    EXPECT_EQ(result.key0, eMinor.detectorIndex());
    // The chroma and the 24 key scores each come normalised to sum to 1.
    EXPECT_NEAR(result.chromaSum, 1.0f, 1e-5f);
    EXPECT_NEAR(result.scoreSum, 1.0f, 1e-5f);
}
} // namespace
