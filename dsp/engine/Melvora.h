#pragma once

// The engine behind MelvoraIf (see there for the contract). Per hop of H = N/8 samples: the
// caller's audio collects into frames of N samples (mid/side encoded for stereo), the analyser
// turns each into an analysis frame and hands back the one L hops older with its ratios decided,
// the resynthesiser emits H samples from it, and the output is aligned to
// getLatency() = N/2 + N/2 + L·H samples. Analysis frames come from a pool that the resynthesiser
// hands them back to.
//
// Allocation: init allocates everything (std::bad_alloc passes on); process, flush, reset and
// every setter allocate nothing. Thread: one at a time.

#include "dsp/engine/AnalysisFramePool.h"
#include "dsp/engine/CBuffSrc.h"
#include "dsp/engine/CTBuffer.h"
#include "dsp/engine/FrameWindow.h"
#include "dsp/engine/MelvoraIf.h"
#include "dsp/engine/MidSideCoder.h"
#include "dsp/engine/PitchRegion.h"
#include "dsp/engine/Resynthesiser.h"
#include "dsp/engine/SpectralAnalyser.h"
#include "dsp/engine/containers/Vector.h"

#include <memory>

class Melvora final : public MelvoraIf
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int notes = 12;

    Melvora(float sampleRateIn, int channelsIn, int fftSizeIn, int hopSizeIn, int blockSizeIn);
    ~Melvora() override = default;
    Melvora(const Melvora&) = delete;
    Melvora& operator=(const Melvora&) = delete;

    // 0, or 2 for more than two channels or sizes the analyser or resynthesiser refuse.
    int init();

    int process(const float* const* in, int n, float** out) noexcept override;
    int flush(float** out) noexcept override;
    int reset() noexcept override;
    int setBlockSize(int blockSizeIn) noexcept override;
    int getOutputDelay() const noexcept override;
    int getLatency() const noexcept override;
    int setNoteShift(int note, float semitones) noexcept override;
    float getNoteShift(int note) const noexcept override;
    int setNoteEnabled(int note, bool enabled) noexcept override;
    bool isNoteEnabled(int note) const noexcept override;
    int setInputReference(float hz) noexcept override;
    float getInputReference() const noexcept override { return inputReference; }
    int setOutputReference(float hz) noexcept override;
    float getOutputReference() const noexcept override { return outputReference; }
    int setSensitivity(float x) noexcept override;
    float getSensitivity() const noexcept override { return sensitivity; }
    int setTransients(float x) noexcept override;
    float getTransients() const noexcept override { return transients; }
    int setSmoothing(float ms) noexcept override;
    float getSmoothing() const noexcept override { return smoothing; }
    int setPitchCorrect(float x) noexcept override;
    float getPitchCorrect() const noexcept override;
    void getPitchClassDisplay(float* twelve) noexcept override;

    // Read-only views for checking the configuration and the note grid.
    int getFftSize() const noexcept { return fftSize; }
    int getHopSize() const noexcept { return hopSize; }
    int getFramePoolSize() const noexcept { return framePool.getSize(); }
    // The regions of the last grid rebuild (at the start of a process call after a shift or enable
    // change), in note-then-octave order.
    const PitchRegion* getNoteRegions() const noexcept { return noteRegions[0]; }
    int getNoteRegionCount() const noexcept { return noteRegionCount; }

private:
    // Takes the hop read into the frame window, and analyses a frame once N samples are there;
    // true when the resynthesiser emitted a hop into hopVectors.
    bool processHop() noexcept;
    void updateNoteRegions() noexcept;
    void restartAlignment() noexcept;
    bool validNote(int note) const noexcept { return note >= 0 && note < notes; }

    static constexpr int octaves = 7;
    // Construction parameters of the analyser and resynthesiser. Vibrato rate and depth with the
    // region half width fix the look-ahead: 55.86 ms.
    static constexpr float vibratoRate = 5.9f;      // Hz
    static constexpr float vibratoDepth = 98.0f;    // cents
    static constexpr float regionHalfWidth = 50.0f; // cents
    static constexpr float ringMs = 300.0f;
    static constexpr int transientWindow = 30;
    static constexpr float f0Top = 1000.0f;     // Hz
    static constexpr float trackLength = 23.0f; // ms

    float sampleRate;
    int fftSize; // N
    int hopSize; // H = N/8
    int channels;

    MidSideCoder midSide;
    SpectralAnalyser analyser;
    Resynthesiser resynthesiser;
    AnalysisFramePool framePool;

    int blockSize;
    int producedCount = 0; // samples the resynthesiser emitted, from -N/2, until aligned
    int alignOffset = 0;   // before alignment: input samples fed minus the latency; then N/2
    bool aligned = false;
    FrameWindow frameWindow; // collects hops into frames of N
    CBuffSrc outputBuffer;
    CBuffSrc inputBuffer;      // starts with N/2 zeros
    CTBuffer<float> silentHop; // H zeros per channel, output while nothing is emitted
    float* hopPointers[maxChannels] = {};
    std::unique_ptr<Vector<float>[]> hopVectors; // the hop the resynthesiser emits, H each

    float sensitivity = 0.0f;
    float transients = 0.0f;
    float smoothing = 0.0f;
    float inputReference = 440.0f;
    float outputReference = 440.0f;
    bool gridDirty = true;
    CTBuffer<PitchRegion> noteRegions;
    int noteRegionCount = 0;
    CTBuffer<float> noteShifts;
    CTBuffer<bool> noteEnabled;
    Vector<float> display; // twelve pitch-class intensities
};
