#include "dsp/engine/TimeReassignment.h"

#include "dsp/vector/FftInterface.h"
#include "dsp/vector/VectorTable.h"

#include <cassert>

namespace
{
constexpr int hannWindow = 2;
}

TimeReassignment::~TimeReassignment()
{
    releaseFft();
}

void TimeReassignment::releaseFft() noexcept
{
    if (fft != nullptr)
        destroyFft(fft);
    fft = nullptr;
}

bool TimeReassignment::init(int n)
{
    const tvrfVectorTable& table = tvrfTable();
    CtvrfFFT_If* created = nullptr;
    if (table.createFft(created, n, 1, hannWindow) != 0 || created == nullptr)
        return false;
    releaseFft();
    fft = created;
    destroyFft = table.destroyFft;
    fftSize = 0; // stays unusable if an allocation below throws
    rampInput.allocate(n);
    rampWeights.allocate(n);
    fftOut.allocate(n);
    const float step = 2.0f / static_cast<float>(n - 1);
    for (int i = 0; i < n; ++i)
        rampWeights[i] = static_cast<float>(i) * step - 1.0f;
    fftSize = n;
    return true;
}

void TimeReassignment::compute(const Vector<float>& input, const ComplexVector& spectrum,
                               Vector<float>& reassigned) noexcept
{
    const int bins = fftSize / 2 + 1;
    assert(fftSize == 0 || (input.getSize() >= fftSize && spectrum.getSize() >= bins && reassigned.getSize() >= bins));
    if (fftSize == 0)
        return;
    const float* ramp = rampWeights.getData();
    for (int i = 0; i < fftSize; ++i)
        rampInput[i] = input[i] * ramp[i];
    fft->forward(fftOut.getData(), rampInput.getData());

    // Re S Re R + Im S Im R straight from the packed ramp spectrum, whose DC and Nyquist are real.
    const float* r = fftOut.getData();
    const float* z = spectrum.getRe();
    float* out = reassigned.getData();
    out[0] = z[0] * r[0] + z[1] * 0.0f;
    for (int k = 1; k < bins - 1; ++k)
        out[k] = z[2 * k] * r[2 * k] + z[2 * k + 1] * r[2 * k + 1];
    out[bins - 1] = z[2 * (bins - 1)] * r[1] + z[2 * (bins - 1) + 1] * 0.0f;
}
