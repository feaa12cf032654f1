#pragma once

// FundamentalDetector: finds the peaks of one analysis frame that are most likely fundamentals of
// harmonic sounds: a harmonic sieve whose winners, one per round, take their partials out of the
// residual before the next round scores the candidates again.
//
// Candidates are the peaks from 20 Hz up to the search top; a candidate collects the peaks up to
// 10 kHz within +-29 cents of one of its first 40 harmonics, harmonic h weighted 1/(2h - 1). Each
// iteration the candidate with the largest weighted sum of residual magnitudes wins, and the
// weighted share of its harmonics' residuals moves into its salience. Candidates with any salience
// are the result. A candidate more than 60 dB below the loudest peak up to 10 kHz is taken for
// noise: it collects no harmonics and never wins.
//
// Input: the frame's peaks sorted ascending by frequency; residuals start from the frame's
// magnitude (channel 0) at each peak's bin. Only the first peakCapacity peaks of a frame are read,
// and at most candidateCapacity() candidates (the lowest) are examined, so a dense spectrum can
// never overrun the tables.
// Allocation: init allocates everything (std::bad_alloc); detect, salienceOf and setF0Top allocate
// nothing and never throw. Thread: one at a time.

#include "dsp/engine/AnalysisFrame.h"
#include "dsp/engine/containers/Vector.h"

#include <memory>

class FundamentalDetector
{
public:
    // Sizes the tables for frames of up to peakCapacity peaks and a search top of sizingTop Hz
    // (which also becomes the search top). False, with nothing changed, unless sampleRate > 0,
    // peakCapacity >= 1 and sizingTop is finite.
    bool init(float sampleRate, int peakCapacity, float sizingTop);

    // The candidate peak indices, ascending, into out[0 .. count - 1]; count = 0 before init.
    // out should hold candidateCapacity() entries; a shorter out bounds the candidates examined.
    void detect(const AnalysisFrame& frame, Vector<int>& out, int& count) noexcept;

    // Salience of a candidate of the last detect; 0 for an index outside the peak tables.
    float salienceOf(int peakIndex) const noexcept;

    int candidateCapacity() const noexcept { return candidateSlots; }

    void setF0Top(float hz) noexcept { searchTop = hz; }

private:
    // Fills candidate slot's harmonic list: the peaks k = candidate .. last within tolerance of a
    // whole harmonic number.
    void sieve(int candidate, int slot, int last) noexcept;
    // The rounds: each winner moves its share of the residuals into its salience, until the
    // residuals fall to the stop fraction or the rounds run out. total: the residuals' sum;
    // bounded: see bestSlot.
    void explainAway(int lo, int candEnd, int hiEnd, double total, bool bounded) noexcept;
    // The slot of the round's winner, -1 for none. bounded: every residual is finite and >= 0, so
    // scores never grow and scores[] bound them from above; a candidate whose bound lies below the
    // best score needs no scoring. scores[fresh] is exact already (fresh -1: none is).
    int bestSlot(int slots, bool bounded, int fresh) noexcept;
    float score(int slot) const noexcept;

    bool initialised = false;
    float sampleRate = 0.0f;
    int peakCapacity = 0;
    float sizingTop = 0.0f;
    float searchTop = 0.0f;
    int candidateSlots = 0; // ceil(peakCapacity / (sampleRate / 2) * (sizingTop - 20)): 46 at 44100 Hz, N 4096
    float lowHz = 20.0f;
    float highHz = 10000.0f;
    float toleranceCents = 29.0f;
    float toleranceRatio = 0.0f; // 2^(toleranceCents / 1200), rounded once to float
    int harmonicCount = 40;
    float stopFraction = 0.01f;
    int maxIterations = 30;
    Vector<float> weights; // weights[h] = 1 / (2h - 1) for harmonic h >= 1; weights[0] = 0 for none
    std::unique_ptr<Vector<float>[]> candidateWeights; // per candidate slot, peakCapacity each
    std::unique_ptr<Vector<int>[]> candidateHarmonics; // peak indices matching candidateWeights
    Vector<int> harmonicCounts;                        // per candidate slot
    Vector<float> frequency; // by peak index: the peaks' frequencies, contiguous for the sieve
    Vector<int> harmonicOf;  // by peak index, scratch: the sieved candidate's harmonic number, 0 for none
    Vector<float> residual;  // by peak index
    Vector<float> scores;    // per candidate slot: its score when last computed
    Vector<float> salience;  // by peak index
};
