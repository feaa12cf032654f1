#pragma once

// Making and releasing the bandlimited resamplers. Type 0 is CResampleFloat, type 1 CResampleInt;
// each is made through the overload of its sample type, so the other type is refused there.
// Statuses: 0, 5000003 for a quality outside 1 .. 120 or a type this overload cannot make (out
// untouched for a bad quality, null for a bad type). Exhaustion: the object is deleted, out stays
// null and std::bad_alloc passes on. Any thread; the object is then driven by one thread.

#include "dsp/keydetect/CResampleBase.h"

#include <cstdint>

namespace tvrtKeRoN
{
inline constexpr int resampleFloatType = 0;
inline constexpr int resampleIntType = 1;

int createResampler(CResampleBase<float>*& out, int quality, int largestBlock, int channels, int type, bool unused);
int createResampler(CResampleBase<std::int16_t>*& out, int quality, int largestBlock, int channels, int type,
                    bool unused);

// Deletes a non-null resampler and nulls the pointer; 0.
template <typename Sample>
int releaseResampler(CResampleBase<Sample>*& p) noexcept
{
    delete p;
    p = nullptr;
    return 0;
}
} // namespace tvrtKeRoN
