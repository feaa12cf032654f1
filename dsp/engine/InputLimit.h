#pragma once

// The engine's one bound on what it is fed. Its arithmetic is linear up to the inverse transform,
// which does not scale: a frame comes back N times larger before the 1/N, so a sample beyond
// FLT_MAX / N (8.3e34 at N = 4096, 1e34 at 32768; half that in stereo, where mid is L + R) would
// overflow there, and the infinity spread over every hop its frame overlaps. Near FLT_MAX the
// mid/side sum and the overlap-add overflow as well.
//
// At inputLimit no stage comes near FLT_MAX: by Parseval an inverse sample is at most sqrt(N) times
// the spectrum's norm, which is at most 0.6 N times the largest mid sample (2e30 in stereo), so
// 7e36 at N = 32768 for an unchanged spectrum; release gains (2.8 at most) and shifted regions leave
// it below 1e38. Audio within the bound passes bit for bit; beyond it a sample is clipped to it. A
// sample that is not a finite number carries no level and would spoil every frame that holds it:
// it counts as silence, as in the tools' WAV reader.
//
// In place, no allocation; any thread.

#include <cmath>

inline constexpr float inputLimit = 1.0e30f;

inline void limitInput(float* x, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const float v = x[i];
        const float m = std::fabs(v);
        // NaN fails both compares: it becomes 0.
        const float bounded = m < HUGE_VALF ? std::copysign(inputLimit, v) : 0.0f;
        x[i] = m <= inputLimit ? v : bounded;
    }
}
