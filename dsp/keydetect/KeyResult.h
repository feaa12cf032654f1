#pragma once

// What a caller of the key detector supplies and the detector fills. The layout crosses the module
// boundary and is fixed: fields in this order, no padding, little-endian.
//
// Key index: majors first, 0 .. 11 on A, A#, B, C, C#, D, D#, E, F, F#, G, G#, then minors 12 .. 23
// with the same tonic order; -1 for no key. Its tonic as a pitch class above C: (index + 9) mod 12.

#include <cstddef>
#include <cstdint>

struct KeyResult
{
    char keyName[1024];    // NUL-terminated, "-" for none
    std::int32_t keyIndex; // -1 none
    float keyScore;
    float tuningFrequency;     // of A4, Hz
    char overallKeyName[1024]; // written by getKey only
    std::int32_t overallKeyIndex;
    float overallKeyScore;
};

static_assert(offsetof(KeyResult, keyIndex) == 1024 && offsetof(KeyResult, overallKeyName) == 1036 &&
              offsetof(KeyResult, overallKeyScore) == 2064 && sizeof(KeyResult) == 2068);
