#pragma once

// Each hop, analyses the newest N input samples into an AnalysisFrame (spectra, channel-0 magnitude
// and instantaneous frequency, peaks with regions, transient states, gains and shift ratios), keeps
// a ring of the last A frames, and hands back the frame that is L hops old, whose ratios were
// decided with L frames of look-ahead. With two channels it receives mid (0) and side (1); every
// decision is taken on channel 0.
//
// Frames handed to analyse must be initialised for N, at least `channels` channels and
// peakCapacity() peaks, with N samples per input channel; any other frame is refused (null, and
// nothing changes). Peaks are sorted by frequency, NaN frequencies last.
// Allocation: init allocates everything (std::bad_alloc passes on); analyse allocates nothing.
// Thread: one at a time. The ring stores pointers to frames the caller owns (the engine's pool).

#include "dsp/engine/AnalysisFrame.h"
#include "dsp/engine/AnalysisRing.h"
#include "dsp/engine/ComplexVector.h"
#include "dsp/engine/FrequencyEstimator.h"
#include "dsp/engine/FundamentalDetector.h"
#include "dsp/engine/PartialTracker.h"
#include "dsp/engine/PeakPicker.h"
#include "dsp/engine/PitchRegion.h"
#include "dsp/engine/TimeReassignment.h"
#include "dsp/engine/TrackSmoother.h"
#include "dsp/engine/TransientDetector.h"
#include "dsp/engine/containers/Vector.h"

#include <vector>

class CtvrfFFT_If;

struct SpectralAnalyserConfig
{
    float sampleRate = 44100.0f;
    int fftSize = 4096; // N
    int hopSize = 512;  // H
    int channels = 1;
    std::vector<PitchRegion> regions;
    float f0Top = 1000.0f; // Hz
    int transientWindow = 30;
    float ringMs = 300.0f;
    float vibratoRate = 5.9f;      // Hz
    float vibratoDepth = 98.0f;    // cents
    float regionHalfWidth = 50.0f; // cents
    float trackLength = 23.0f;     // ms
};

// Milliseconds of look-ahead for a region half width h and a vibrato of depth d cents at rate r Hz.
float lookAheadMs(float halfWidthCents, float depthCents, float rateHz) noexcept;

class SpectralAnalyser
{
public:
    SpectralAnalyser() noexcept;
    ~SpectralAnalyser();
    SpectralAnalyser(const SpectralAnalyser&) = delete;
    SpectralAnalyser& operator=(const SpectralAnalyser&) = delete;

    // False, not initialised, unless the rate is positive, N a power of two >= 4 that the FFT
    // accepts, 1 <= H <= N, channels >= 1, transientWindow >= 2 and the times finite and >= 0.
    // Settings made before keep their values, except those the config carries.
    bool init(const SpectralAnalyserConfig& config);

    // Analyses input[c] (N samples per channel) into frame, which joins the ring. Returns the
    // frame L hops older, or null while the ring is not filled that far.
    AnalysisFrame* analyse(AnalysisFrame& frame, const Vector<float>* input) noexcept;

    // Empties the ring; tracks, transient history and previous phases are kept.
    void clearRing() noexcept;

    int latency() const noexcept;         // N/2 + L·H
    int ringLength() const noexcept;      // A
    int lookAheadFrames() const noexcept; // L
    int peakCapacity() const noexcept;    // N/4

    // Copied and sorted by centre; init reserves room for 128 (or the config's count), and regions
    // beyond that room are left out.
    void setRegions(const PitchRegion* regions, int count) noexcept;
    // Twelve pitch-class intensities (class 0 = C) of the newest frame, summing to 1; zeros before it.
    void pitchClassDisplay(Vector<float>& twelve, float reference) const noexcept;

    // The vibrato setters move L, never beyond the L0 that init sized the ring for.
    void setVibratoRate(float hz) noexcept;
    void setVibratoDepth(float cents) noexcept;
    void setTransientWindow(int n) noexcept;
    void setF0Floor(float hz) noexcept;
    void setF0Top(float hz) noexcept;
    void setHarmonics(int n) noexcept;
    void setHarmonicTolerance(float cents) noexcept;
    void setThresholdDb(float db) noexcept;
    void setTrackerTolerance(float cents) noexcept;
    void setTrackerHold(float ms) noexcept;
    void setHarmonicLimit(float hz) noexcept;
    void setTransientThreshold(float t) noexcept;
    void setTransientHold(float ms) noexcept;
    void setReleaseGain(float g) noexcept;
    void setSmoothing(float ms) noexcept;
    void setPitchCorrect(float x) noexcept;
    float getPitchCorrect() const noexcept;

private:
    bool fits(const AnalysisFrame& frame, const Vector<float>* input) const noexcept;
    int framesFor(float ms) const noexcept; // ceil(ms / 1000 * sampleRate / H), 0 for NaN or below
    void updateLookAhead() noexcept;
    void applyParameters() noexcept;
    void mapRegions(AnalysisFrame& frame) const noexcept;
    void selectCandidates(const AnalysisFrame& frame) noexcept;
    void releaseFft() noexcept;

    bool initialised = false;
    int lookAhead = 0;        // L, from the vibrato setters: the frame whose ratios are decided
    int initialLookAhead = 0; // L0, from init: sizes the ring, sets latency and the frame returned
    int bins = 0;             // N/2 + 1
    float lookAheadTimeMs = 0.0f;
    float sampleRate = 0.0f;
    int fftSize = 0;
    int hopSize = 0;
    int channels = 0;
    std::vector<PitchRegion> regions; // ascending by centre, room reserved at init

    float f0Top = 1000.0f;
    int transientWindow = 30;
    float ringMs = 300.0f;
    float vibratoRate = 5.9f;
    float vibratoDepth = 98.0f;
    float regionHalfWidth = 50.0f;
    float trackLength = 23.0f;
    // Until set, the values the engine gives at Sensitivity 0.25, Transients 1 and Smoothing 46 ms.
    float f0Floor = 20.0f;
    float smoothingMs = 46.0f;
    float thresholdDb = -10.0f;
    int harmonics = 40;
    float harmonicLimitHz = 3000.0f;
    float harmonicTolerance = 25.0f; // cents
    float vibratoRateSet = 5.9f;
    float vibratoDepthSet = 98.0f;
    float pitchCorrect = 0.0f;
    float transientHoldMs = 30.0f;
    float transientThreshold = -0.3f;
    float releaseGain = 1.0f;
    float trackerHoldMs = 23.0f;
    float trackerToleranceCents = 50.0f;

    PeakPicker peakPicker;
    FrequencyEstimator frequencyEstimator;
    TimeReassignment timeReassignment;
    TransientDetector transientDetector;
    FundamentalDetector fundamentalDetector;
    PartialTracker tracker;
    TrackSmoother smoother;
    CtvrfFFT_If* fft = nullptr;                 // N points, pad 1, Hann
    int (*destroyFft)(CtvrfFFT_If*&) = nullptr; // of the level that created fft
    AnalysisRing ring;                          // A frames
    Vector<int> candidates;                     // peak indices of the newest frame's fundamentals, ascending
    int candidateCount = 0;
    ComplexVector rotation; // e^(ikP), P = (N - 1) / 2 * 2 pi / N: time origin to the frame centre
    Vector<float> phase;
};
