#pragma once

// Double-precision model of the key detector's recognition, written from the formulas and sharing
// no code with the detector: the four profile sets widened by the harmonics of their notes, the 24
// scores of a chroma (distance to each rotated profile, the triad term, the related keys), the mean
// scores over all blocks, and the vote of sets 1 and 2 (latest and mean) with its confidence.
// Keys: 0 .. 11 major on A .. G#, 12 .. 23 minor on the same tonics; chroma index 0 is A.

#include "tests/dsp/keydetect/reference/ReferenceChroma.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace keyReference
{
using Scores = std::array<double, 24>;

struct Vote
{
    int key = -1;
    double score = 0.0;
    Scores keyScores{};           // normalised sum of the four voting score vectors
    double smallestVoterGap = 0;  // best minus second of the closest voter: a near tie may flip it
    int votes = 0;                // for the winner
    std::array<double, 4> gaps{}; // best minus second of the latest scores of each set

    // How far the score may move when every score may be off by scoreError: each confidence
    // 50 sqrt(gap) is steep near a small gap, and flat once clamped at 1.
    double scoreTolerance(double scoreError) const
    {
        double spread = 0.0;
        for (const double gap : gaps)
            spread += confidence(gap + 2.0 * scoreError) - confidence(gap - 2.0 * scoreError);
        return votes * 0.0625 * spread;
    }

    // The most the score can be with those errors, should all four voters agree.
    double highestScore(double scoreError) const
    {
        double sum = 0.0;
        for (const double gap : gaps)
            sum += confidence(gap + 2.0 * scoreError);
        return 4 * 0.0625 * sum;
    }

private:
    static double confidence(double gap) { return std::min(1.0, 50.0 * std::sqrt(std::max(0.0, gap))); }
};

class Recognition
{
public:
    static constexpr int sets = 4;

    Recognition()
    {
        static constexpr double table[sets][2][12] = {
            {{1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1}, {1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0.8, 0.5}},
            {{6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88},
             {6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17}},
            {{6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88},
             {6.35, 2.59, 3.52, 5.38, 2.51, 3.53, 2.45, 5.19, 3.98, 2.60, 3.34, 3.17}},
            {{5, 2, 3.5, 2, 4.5, 4, 2, 4.5, 2, 3.5, 1.5, 4}, {5, 2, 3.5, 4.5, 2, 4, 2, 4.5, 3.5, 2, 1.5, 4}},
        };
        // Harmonics 1 .. 6 at 1/h on the pitch class where each falls: 1, 2, 4 on the note, 5 a major
        // third above, 3 and 6 a fifth above.
        std::array<double, 12> harmonics{};
        harmonics[0] = 1.0 + 1.0 / 2 + 1.0 / 4;
        harmonics[4] = 1.0 / 5;
        harmonics[7] = 1.0 / 3 + 1.0 / 6;
        for (int set = 0; set < sets; ++set)
            for (int mode = 0; mode < 2; ++mode)
            {
                auto& p = profiles[static_cast<size_t>(set)][static_cast<size_t>(mode)];
                for (int j = 0; j < 12; ++j)
                    p[static_cast<size_t>(j)] = table[set][mode][j];
                for (int s = 0; s < 12; ++s)
                    for (int k = 0; k < 12; ++k)
                        p[static_cast<size_t>((s + k) % 12)] += table[set][mode][s] * harmonics[static_cast<size_t>(k)];
                normaliseSum(p.data(), 12);
            }
    }

    Scores score(Chroma c, int set) const
    {
        normaliseSum(c.data(), 12);
        const auto at = [&](int i) { return c[static_cast<size_t>(i % 12)]; };
        Scores raw{};
        for (int mode = 0; mode < 2; ++mode)
        {
            const auto& p = profiles[static_cast<size_t>(set)][static_cast<size_t>(mode)];
            for (int k = 0; k < 12; ++k)
            {
                double squares = 0.0;
                for (int j = 0; j < 12; ++j)
                    squares += std::pow(at(k + j) - p[static_cast<size_t>(j)], 2);
                raw[static_cast<size_t>(12 * mode + k)] = std::pow(1.0 - std::sqrt(squares), 2);
            }
        }
        for (int k = 0; k < 12; ++k)
        {
            raw[static_cast<size_t>(k)] += 0.75 * at(k) + 0.5 * at(k + 4) + 0.5 * at(k + 7);
            raw[static_cast<size_t>(12 + k)] += 0.75 * at(k) + 0.5 * at(k + 3) + 0.5 * at(k + 7);
        }
        // The key itself, its dominant, its subdominant and its relative, weighted 1 : 0.1 : 0.1 : 0.05.
        const double total = 1.25;
        const auto major = [&](int i) { return raw[static_cast<size_t>(i % 12)]; };
        const auto minor = [&](int i) { return raw[static_cast<size_t>(12 + i % 12)]; };
        Scores mixed{};
        for (int k = 0; k < 12; ++k)
        {
            mixed[static_cast<size_t>(k)] =
                (major(k) + 0.1 * major(k + 7) + 0.1 * major(k + 5) + 0.05 * minor(k + 9)) / total;
            mixed[static_cast<size_t>(12 + k)] =
                (minor(k) + 0.1 * minor(k + 7) + 0.1 * minor(k + 5) + 0.05 * major(k + 3)) / total;
        }
        normaliseSum(mixed.data(), 24);
        return mixed;
    }

    // Scores of one analysed block: they become the latest and enter the means.
    void accumulate(const Chroma& c)
    {
        ++blocks;
        for (int set = 0; set < sets; ++set)
        {
            latest[static_cast<size_t>(set)] = score(c, set);
            for (size_t k = 0; k < 24; ++k)
                means[static_cast<size_t>(set)][k] =
                    ((blocks - 1) * means[static_cast<size_t>(set)][k] + latest[static_cast<size_t>(set)][k]) / blocks;
        }
    }

    // The vote over the latest scores of chroma c (or, without it, of the last block) and the means.
    Vote vote(const Chroma* c = nullptr) const
    {
        Vote result;
        if (blocks == 0)
            return result;
        std::array<int, 8> candidates{};
        std::array<double, 8> confidences{};
        result.smallestVoterGap = 1e9;
        for (size_t i = 0; i < 8; ++i)
        {
            const Scores v = i >= 4 ? means[i - 4] : c != nullptr ? score(*c, static_cast<int>(i)) : latest[i];
            size_t best = 0;
            for (size_t k = 1; k < 24; ++k)
                if (v[k] > v[best])
                    best = k;
            double second = best == 0 ? v[1] : v[0];
            for (size_t k = 0; k < 24; ++k)
                if (k != best)
                    second = std::max(second, v[k]);
            second = std::max(second, 0.0); // the best is set to 0 before the second is looked for
            candidates[i] = static_cast<int>(best);
            confidences[i] = std::min(1.0, 50.0 * std::sqrt(v[best] - second));
            if (i < 4)
                result.gaps[i] = v[best] - second;
            if (i == 1 || i == 2 || i == 5 || i == 6)
            {
                result.smallestVoterGap = std::min(result.smallestVoterGap, v[best] - second);
                for (size_t k = 0; k < 24; ++k)
                    result.keyScores[k] += v[k];
            }
        }
        std::array<int, 24> votes{};
        for (const size_t voter : {1u, 2u, 5u, 6u})
            ++votes[static_cast<size_t>(candidates[voter])];
        int winner = 0;
        for (int k = 1; k < 24; ++k)
            if (votes[static_cast<size_t>(k)] > votes[static_cast<size_t>(winner)])
                winner = k;
        result.key = winner;
        result.votes = votes[static_cast<size_t>(winner)];
        result.score = votes[static_cast<size_t>(winner)] * 0.0625 *
                       (confidences[0] + confidences[1] + confidences[2] + confidences[3]);
        normaliseSum(result.keyScores.data(), 24);
        return result;
    }

    const Scores& latestScores(int set) const { return latest[static_cast<size_t>(set)]; }

private:
    std::array<std::array<std::array<double, 12>, 2>, sets> profiles{};
    std::array<Scores, sets> latest{};
    std::array<Scores, sets> means{};
    double blocks = 0;
};
} // namespace keyReference
