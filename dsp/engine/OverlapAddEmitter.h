#pragma once

// OverlapAddEmitter: the inverse transform, synthesis window and overlap-add that turn each
// channel's packed output spectrum into the next hop of H samples.
//
// Each frame is scaled by 1/N (the inverse does not scale) and windowed by the FFT object's own
// Hann window; a hop leaves as the sum of the frames overlapping it, times norm, the reciprocal of
// the other frames' window squares at each position (seven at H = N/8). The accumulators are rings:
// nothing moves between hops.
//
// Allocation: init allocates (std::bad_alloc); nothing else allocates or throws. Thread: one at a
// time, and the FFT object is the caller's, used from within emit only.

#include "dsp/engine/containers/Vector.h"

#include <memory>

class CtvrfFFT_If;

class OverlapAddEmitter
{
public:
    // Sizes the accumulators for N-point frames a hop of H apart, zeroed; the caller has checked
    // the arguments.
    void init(int fftSize, int hopSize, int channels);
    // The normalisation for synthesis window `window` (N samples).
    void computeNorm(const float* window) noexcept;

    // Channel c's frame from its packed spectrum (N floats) through fft, into the overlap, and
    // min(H, hop size) samples out into hop.
    void emit(CtvrfFFT_If& fft, int c, const float* packed, Vector<float>& hop) noexcept;
    // After every channel's emit: the next hop starts H samples further on.
    void advance() noexcept;
    // Every accumulator zeroed.
    void reset() noexcept;

    // Its first H entries scale each emitted hop.
    const Vector<float>& getNorm() const noexcept { return norm; }

private:
    int fftSize = 0;
    int hopSize = 0;
    int channels = 0;
    Vector<float> norm;
    Vector<float> frameOut;
    std::unique_ptr<Vector<float>[]> overlap; // rings of N, from overlapStart
    int overlapStart = 0;
};
