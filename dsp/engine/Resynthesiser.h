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
// Allocation: init allocates everything (std::bad_alloc); synthesize, reset and the accessors
// allocate nothing and never throw. Thread: one at a time.

#include "dsp/engine/AnalysisFrame.h"
#include "dsp/engine/AnalysisRing.h"
#include "dsp/engine/ComplexVector.h"
#include "dsp/engine/SpectralPeak.h"
#include "dsp/engine/containers/Vector.h"

#include <memory>

class CtvrfFFT_If;

class Resynthesiser
{
public:
    struct Span
    {
        int first;
        int last; // empty when last < first
    };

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
    Span shiftRegion(ComplexVector* src, const SpectralPeak& p) noexcept;
    // How many bins p's region moves: (ratio - 1) times the peak's position in bins, taken as the
    // nearest whole number within 2^-14 bins of it, so that a move hovering at a whole number places
    // the region the same way in every frame.
    float binShift(const SpectralPeak& p) const noexcept;
    // True when p's region is passed as with ratio 1, its own phases kept: ratio 1, or a move of
    // 0 bins.
    bool staysInPlace(const SpectralPeak& p) const noexcept;
    const ComplexVector& shiftedSpectrum(int channel) const noexcept { return shifted[channel]; }

    // Overlap-add normalisation; its first H entries scale each emitted hop.
    const Vector<float>& getNorm() const noexcept { return norm; }

private:
    struct OldestSteady
    {
        int age;
        AnalysisFrame* frame; // null when that slot was emptied by a reset
    };

    bool fits(const AnalysisFrame& f) const noexcept; // sized for N and at least our channels
    OldestSteady oldestSteady(int first, int last, int slot) noexcept;
    void synthesizePeak(AnalysisFrame& f, int index) noexcept; // the region of peak index of f
    void synthesizeAttack(SpectralPeak& p, const AnalysisFrame& f) noexcept;
    void synthesizeRelease(const SpectralPeak& p, const AnalysisFrame& f) noexcept;
    void computeNorm();
    void releaseFft() noexcept;

    // Section helpers; each acts on every channel and only when 0 <= a <= b < bins.
    bool inRange(int a, int b) const noexcept { return a >= 0 && a <= b && b < bins; }
    void copy(ComplexVector* dst, ComplexVector* src, int a, int b) noexcept;
    void rotate(ComplexVector* dst, int a, int b, float theta) noexcept;

    // The output spectra in the making. Adding in peak order as if out started at zero, but a
    // steady unshifted region is only noted, and read straight from the frame when packing unless
    // something else lands on its bins; out is neither zeroed nor copied into where nothing does.
    enum class BinSum : unsigned char
    {
        none, // nothing added yet: out holds a stale value
        inOut, // the sum so far is in out
        frameOnly, // the sum is 0 + the frame's bin (a passed region's)
    };
    void addToOut(ComplexVector* src, int a, int b) noexcept;
    // Steady regions with ratio 1 and gain 1 are most of a frame and land mostly where nothing
    // else does: they are held back and passed in bin order, in long runs, after the other
    // regions; one that something else is about to touch (or read the steady history of) is
    // passed first when its peak came earlier. Held back only while no two of them overlap.
    struct PlainRegion
    {
        int start;
        int end;
        int order; // index of its peak in the frame
        bool passed;
    };
    bool holdPlainRegions(const AnalysisFrame& f) noexcept; // false: none held, pass each as it comes
    void passPlainBelow(int a, int b) noexcept; // held regions on a .. b whose peak came before current
    void passHeldRegions() noexcept;
    void subtractFromOut(ComplexVector* src, int a, int b) noexcept; // bins already in out
    void passThrough(int a, int b) noexcept; // bins a .. b of the frame, unchanged
    void settleFrameOnly(int a, int b) noexcept; // into out, before the frame's bins change
    void emit(Vector<float>* hop) noexcept;

    bool initialised = false;
    int bins = 0; // N/2 + 1
    float sampleRate = 0.0f;
    int fftSize = 0;
    int hopSize = 0;
    int channels = 0;
    float ringMs = 300.0f;
    CtvrfFFT_If* fft = nullptr; // N points, pad 1, Hann: its window is the synthesis window
    int (*destroyFft)(CtvrfFFT_If*&) = nullptr; // of the level that created fft
    AnalysisRing ring; // of R frames; a frame's slot goes to its synthIndex
    ComplexVector rotation; // e^(-ikP): undoes the analyser's move of the origin to the frame centre
    std::unique_ptr<ComplexVector[]> shifted;
    std::unique_ptr<ComplexVector[]> scratch;
    Vector<int> lastSteady; // ring slot of the last frame in which each bin was steady
    ComplexVector previousOut; // channel 0's previous output spectrum, origin at the centre
    Vector<float> packed;
    Vector<float> lockScratch; // phase locking of a run of bins, before it is known to be finite
    std::unique_ptr<ComplexVector[]> out;
    Vector<BinSum> binSum; // where each bin's sum of this hop lies
    Vector<int> sumRunEnds; // the end of each run of equal binSum entries, while emitting
    ComplexVector* frameSpectra = nullptr; // of the frame being synthesised
    Vector<PlainRegion> plain; // held back, in bin order
    int plainCount = 0;
    Vector<int> others; // the other peaks' indices, in frequency order
    int otherCount = 0;
    int current = 0; // index of the peak being synthesised
    int synthSlot = 0; // ring slot of the frame being synthesised
    Vector<float> norm;
    Vector<float> frameOut;
    std::unique_ptr<Vector<float>[]> overlap; // rings of N, from overlapStart
    int overlapStart = 0;
};
