/*
 * Keeps, for each channel, a fixed window of the latest values and a running mean of everything
 * pushed so far. The weights are fixed at construction and normalised to sum 1. push shifts each
 * window by one and updates the means incrementally. weightedAverage takes the dot product of the
 * weights with each window.
 */
#include "dsp/keydetect/CMovingAverage.h"

#include "dsp/vector/VectorTable.h"

#include <algorithm>

namespace tvrtKeRoN
{
CMovingAverage::CMovingAverage(int lengthIn, int channelsIn, int typeIn)
    : length(std::max(1, lengthIn)),
      channels(std::max(1, channelsIn)),
      type(typeIn)
{
    weights.allocate(length);
    means.allocate(channels);
    rows.allocate(length * channels);

    // For length 5 the weights are 0, 2, 4, 2, 0, which normalise to 0, 0.25, 0.5, 0.25, 0.
    if (type == triangular)
    {
        // Rising by 2 from 0 at both ends; an odd length's middle continues the rise.
        for (int i = 0; i < (length + 1) / 2; ++i)
        {
            weights[i] = static_cast<float>(2 * i);
            weights[length - 1 - i] = static_cast<float>(2 * i);
        }
    }
    else
    {
        weights.fill(1.0f);
    }
    float sum = 0.0f;
    for (int i = 0; i < length; ++i)
        sum += weights[i];
    // A triangular window of length 1 has the single weight 0, so it stays 0 and every weighted
    // average is 0.
    if (sum > 0.0f)
        for (int i = 0; i < length; ++i)
            weights[i] /= sum;
}

void CMovingAverage::push(const float* values) noexcept
{
    for (int c = 0; c < channels; ++c)
    {
        float* row = rows.getData() + c * length;
        // The window shifts one place toward the front, dropping the oldest value.
        std::copy(row + 1, row + length, row);
        row[length - 1] = values[c];
        // Incremental mean: after 2 pushes with mean 3, a push of 6 gives (2 * 3 + 6) / 3 = 4.
        means[c] = (static_cast<float>(pushes) * means[c] + values[c]) / static_cast<float>(pushes + 1);
    }
    ++pushes;
}

void CMovingAverage::weightedAverage(float* out) const noexcept
{
    const auto& table = tvrfTable();
    for (int c = 0; c < channels; ++c)
        table.dotProduct(weights.getData(), rows.getData() + c * length, &out[c], length);
}
} // namespace tvrtKeRoN
