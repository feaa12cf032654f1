#pragma once

// Resynthesiser: one output hop of H samples per channel for every analysed frame, by inverse FFT,
// Hann synthesis window and overlap-add.
//
// The frame's spectra arrive with their time origin at the frame centre (the analyser's rotation);
// each peak's region is copied when steady and left in place by its ratio, shifted otherwise,
// rebuilt from the last frame in which it was steady when in attack, and passed with only its
// steady part shifted when in release.
// The origin is then restored, and the overlap-add is normalised by the sum of the other frames'
// window squares at each position (seven at H = N/8), leaving a gain ripple below 1 % within a
// hop. With every region steady, ratio 1 and gain 1 the output is the input delayed by
// latency() = N/2 samples, when frame j holds input samples jH - N/2 .. jH + N/2 - 1.
//
// The last R = ceil(ringMs / 1000 * sampleRate / H) + N/H + 1 frames stay in a ring (35 at
// 44100 Hz, N 4096, H 512); the frame that leaves it, R frames after it arrived, is handed back to
// its owner. Frames are not owned; synthesize scales a frame's spectra by its peaks' gains and may
// set an attack peak's ratio.
//
// Each hop is a recipe of parts with one job each: RegionShifter moves a region by its ratio and
// sets its phases, OutputSpectrum sums the regions, PlainRegions holds back the regions passed as
// they are, SteadyHistory remembers where each bin was last steady, and OverlapAddEmitter turns
// the sums into samples. This class picks each region's treatment and keeps the ring.
//
// Allocation: init allocates everything (std::bad_alloc); synthesize, reset and the accessors
// allocate nothing and never throw. Thread: one at a time.

#include "dsp/engine/AnalysisFrame.h"
#include "dsp/engine/AnalysisRing.h"
#include "dsp/engine/ComplexVector.h"
#include "dsp/engine/OutputSpectrum.h"
#include "dsp/engine/OverlapAddEmitter.h"
#include "dsp/engine/PlainRegions.h"
#include "dsp/engine/RegionShifter.h"
#include "dsp/engine/SpectralPeak.h"
#include "dsp/engine/SpectrumSections.h"
#include "dsp/engine/SteadyHistory.h"
#include "dsp/engine/containers/Vector.h"

#include <memory>

class CtvrfFFT_If;

class Resynthesiser
{
public:
    using Span = RegionShifter::Span;

    Resynthesiser() noexcept = default;
    ~Resynthesiser();
    Resynthesiser(const Resynthesiser&) = delete;
    Resynthesiser& operator=(const Resynthesiser&) = delete;

    // Sizes everything for N-point frames a hop of H apart. False, not initialised, unless
    // sampleRate > 0, N a power of two >= 4 that the FFT accepts, 1 <= H <= N, channels >= 1 and
    // 0 <= ringMs (all finite). A ring that exists with the same size is kept (and emptied).
    bool init(float sampleRateIn, int fftSizeIn, int hopSizeIn, int channelsIn, float ringMsIn);

    // Writes H samples into hop[0 .. channels-1] (each at least H long; a shorter one takes what fits)
    // from frame f, with its peaks in frequency order and regions inside 0 .. N/2. Returns the frame
    // that left the ring, or null. With f null the hops are zeroed and nothing enters or leaves; a
    // frame not initialised for N and at least these channels is handed straight back with zeroed
    // hops. Before init nothing is written and f is handed straight back.
    AnalysisFrame* synthesize(AnalysisFrame* f, Vector<float>* hop) noexcept;

    // Empties the ring and the overlap-add; the per-bin steady history and the output phases stay.
    void reset() noexcept;

    int latency() const noexcept { return fftSize / 2; }
    int getRingSize() const noexcept { return ring.size(); }
    bool isInitialised() const noexcept { return initialised; }

    // The region of peak p of src moved by its ratio into shiftedSpectrum, with phases locked to the
    // previous output; returns the bins written. A step of synthesize, open for checking.
    Span shiftRegion(ComplexVector* src, const SpectralPeak& p) noexcept { return shifter.shiftRegion(src, p); }
    const ComplexVector& shiftedSpectrum(int channel) const noexcept { return shifter.shiftedSpectrum(channel); }

    // Overlap-add normalisation; its first H entries scale each emitted hop.
    const Vector<float>& getNorm() const noexcept { return emitter.getNorm(); }

private:
    bool fits(const AnalysisFrame& f) const noexcept;          // sized for N and at least our channels
    void synthesizePeak(AnalysisFrame& f, int index) noexcept; // the region of peak index of f
    void synthesizeSteady(SpectralPeak& p, AnalysisFrame& f) noexcept;
    void synthesizeAttack(SpectralPeak& p, const AnalysisFrame& f) noexcept;
    void synthesizeRelease(const SpectralPeak& p, const AnalysisFrame& f) noexcept;
    void emit(Vector<float>* hop) noexcept;
    void releaseFft() noexcept;

    // The output spectrum's steps, each acting only when 0 <= a <= b < bins. A held plain region
    // that the step touches is passed first when its peak came before the current one.
    void add(const ComplexVector* src, int a, int b) noexcept;
    void subtract(const ComplexVector* src, int a, int b) noexcept; // bins already in the sum
    void passPlainBelow(int a, int b) noexcept;

    struct OldestSteady
    {
        int age;
        AnalysisFrame* frame; // null when that slot was emptied by a reset
    };
    OldestSteady oldestSteady(int first, int last, int slot) noexcept;

    bool initialised = false;
    int bins = 0; // N/2 + 1
    float sampleRate = 0.0f;
    int fftSize = 0;
    int hopSize = 0;
    int channels = 0;
    float ringMs = 300.0f;
    CtvrfFFT_If* fft = nullptr;                 // N points, pad 1, Hann: its window is the synthesis window
    int (*destroyFft)(CtvrfFFT_If*&) = nullptr; // of the level that created fft
    AnalysisRing ring;                          // of R frames; a frame's slot goes to its synthIndex
    SpectrumSections sections;                  // channels and bins
    ComplexVector rotation;                   // e^(-ikP): undoes the analyser's move of the origin to the frame centre
    std::unique_ptr<ComplexVector[]> scratch; // old steady regions, moved on in time
    SteadyHistory lastSteady;
    RegionShifter shifter;
    OutputSpectrum out;
    PlainRegions plain;
    Vector<float> packed;
    OverlapAddEmitter emitter;
    int current = 0;   // index of the peak being synthesised
    int synthSlot = 0; // ring slot of the frame being synthesised
};
