/*
 * Maps the engine's controls onto analyser settings through fixed polynomials.
 * `sensitivitySettings` clamps its input, so tolerance and hold flatten from 0.5 and the harmonic
 * limit from 0.25. `transientSettings` turns a polynomial in dB into a linear gain.
 */
#include "dsp/engine/ControlLaws.h"

#include <algorithm>
#include <cmath>

SensitivitySettings sensitivitySettings(float x) noexcept
{
    // Tolerance and hold stop narrowing at 0.5, the harmonic limit at 0.25.
    const float a = std::min(x, 0.5f);
    const float e = std::min(x, 0.25f);
    return {
        -40.0f * x,
        160.0f * a * a - 160.0f * a + 80.0f,
        432.0f * a * a - 336.0f * a + 80.0f,
        224000.0f * e * e - 108000.0f * e + 16000.0f,
    };
}

TransientSettings transientSettings(float x) noexcept
{
    const float x2 = x * x;
    const float x3 = x2 * x;
    const float x4 = x2 * x2;
    // At x = 1 this gives 28.9581 - 71.0663 + 46.115 + 4.9933 - 9 = 0.0001 dB, a gain of about
    // 1.0.
    const float gainDb = 28.9581f * x4 - 71.0663f * x3 + 46.115f * x2 + 4.9933f * x - 9.0f;
    return {
        1.6617f * x2 - 0.2951f * x4 - 1.5166f * x - 0.15f,
        -6.6667f * x - 13.3333f * x2 + 50.0f,
        std::pow(10.0f, gainDb / 20.0f),
    };
}

float correctedRatio(const PitchRegion& region, float f, float pitchCorrect) noexcept
{
    // When the note is not corrected, `enabled` is 0 and the region's own ratio is returned
    // unchanged.
    const float enabled = region.enabled ? 1.0f : 0.0f;
    return region.ratio * ((region.centre / f - 1.0f) * pitchCorrect * enabled + 1.0f);
}
