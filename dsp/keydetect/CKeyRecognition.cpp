/*
 * Turns 12-bin chroma vectors into 24 key scores for each of several profile sets and votes on an
 * overall key. The first accumulate with history builds the profiles once, widening each table by
 * the harmonic template and normalising it. scoreChroma matches the chroma against a set's major
 * and minor profiles and then adds triad and related-key terms. accumulate keeps one latest score
 * vector per set and, when asked, pushes it into that set's moving-average history. overallKey
 * reads the latest scores and the histories' running means, takes a best key from each, and votes
 * among four of them.
 */
#include "dsp/keydetect/CKeyRecognition.h"

#include "dsp/keydetect/KeyMath.h"
#include "dsp/vector/platform/Status.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace tvrtKeRoN
{
namespace
{
using Profile = std::array<float, 12>;

// Degree 0 is the tonic. Set 1: probe-tone ratings; set 2: the same with another minor profile;
// set 3: ratings from a corpus; set 0: plain scale membership.
constexpr std::array<std::array<Profile, 2>, CKeyRecognition::profileSets> keyProfiles{{
    {{{1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1}, {1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0.8f, 0.5f}}},
    {{{6.35f, 2.23f, 3.48f, 2.33f, 4.38f, 4.09f, 2.52f, 5.19f, 2.39f, 3.66f, 2.29f, 2.88f},
      {6.33f, 2.68f, 3.52f, 5.38f, 2.60f, 3.53f, 2.54f, 4.75f, 3.98f, 2.69f, 3.34f, 3.17f}}},
    {{{6.35f, 2.23f, 3.48f, 2.33f, 4.38f, 4.09f, 2.52f, 5.19f, 2.39f, 3.66f, 2.29f, 2.88f},
      {6.35f, 2.59f, 3.52f, 5.38f, 2.51f, 3.53f, 2.45f, 5.19f, 3.98f, 2.60f, 3.34f, 3.17f}}},
    {{{5, 2, 3.5f, 2, 4.5f, 4, 2, 4.5f, 2, 3.5f, 1.5f, 4}, {5, 2, 3.5f, 4.5f, 2, 4, 2, 4.5f, 3.5f, 2, 1.5f, 4}}},
}};

// Relative weights of the key itself, its dominant, its subdominant and its relative key.
constexpr float relatedWeights[4] = {1.0f, 0.1f, 0.1f, 0.05f};

// For positive h this equals 1/h.
float harmonicWeight(int h)
{
    return std::sqrt(1.0f / static_cast<float>(h * h));
}

// Callers pass sums of two indices in 0 .. 11, so the result stays in 0 .. 11.
int wrap(int i)
{
    return i % 12;
}
} // namespace

// The template sums to 1 + 0.5 + 0.25 = 1.75 on degree 0, 0.2 on degree 4 and 1/3 + 1/6 = 0.5 on
// degree 7.
CKeyRecognition::CKeyRecognition()
{
    // 1/h of harmonics 1 .. 6 on the pitch class above the note where each falls.
    harmonicTemplate[0] = harmonicWeight(1) + harmonicWeight(2) + harmonicWeight(4);
    harmonicTemplate[4] = harmonicWeight(5);
    harmonicTemplate[7] = harmonicWeight(3) + harmonicWeight(6);
    // If a later history fails to allocate, the earlier ones are deleted; the rest are still null
    // from value-initialisation, and deleting null does nothing.
    try
    {
        for (auto& history : histories)
            history = new CMovingAverage(historyLength, keyCount, CMovingAverage::triangular);
    }
    catch (const std::bad_alloc&)
    {
        for (auto* history : histories)
            delete history;
        throw;
    }
}

CKeyRecognition::~CKeyRecognition()
{
    for (auto* history : histories)
        delete history;
}

int CKeyRecognition::create(CKeyRecognition*& out)
{
    out = nullptr;
    // out is cleared first, so a throwing allocation leaves it null.
    out = new CKeyRecognition(); // std::bad_alloc leaves out null
    return tvrfStatus::ok;
}

int CKeyRecognition::release(CKeyRecognition*& p) noexcept
{
    if (p == nullptr)
        return tvrfStatus::invalidArgument;
    delete p;
    p = nullptr;
    return tvrfStatus::ok;
}

// Each degree s spreads table[s] times template[k] onto degree s + k; a tonic weight of 1 adds
// 1.75 to degree 0, 0.2 to degree 4 and 0.5 to degree 7. Each profile is then normalised to sum 1.
void CKeyRecognition::initProfiles() noexcept
{
    for (int set = 0; set < profileSets; ++set)
        for (int mode = 0; mode < 2; ++mode)
        {
            const Profile& table = keyProfiles[static_cast<size_t>(set)][static_cast<size_t>(mode)];
            Profile& profile = profiles[static_cast<size_t>(set)][static_cast<size_t>(mode)];
            profile = table;
            if (useHarmonicTemplate)
                for (int s = 0; s < 12; ++s)
                    for (int k = 0; k < 12; ++k)
                        profile[static_cast<size_t>(wrap(s + k))] +=
                            table[static_cast<size_t>(s)] * harmonicTemplate[static_cast<size_t>(k)];
            normaliseSum(profile.data(), 12);
        }
    needsInitialisation = false;
}

// For key k, chroma bin k + j is compared with profile degree j. In mode 0 the distance d turns
// into the similarity (1 - d)^2, so an exact match scores 1.
void CKeyRecognition::matchProfiles(const float* c, const float* profile, float* out) const noexcept
{
    for (int k = 0; k < 12; ++k)
    {
        float sum = 0.0f;
        for (int j = 0; j < 12; ++j)
        {
            const float a = c[wrap(k + j)];
            sum += distanceMode == 0 ? (a - profile[j]) * (a - profile[j]) : a * profile[j];
        }
        out[k] = distanceMode == 0 ? (1.0f - std::sqrt(sum)) * (1.0f - std::sqrt(sum)) : sum;
    }
}

// The weights are divided by their total of 1.25, giving 0.8 for the key itself, 0.08 each for
// dominant and subdominant, and 0.04 for the relative key. A major key's relative minor sits at k
// + 9; a minor key's relative major at k + 3.
void CKeyRecognition::mixRelatedKeys(float* scores) noexcept
{
    float total = 0.0f;
    for (const float w : relatedWeights)
        total += w;
    const float self = relatedWeights[0] / total;
    const float fifth = relatedWeights[1] / total;
    const float fourth = relatedWeights[2] / total;
    const float relative = relatedWeights[3] / total;

    float major[12], minor[12];
    // Copies are taken so that the mixing reads the unmixed scores, not values already rewritten
    // for earlier keys.
    std::copy_n(scores, 12, major);
    std::copy_n(scores + 12, 12, minor);
    for (int k = 0; k < 12; ++k)
    {
        scores[k] =
            self * major[k] + fifth * major[wrap(k + 7)] + fourth * major[wrap(k + 5)] + relative * minor[wrap(k + 9)];
        scores[12 + k] =
            self * minor[k] + fifth * minor[wrap(k + 7)] + fourth * minor[wrap(k + 5)] + relative * major[wrap(k + 3)];
    }
}

// Multiplies every score by the gap between the best and the runner-up; a tie makes all scores 0.
void CKeyRecognition::applyContrast(float* scores) noexcept
{
    int best = 0;
    const float top = argMax(scores, &best, keyCount);
    float second = -1e37f;
    for (int i = 0; i < keyCount; ++i)
        if (i != best)
            second = std::max(second, scores[i]);
    for (int i = 0; i < keyCount; ++i)
        scores[i] *= top - second;
}

void CKeyRecognition::scoreChroma(float* c, float* scores, int set) noexcept
{
    // factor is 1 plus the chroma sum before normalisation; with scaleByChromaSum off it stays 1
    // and the final loop changes nothing.
    float factor = 1.0f;
    if (scaleByChromaSum)
        for (int j = 0; j < 12; ++j)
            factor += c[j];
    // The caller's chroma is normalised in place and stays so after the call.
    normaliseSum(c, 12);

    const auto& pair = profiles[static_cast<size_t>(set)];
    matchProfiles(c, pair[0].data(), scores);
    matchProfiles(c, pair[1].data(), scores + 12);

    // Major triads weigh root, +4 and +7; minor triads root, +3 and +7; each gets 0.75, 0.5 and
    // 0.5.
    if (useTriads)
        for (int k = 0; k < 12; ++k)
        {
            scores[k] += 0.75f * c[k] + 0.5f * c[wrap(k + 4)] + 0.5f * c[wrap(k + 7)];
            scores[12 + k] += 0.75f * c[k] + 0.5f * c[wrap(k + 3)] + 0.5f * c[wrap(k + 7)];
        }
    if (useRelatedKeys)
        mixRelatedKeys(scores);
    normaliseSum(scores, keyCount);
    if (useContrast)
        applyContrast(scores);
    for (int i = 0; i < keyCount; ++i)
        scores[i] *= factor;
}

int CKeyRecognition::accumulate(float* chroma, int noHistory) noexcept
{
    if (noHistory == 0)
    {
        // Profiles are built only here, on the first accumulate that enters the histories.
        if (needsInitialisation)
            initProfiles();
        float scores[keyCount];
        for (int set = 0; set < profileSets; ++set)
        {
            scoreChroma(chroma, scores, set);
            histories[static_cast<size_t>(set)]->push(scores);
        }
    }
    for (int set = 0; set < profileSets; ++set)
        scoreChroma(chroma, latest[static_cast<size_t>(set)].data(), set);
    return tvrfStatus::ok;
}

int CKeyRecognition::overallKey(int* candidates, float* confidences, float* keyScores) const noexcept
{
    // Every set's history is pushed together, so set 0's count stands for all of them.
    if (histories[0]->getPushes() == 0)
        return tvrfStatus::noAnalysisData;
    if (keyScores != nullptr)
        std::fill_n(keyScores, keyCount, 0.0f);

    for (int i = 0; i < candidateCount; ++i)
    {
        // Entries 0 .. 3 are the latest scores of sets 0 .. 3; entries 4 .. 7 are the running
        // means of every push into each history, not the windowed average.
        const float* source = i < profileSets ? latest[static_cast<size_t>(i)].data()
                                              : histories[static_cast<size_t>(i - profileSets)]->getMeans();
        float v[keyCount];
        std::copy_n(source, keyCount, v);
        const float best = argMax(v, &candidates[i], keyCount);
        if (candidates[i] >= 0)
            v[candidates[i]] = 0.0f;
        int ignored = 0;
        const float second = argMax(v, &ignored, keyCount);
        // The confidence comes from the gap to the runner-up: a gap of 0.0001 gives 50 * 0.01 =
        // 0.5, and 0.0004 or more reaches the cap of 1.
        confidences[i] = std::min(1.0f, 50.0f * std::sqrt(std::max(0.0f, best - second)));
        if (keyScores != nullptr && (i == 1 || i == 2 || i == 5 || i == 6))
            for (int k = 0; k < keyCount; ++k)
                keyScores[k] += source[k];
    }

    int votes[keyCount] = {};
    // The voters are the latest scores and the history means of sets 1 and 2.
    for (const int voter : {1, 2, 5, 6})
        if (candidates[voter] >= 0)
            ++votes[candidates[voter]];
    // A tie goes to the lowest key index; with no valid votes, key 0 wins with 0 votes.
    int winner = 0;
    for (int k = 1; k < keyCount; ++k)
        if (votes[k] > votes[winner])
            winner = k;

    candidates[0] = winner;
    // The right-hand side still reads set 0's own confidence in confidences[0]. Four votes with
    // the four latest confidences all at 1 give 4 * 0.0625 * 4 = 1.
    confidences[0] = static_cast<float>(votes[winner]) * 0.0625f *
                     (confidences[0] + confidences[1] + confidences[2] + confidences[3]);
    if (keyScores != nullptr)
        normaliseSum(keyScores, keyCount);
    return tvrfStatus::ok;
}
} // namespace tvrtKeRoN
