#pragma once

// TimeReassignment: where in a frame each bin's energy sits, for the transient detector.
//
// For a frame x of N samples and its forward spectrum X (Hann-windowed, not rotated), the frame is
// weighted by the ramp r_i = i * 2/(N - 1) - 1 (-1 at the first sample, +1 at the last) and
// transformed with the same window into X_r; then
//     reassigned[k] = Re X[k] * Re X_r[k] + Im X[k] * Im X_r[k],
// which, divided by |X[k]|^2, is the energy's position in the frame from -1 (start) to +1 (end):
// an impulse at sample j gives r_j in every bin, a steady sinusoid about 0 around its frequency.
// transform computes X_r; the values are formed only when a region's sum asks for them.
//
// Allocation: init allocates (std::bad_alloc) and creates the FFT; transform and sum allocate
// nothing and never throw. Thread: one at a time (the FFT object keeps scratch arrays).

#include "dsp/engine/ComplexVector.h"
#include "dsp/engine/RegionTiming.h"
#include "dsp/engine/containers/Vector.h"

class CtvrfFFT_If;

class TimeReassignment : public RegionTiming
{
public:
    TimeReassignment() noexcept = default;
    ~TimeReassignment();
    TimeReassignment(const TimeReassignment&) = delete;
    TimeReassignment& operator=(const TimeReassignment&) = delete;

    // Sizes everything for N-point frames. False, with nothing changed, when the vector table's
    // FFT refuses N (a power of two, a multiple of 4).
    bool init(int fftSize);

    // input: the frame's N samples (channel 0); spectrum: its N/2 + 1 bins as the forward FFT gave
    // them, which sum reads and which must keep its values while sums are asked for. Does nothing
    // before init.
    void transform(const Vector<float>& input, const ComplexVector& spectrum) noexcept;

    // The sum of reassigned[k] for k = start .. end (0 <= start, end <= N/2) of the last transform;
    // 0 before init or before a transform since it.
    float sum(int start, int end) const noexcept override;

private:
    void releaseFft() noexcept;

    int fftSize = 0;
    CtvrfFFT_If* fft = nullptr;
    int (*destroyFft)(CtvrfFFT_If*&) = nullptr; // of the level that created fft
    const ComplexVector* spectrum = nullptr;    // of the last transform
    Vector<float> rampInput;                    // N samples
    Vector<float> fftOut;                       // N floats, packed: the ramp spectrum
    Vector<float> rampWeights;                  // N: r_i
};
