#pragma once

// Key recognition: 24 key scores (0 .. 11 major on A .. G#, 12 .. 23 minor on the same tonics) of a
// chroma vector (0 = A) against four sets of key profiles, each widened by the harmonics of its
// notes, plus a triad term and a share of the related keys (dominant, subdominant, relative).
// For each set it keeps the scores of the latest chroma and the mean over every analysed block;
// the overall key is the vote of sets 1 and 2, latest and mean, with a confidence in 0 .. 1 that
// reaches 1 only when all four agree and the latest candidates stand clear of their runners-up.
// Allocation: create only (std::bad_alloc propagates); accumulate and overallKey allocate nothing,
// also on the first block. One thread.

#include "dsp/keydetect/CMovingAverage.h"
#include "dsp/keydetect/HookAllocated.h"

#include <array>

namespace tvrtKeRoN
{
class CKeyRecognition : public HookAllocated
{
public:
    static constexpr int keyCount = 24;
    static constexpr int profileSets = 4;
    static constexpr int historyLength = 20;
    static constexpr int candidateCount = 8;

    // out := a new recognition with its histories; 0. std::bad_alloc propagates.
    static int create(CKeyRecognition*& out);
    // 5000003 for null; otherwise deletes, nulls, 0.
    static int release(CKeyRecognition*& p) noexcept;

    virtual ~CKeyRecognition();

    // Scores chroma (normalised in place) with every set; with noHistory 0 the scores also enter the
    // histories. 0.
    int accumulate(float* chroma, int noHistory) noexcept;
    // scores[24] of chroma (normalised in place) against one set.
    void scoreChroma(float* chroma, float* scores, int set) noexcept;
    // candidates[8] and confidences[8]: [0] the voted key and its confidence, [1 .. 3] the latest
    // scores' best keys of sets 1 .. 3, [4 .. 7] the best keys of the four histories' means.
    // keyScores (24, may be null): the normalised sum of the four voting score vectors.
    // 5000002 before the first block with history, nothing written.
    int overallKey(int* candidates, float* confidences, float* keyScores) const noexcept;

    const float* getLatestScores(int set) const noexcept { return latest[static_cast<size_t>(set)].data(); }

private:
    CKeyRecognition();

    void initProfiles() noexcept;
    void matchProfiles(const float* chroma, const float* profile, float* out) const noexcept;
    static void mixRelatedKeys(float* scores) noexcept;
    static void applyContrast(float* scores) noexcept;

    std::array<std::array<float, keyCount>, profileSets> latest{};
    std::array<float, 12> harmonicTemplate{};
    std::array<CMovingAverage*, profileSets> histories{};
    int distanceMode = 0; // 0 Euclidean similarity, 1 dot product
    bool needsInitialisation = true;
    bool useHarmonicTemplate = true;
    bool useTriads = true;
    bool useRelatedKeys = true;
    bool useContrast = false;
    bool scaleByChromaSum = false;
    std::array<std::array<std::array<float, 12>, 2>, profileSets> profiles{}; // [set][major, minor][degree]
};
} // namespace tvrtKeRoN
