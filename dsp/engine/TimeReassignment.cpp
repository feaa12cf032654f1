/*
 * Computes a second, ramp-weighted FFT of each frame. Over a range of bins, it sums Re X times Re
 * Xr plus Im X times Im Xr, the time position of the energy that the transient detector weighs.
 * init creates the FFT and the ramp; transform fills the packed ramp spectrum and records which
 * frame spectrum to pair with it. sum forms the products on demand, reading each array in its own
 * layout.
 */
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
    // The FFT goes into a local and is swapped in only on success, so a refused N keeps the
    // previous state.
    if (table.createFft(created, n, 1, hannWindow) != 0 || created == nullptr)
        return false;
    releaseFft();
    fft = created;
    destroyFft = table.destroyFft;
    fftSize = 0; // stays unusable if an allocation below throws
    spectrum = nullptr;
    rampInput.allocate(n);
    rampWeights.allocate(n);
    fftOut.allocate(n);
    // The ramp runs from -1 to +1 in N - 1 equal steps. For N = 4 the weights are -1, -1/3, 1/3
    // and 1.
    const float step = 2.0f / static_cast<float>(n - 1);
    for (int i = 0; i < n; ++i)
        rampWeights[i] = static_cast<float>(i) * step - 1.0f;
    // Set last, so fftSize is nonzero only once every buffer is allocated.
    fftSize = n;
    return true;
}

void TimeReassignment::transform(const Vector<float>& input, const ComplexVector& frameSpectrum) noexcept
{
    assert(fftSize == 0 || (input.getSize() >= fftSize && frameSpectrum.getSize() >= fftSize / 2 + 1));
    if (fftSize == 0)
        return;
    const float* ramp = rampWeights.getData();
    for (int i = 0; i < fftSize; ++i)
        rampInput[i] = input[i] * ramp[i];
    fft->forward(fftOut.getData(), rampInput.getData());
    // Only a pointer is kept, and sum reads the caller's spectrum through it when called, so its
    // contents at that time are used.
    spectrum = &frameSpectrum;
}

float TimeReassignment::sum(int start, int end) const noexcept
{
    // With no transform since init, there is nothing to pair with, so the sum is zero.
    if (spectrum == nullptr)
        return 0.0f;
    const int last = fftSize / 2;
    assert(start >= 0 && end <= last);
    // Re S Re R + Im S Im R straight from the packed ramp spectrum, whose DC and Nyquist are real.
    const float* r = fftOut.getData();
    const float* z = spectrum->getRe();
    float total = 0.0f;
    int k = start;
    // Bin 0 is handled on its own because packed index 1 holds the ramp's Nyquist value, not an
    // imaginary part for DC. DC's imaginary term is therefore taken as zero.
    if (k == 0 && end >= 0)
    {
        total += z[0] * r[0] + z[1] * 0.0f;
        k = 1;
    }
    // Interior bins share one layout in both arrays, with the real part at 2k and the imaginary
    // part at 2k + 1.
    for (const int inner = end < last ? end : last - 1; k <= inner; ++k)
        total += z[2 * k] * r[2 * k] + z[2 * k + 1] * r[2 * k + 1];
    // The ramp's Nyquist real part sits at r[1] in the packed layout, and its imaginary part is
    // zero.
    if (end == last && start <= last)
        total += z[2 * last] * r[1] + z[2 * last + 1] * 0.0f;
    return total;
}
