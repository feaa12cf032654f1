#pragma once

// SpectrumSections: the resynthesiser's per-channel spectra (one ComplexVector of `bins` bins per
// channel), allocated, and operated on section by section. Each section operation acts on bins
// a .. b of every channel, and only when 0 <= a <= b < bins; otherwise it does nothing.
//
// Allocation: allocate throws std::bad_alloc; nothing else allocates or throws. Thread: one at a
// time per spectrum.

#include <memory>

class ComplexVector;

struct SpectrumSections
{
    int channels = 0;
    int bins = 0;

    // One zeroed spectrum per channel.
    void allocate(std::unique_ptr<ComplexVector[]>& spectra) const;

    bool inRange(int a, int b) const noexcept { return a >= 0 && a <= b && b < bins; }
    void copy(ComplexVector* dst, ComplexVector* src, int a, int b) const noexcept;
    void rotate(ComplexVector* dst, int a, int b, float theta) const noexcept; // times e^(i theta)
};
