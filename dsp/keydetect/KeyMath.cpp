/*
 * Normalises a vector to unit sum and finds its largest entry.
 */
#include "dsp/keydetect/KeyMath.h"

namespace tvrtKeRoN
{
void normaliseSum(float* v, int n) noexcept
{
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += v[i];
    for (int i = 0; i < n; ++i)
        v[i] = sum <= 1e-36f ? 0.0f : v[i] / sum;
}

float argMax(const float* v, int* index, int n) noexcept
{
    *index = -1;
    float best = -1e37f;
    // The strict comparison keeps the first of equal maxima, and a NaN never wins.
    for (int i = 0; i < n; ++i)
        if (v[i] > best)
        {
            best = v[i];
            *index = i;
        }
    return best;
}
} // namespace tvrtKeRoN
