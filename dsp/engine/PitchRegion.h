#pragma once

// One note of the engine's note grid: the band of frequencies that counts as the note, and the
// correction its shift asks for. Built by the engine, copied and sorted by centre by the analyser,
// which maps peaks onto it. Plain record; value-initialised it is all zero.

struct PitchRegion
{
    float centre = 0.0f;  // the note's frequency, Hz
    float low = 0.0f;     // centre * 2^(-1/24), 50 cents below
    float high = 0.0f;    // centre * 2^(1/24)
    float ratio = 0.0f;   // frequency ratio that the note's shift asks for
    bool enabled = false; // whether the note is corrected
};
