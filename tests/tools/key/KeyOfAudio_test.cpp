#include "tools/key/KeyOfAudio.h"

#include "tests/dsp/keydetect/KeyMaterial.h"
#include "tests/dsp/keydetect/reference/KeyReference.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
using melvora::tools::KeyEnding;
using melvora::tools::keyEndingDescription;
using melvora::tools::KeyProposal;
using melvora::tools::keyProposalName;

TEST(KeyProposalName, UsualSpellingOfEveryKey)
{
    const char* const majors[12] = {"C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
    const char* const minors[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"};
    for (int root = 0; root < 12; ++root)
    {
        EXPECT_EQ(keyProposalName({true, root, true}), std::string(majors[root]) + " major");
        EXPECT_EQ(keyProposalName({true, root, false}), std::string(minors[root]) + " minor");
    }
    EXPECT_EQ(keyProposalName({true, -1, false}), "none");
    EXPECT_EQ(keyProposalName({false, 3, true}), "none");
}

TEST(KeyEndingDescription, SaysWhenAndWhy)
{
    EXPECT_EQ(keyEndingDescription({true, 9, false, KeyEnding::stableKey, 1.6253, 4.23}),
              "ended at 4.23 s into the recording, 1.63 s of non-silent audio heard: one key held for over a "
              "second");
    EXPECT_EQ(keyEndingDescription({true, 2, true, KeyEnding::maximumLength, 10.008, 12.5}),
              "ended at 12.50 s into the recording, 10.01 s of non-silent audio heard: the 10 s limit on "
              "non-silent audio");
    EXPECT_EQ(keyEndingDescription({false, -1, false, KeyEnding::endOfRecording, 0.75, 1.0}),
              "the recording ended before the detection did (1.00 s long, 0.75 s of non-silent audio heard)");
}

// Leading and trailing silence is skipped as the processor skips it; a recording too short for the
// detection to end proposes nothing.
TEST(KeyOfAudio, FindsTheKeyOfARecordingAndNothingInAShortOne)
{
    const double rate = 48000.0;
    auto melody =
        keyMaterial::render(keyMaterial::melody({6, false}, 12.0), keyMaterial::Instrument::strings, rate, 2, 12.0);
    for (auto& channel : melody)
        channel.insert(channel.begin(), static_cast<size_t>(3.0 * rate), 0.0f);
    EXPECT_EQ(keyProposalName(melvora::tools::keyOfAudio(melody, rate)), "F# minor");

    const auto brief =
        keyMaterial::render(keyMaterial::cadence({10, true}, 1.0), keyMaterial::Instrument::organ, rate, 1, 1.0);
    EXPECT_FALSE(melvora::tools::keyOfAudio(brief, rate).ended);
    EXPECT_FALSE(melvora::tools::keyOfAudio({}, rate).ended);
}

// What the runner and the tool make of the detector's key, block by block, against the model's end
// rule over the model's key: when the detection ends, how much audio it heard and why.
struct Ending
{
    bool ended = false;
    KeyEnding ending = KeyEnding::endOfRecording;
    long heard = 0;    // samples fed
    long position = 0; // samples into the recording
    int key = -1;
};

// The detector's scores are held within this of the model's (KeyDetectorReference_test): a vote or a
// stability test that close to its threshold could go either way, which the material must avoid.
constexpr double scoreError = 5e-6;

Ending referenceEnding(const keyMaterial::Signal& signal, double rate)
{
    keyReference::KeyDetector detector(static_cast<int>(rate));
    keyReference::EndRule rule(rate, 1.0, 10.0);
    const auto total = static_cast<long>(signal[0].size());
    bool tieBefore = false;
    for (long start = 0; start < total; start += melvora::tools::hostBlockSize)
    {
        const int n = static_cast<int>(std::min<long>(melvora::tools::hostBlockSize, total - start));
        std::vector<const float*> rows;
        for (const auto& channel : signal)
            rows.push_back(channel.data() + start);
        if (keyReference::silentBlock(rows, n))
            continue;
        detector.feed(rows, n);
        const auto vote = detector.overall();
        // A block counts towards the stable time only with a score over 0.75 and the key of the block
        // before: where it could, neither vote may be a near tie, nor the score near 0.75.
        const bool tie = vote.key >= 0 && vote.smallestVoterGap < 2.0 * scoreError;
        if (vote.key >= 0 && vote.highestScore(scoreError) > 0.75)
        {
            EXPECT_FALSE(tie || tieBefore) << "near tie after sample " << start + n;
            const double tolerance = vote.scoreTolerance(scoreError);
            EXPECT_TRUE(tolerance == 0.0 || std::abs(vote.score - 0.75) > tolerance + 1e-6)
                << "score " << vote.score << " near 0.75 after sample " << start + n;
        }
        tieBefore = tie;
        const auto reason = rule.afterBlock(n, vote);
        if (reason != keyReference::EndRule::Reason::none)
            return {true,
                    reason == keyReference::EndRule::Reason::stableKey ? KeyEnding::stableKey
                                                                       : KeyEnding::maximumLength,
                    rule.samplesHeard(), start + n, vote.key};
    }
    return {false, KeyEnding::endOfRecording, rule.samplesHeard(), total, -1};
}

keyMaterial::Signal noise(double seconds, double rate)
{
    std::vector<float> samples(static_cast<size_t>(seconds * rate));
    std::uint32_t state = 1;
    for (auto& v : samples)
    {
        state = state * 1664525u + 1013904223u;
        v = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
    }
    return {samples};
}

// Silence of `seconds` inserted at `at` seconds.
keyMaterial::Signal withRest(keyMaterial::Signal signal, double at, double seconds, double rate)
{
    for (auto& channel : signal)
        channel.insert(channel.begin() + static_cast<long>(at * rate), static_cast<size_t>(seconds * rate), 0.0f);
    return signal;
}

struct EndingCase
{
    const char* name;
    keyMaterial::Signal signal;
    KeyEnding ending;
};

TEST(KeyOfAudio, EndsWhenAndWhyTheModelEnds)
{
    const double rate = 44100.0;
    using keyMaterial::Instrument;
    const EndingCase cases[] = {
        // Rests before and within: they count for the position in the recording, not for the time heard.
        {"cadence in A minor after rests",
         withRest(withRest(keyMaterial::render(keyMaterial::cadence({9, false}, 8.0), Instrument::piano, rate, 2, 8.0),
                           0.0, 2.0, rate),
                  2.5, 0.7, rate),
         KeyEnding::stableKey},
        {"noise", noise(10.5, rate), KeyEnding::maximumLength},
        {"a second of a chord loop",
         keyMaterial::render(keyMaterial::chordLoop({0, true}, 1.0), Instrument::organ, rate, 1, 1.0),
         KeyEnding::endOfRecording},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto expected = referenceEnding(c.signal, rate);
        ASSERT_EQ(expected.ending, c.ending); // the material does what it is here for
        const auto proposal = melvora::tools::keyOfAudio(c.signal, rate);
        EXPECT_EQ(proposal.ended, expected.ended);
        EXPECT_EQ(proposal.ending, expected.ending);
        EXPECT_DOUBLE_EQ(proposal.secondsHeard, static_cast<double>(expected.heard) / rate);
        EXPECT_DOUBLE_EQ(proposal.secondsIntoRecording, static_cast<double>(expected.position) / rate);
        if (expected.ended)
        {
            EXPECT_EQ(proposal.root, (expected.key + 9) % 12);
            EXPECT_EQ(proposal.major, expected.key < 12);
        }
    }
}
} // namespace
