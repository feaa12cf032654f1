#pragma once

// The bandlimited resampler on float samples: the key detector's accurate mode.

#include "dsp/keydetect/CResampleBase.h"

namespace tvrtKeRoN
{
class CResampleFloat final : public CResampleBase<float>
{
public:
    using CResampleBase<float>::CResampleBase;

    void buildTable(int wing) override;

private:
    int filter(float* out, int c, int Nx, float factor) noexcept override;
};
} // namespace tvrtKeRoN
