#pragma once

// A sample-rate converter by four-point cubic interpolation at positions that advance by a fixed
// step (input rate / output rate); the key detector's fast mode.
//
// Output k of a stream lies at input position k * step - 2: the interpolation runs between the two
// middle points of four, so the output trails the input by two input samples. History is kept
// between calls, so a stream cut into blocks gives the output of one long call.
// Allocation: allocate only (std::bad_alloc propagates). process allocates nothing. One thread.

#include "dsp/engine/containers/Vector.h"
#include "dsp/keydetect/HookAllocated.h"

namespace tvrtKeRoN
{
class CFastResample : public HookAllocated
{
public:
    static constexpr int hermite = 1; // Catmull-Rom; any other kind is the plain four-point cubic

    // capacity: the most input frames one process call takes.
    CFastResample(int channels, int capacity, int kind);
    virtual ~CFastResample() = default;
    CFastResample(const CFastResample&) = delete;
    CFastResample& operator=(const CFastResample&) = delete;

    int allocate(); // 0

    // n (1 .. capacity) frames of every channel from in[c]; returns the outputs written per channel
    // to out[c]. Works in place (in == out): the input is saved before anything is written; out holds
    // n / step + 1 frames. step > 0.
    int process(float** in, int n, float** out, float step) noexcept;

    // The outputs that the next call of n frames yields at step, exactly.
    int outputCount(int n, float step) const noexcept;

private:
    static constexpr int history = 4; // elements -4 .. -1 of each channel; -3 .. -1 hold the last input

    float interpolate(const float* x, int i, float mu) const noexcept;

    Vector<float> storage; // channels x (capacity + history)
    int channels;
    int capacity;
    bool cubicHermite;
    double position = 0.0; // of the next output, in frames of the coming call
};
} // namespace tvrtKeRoN
