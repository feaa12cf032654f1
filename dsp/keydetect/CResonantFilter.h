#pragma once

// A two-pole resonator y = g x + a1 y[n-1] + a2 y[n-2], scaled to unity gain at its own frequency,
// and the envelope follower that reads its output. New coefficients wait until the next run, so a
// bank can be redesigned between sub-blocks without a jump inside one. No allocation; one thread.

namespace tavrin
{
class CResonantFilter
{
public:
    CResonantFilter() = default;
    explicit CResonantFilter(int rate) : sampleRate(rate) {}
    virtual ~CResonantFilter() = default;

    // Pole radius r at hz: a1 = 2 r cos w, a2 = -r^2, g = |1 - a1 e^-iw - a2 e^-2iw|.
    void design(double hz, double r) noexcept;

    // n samples of x to y (may be the same array).
    void process(const float* x, float* y, int n) noexcept;

private:
    bool pending = false;
    float a1 = 0.0f, a2 = 0.0f, g = 0.0f;
    float pendingA1 = 0.0f, pendingA2 = 0.0f, pendingG = 0.0f;
    float y1 = 0.0f, y2 = 0.0f;
    int sampleRate = 8192;
};
} // namespace tavrin

namespace tvrtKeRoN
{
// e := c e + (1 - c) |y| over a block; the state runs on between blocks.
class CAverage
{
public:
    virtual ~CAverage() = default;
    float follow(const float* y, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            e = c * e + (1.0f - c) * (y[i] < 0.0f ? -y[i] : y[i]);
        return e;
    }

private:
    float e = 0.0f;
    float c = 0.95f;
};
} // namespace tvrtKeRoN
