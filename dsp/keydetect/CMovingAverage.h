#pragma once

// The mean of the last L vectors of C values (uniform weights, type 0, or triangular, type 1) and
// the running mean of every vector pushed so far. Vectors before the first count as zeros in the
// windowed average. Allocation: construction only (std::bad_alloc propagates); one thread.

#include "dsp/engine/containers/Vector.h"
#include "dsp/keydetect/HookAllocated.h"

namespace tvrtKeRoN
{
class CMovingAverage : public HookAllocated
{
public:
    static constexpr int uniform = 0;
    static constexpr int triangular = 1;

    CMovingAverage(int length, int channels, int type);
    virtual ~CMovingAverage() = default;
    CMovingAverage(const CMovingAverage&) = delete;
    CMovingAverage& operator=(const CMovingAverage&) = delete;

    void push(const float* values) noexcept;
    // out[c] := the weighted sum of channel c's last L values.
    void weightedAverage(float* out) const noexcept;

    const float* getMeans() const noexcept { return means.getData(); }
    int getPushes() const noexcept { return pushes; }
    const float* getWeights() const noexcept { return weights.getData(); }

private:
    int length;
    int channels;
    int pushes = 0;
    Vector<float> weights;
    Vector<float> means;
    Vector<float> rows; // channels rows of length values, oldest first
    int type;
};
} // namespace tvrtKeRoN
