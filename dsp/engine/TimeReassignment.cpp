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
    const int bins = n / 2 + 1;
    rampInput.allocate(n);
    fftOut.allocate(n);
    rampSpectrum.resize(bins);
    rampPart.allocate(bins);
    framePart.allocate(bins);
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
    const tvrfVectorTable& table = tvrfTable();
    const float step = 2.0f / static_cast<float>(fftSize - 1);
    for (int i = 0; i < fftSize; ++i)
        rampInput[i] = input[i] * (static_cast<float>(i) * step - 1.0f);
    fft->forward(fftOut.getData(), rampInput.getData());
    rampSpectrum.fromPacked(fftOut.getData());

    spectrum.realPart(reassigned);
    rampSpectrum.realPart(rampPart);
    table.mul(reassigned.getData(), rampPart.getData(), bins);
    spectrum.imagPart(framePart);
    rampSpectrum.imagPart(rampPart);
    table.mul(framePart.getData(), rampPart.getData(), bins);
    table.add(reassigned.getData(), framePart.getData(), bins);
}
