#include "dsp/vector/FftInterface.h"
#include "dsp/vector/VectorTable.h"

#include <cmath>

namespace
{
constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;

// A ramp from 0 at both ends towards the middle; an odd length gets its peak, 1, in the middle.
void triangle(float* w, int n, bool squared)
{
    if (n < 2)
        return;
    const float a = 0.5f * static_cast<float>(n - 1);
    for (int i = 0; i < n / 2; ++i)
    {
        float v = 1.0f - (a - static_cast<float>(i)) / a;
        if (squared)
            v *= v;
        w[i] = v;
        w[n - 1 - i] = v;
    }
    if (n % 2 != 0)
        w[n / 2] = 1.0f;
}
} // namespace

void CtvrfFFT_If::createWindow(int type)
{
    const int n = frameSize;
    float* w = window;
    if (n < 1)
        return;
    // Sine and Hann run over n + 1 intervals so that neither end is 0; Hamming and Blackman over
    // n - 1, so that both ends are the window's end values.
    const float outer = static_cast<float>(n + 1);
    const float inner = static_cast<float>(n - 1);
    switch (type)
    {
    case 0:
        for (int i = 0; i < n; ++i)
            w[i] = 1.0f;
        break;
    case 1:
        for (int i = 0; i < n; ++i)
            w[i] = std::sin((static_cast<float>(i + 1) * pi) / outer);
        break;
    case 2:
        for (int i = 0; i < n; ++i)
            w[i] = 0.5f * (1.0f - std::cos((static_cast<float>(i + 1) * twoPi) / outer));
        break;
    case 3:
        for (int i = 0; i < n; ++i)
            w[i] = 0.54f - 0.46f * std::cos((static_cast<float>(i) * twoPi) / inner);
        break;
    case 4:
        for (int i = 0; i < n; ++i)
            w[i] = 0.42f - 0.5f * std::cos((static_cast<float>(i) * twoPi) / inner) +
                   0.08f * std::cos((static_cast<float>(2 * i) * twoPi) / inner);
        break;
    case 5:
        triangle(w, n, false);
        break;
    case 6:
        triangle(w, n, true);
        break;
    case 7:
        tvrfTable().zero(w, n);
        break;
    default:
        break;
    }
}
