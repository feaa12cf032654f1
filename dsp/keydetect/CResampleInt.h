#pragma once

// The bandlimited resampler on 16-bit samples, in integer arithmetic: a table of 16-bit taps with
// 7 fraction bits of interpolation. Outputs wrap instead of saturating.

#include "dsp/keydetect/CResampleBase.h"

#include <cstdint>

namespace tvrtKeRoN
{
class CResampleInt final : public CResampleBase<std::int16_t>
{
public:
    using CResampleBase<std::int16_t>::CResampleBase;

    void buildTable(int wing) override;

private:
    int filter(std::int16_t* out, int c, int Nx, float factor) noexcept override;
};
} // namespace tvrtKeRoN
