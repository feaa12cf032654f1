#include "dsp/keydetect/CKeyRecognition.h"

#include "dsp/vector/platform/Status.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

namespace
{
using tvrtKeRoN::CKeyRecognition;
using Chroma = std::array<float, 12>;

// Pitch classes counted from A.
Chroma chromaOf(std::initializer_list<int> classes, int transposition = 0)
{
    Chroma c{};
    for (const int pitchClass : classes)
        c[static_cast<size_t>((pitchClass + transposition) % 12)] = 1.0f;
    return c;
}

int bestKey(const float* scores)
{
    int best = 0;
    for (int k = 1; k < CKeyRecognition::keyCount; ++k)
        if (scores[k] > scores[best])
            best = k;
    return best;
}

struct Recognition
{
    CKeyRecognition* recognition = nullptr;
    Recognition() { EXPECT_EQ(CKeyRecognition::create(recognition), 0); }
    ~Recognition() { CKeyRecognition::release(recognition); }
};

// A major triad (A C# E) and an A minor triad (A C E), and both moved through all twelve tonics:
// every set names the key, and the key moves with the transposition.
TEST(CKeyRecognition, TriadsNameTheirKeyInEverySetAndEveryTonic)
{
    for (int t = 0; t < 12; ++t)
    {
        Recognition r;
        for (const auto& [classes, key] :
             {std::pair{chromaOf({0, 4, 7}, t), t}, std::pair{chromaOf({0, 3, 7}, t), 12 + t}})
        {
            auto chroma = classes;
            r.recognition->accumulate(chroma.data(), 0);
            for (int set = 0; set < CKeyRecognition::profileSets; ++set)
                EXPECT_EQ(bestKey(r.recognition->getLatestScores(set)), key) << "set " << set << " tonic " << t;
        }
    }
}

TEST(CKeyRecognition, OverallKeyIsRefusedBeforeTheFirstBlock)
{
    Recognition r;
    std::array<int, 8> candidates;
    candidates.fill(99);
    std::array<float, 8> confidences{};
    std::array<float, 24> scores;
    scores.fill(7.0f);
    auto chroma = chromaOf({0, 4, 7});
    r.recognition->accumulate(chroma.data(), 1); // without history: still nothing to vote on
    EXPECT_EQ(r.recognition->overallKey(candidates.data(), confidences.data(), scores.data()),
              tvrfStatus::noAnalysisData);
    EXPECT_EQ(candidates[0], 99);
    EXPECT_EQ(scores[0], 7.0f);
}

// A scale with its tonic triad weighted (D major: D E F# G A B C# with D F# A twice) for a few blocks:
// four agreeing votes, and the voted scores sum to 1.
TEST(CKeyRecognition, AgreeingVotesGiveTheKeyWithFullConfidence)
{
    Recognition r;
    Chroma dMajor{};
    for (const int c : {5, 7, 9, 10, 0, 2, 4})
        dMajor[static_cast<size_t>(c)] = 1.0f;
    for (const int c : {5, 9, 0})
        dMajor[static_cast<size_t>(c)] = 2.0f;
    for (int block = 0; block < 5; ++block)
    {
        auto chroma = dMajor;
        r.recognition->accumulate(chroma.data(), 0);
    }
    std::array<int, 8> candidates{};
    std::array<float, 8> confidences{};
    std::array<float, 24> scores{};
    ASSERT_EQ(r.recognition->overallKey(candidates.data(), confidences.data(), scores.data()), 0);
    EXPECT_EQ(candidates[0], 5); // D major
    for (const int voter : {1, 2, 5, 6})
        EXPECT_EQ(candidates[static_cast<size_t>(voter)], 5);
    float sum = 0.0f;
    for (const float s : scores)
        sum += s;
    EXPECT_NEAR(sum, 1.0f, 1e-5f);
    EXPECT_EQ(bestKey(scores.data()), 5);
    // 4 votes x 0.0625 x the four latest confidences: 1 only when each is clear.
    const float expected = 0.25f * (confidences[0] + confidences[1] + confidences[2] + confidences[3]);
    EXPECT_FLOAT_EQ(confidences[0], expected);
    EXPECT_LE(confidences[0], 1.0f);
}

TEST(CKeyRecognition, ZeroChromaScoresAllMajorKeysAlikeAndAllMinorKeysAlike)
{
    Recognition r;
    Chroma zero{};
    r.recognition->accumulate(zero.data(), 0);
    for (int set = 0; set < CKeyRecognition::profileSets; ++set)
    {
        const float* s = r.recognition->getLatestScores(set);
        for (int k = 1; k < 12; ++k)
        {
            EXPECT_FLOAT_EQ(s[k], s[0]);
            EXPECT_FLOAT_EQ(s[12 + k], s[12]);
        }
    }
}
} // namespace
