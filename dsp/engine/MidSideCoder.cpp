/*
 * Converts a stereo pair to sum and difference in place and back. Only decode halves, so a round
 * trip gives the input back. init only sets the length bound.
 */
#include "dsp/engine/MidSideCoder.h"

#include <algorithm>

bool MidSideCoder::init(int lengthIn)
{
    if (lengthIn < 1)
        return false;
    length = lengthIn;
    return true;
}

void MidSideCoder::encode(Vector<float>& a, Vector<float>& b) noexcept
{
    // Before a successful init, length is 0, so n is 0 and neither vector is touched.
    const int n = std::min({a.getSize(), b.getSize(), length});
    float* x = a.getData();
    float* y = b.getData();
    for (int i = 0; i < n; ++i)
    {
        // Both results are formed before either store, because the stores overwrite x[i] and y[i].
        const float sum = x[i] + y[i];
        const float difference = x[i] - y[i];
        x[i] = sum;
        y[i] = difference;
    }
}

void MidSideCoder::decode(Vector<float>& a, Vector<float>& b) noexcept
{
    const int n = std::min({a.getSize(), b.getSize(), length});
    float* x = a.getData();
    float* y = b.getData();
    for (int i = 0; i < n; ++i)
    {
        const float sum = x[i] + y[i];
        const float difference = x[i] - y[i];
        x[i] = sum * 0.5f;
        y[i] = difference * 0.5f;
    }
}
