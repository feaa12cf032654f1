#pragma once

// PlainRegions: the steady regions of a frame that stay in place with gain 1 inside the spectrum
// (plain), held back so that they can be passed in bin order, in long runs, after the other regions.
// They are most of a frame and land mostly where nothing else does. One that another region is about
// to touch, or whose steady history is about to be read, is passed first when its peak came earlier,
// so that every sum is formed in peak order as before.
//
// Passing a region adds the frame's own bins to the output spectrum and marks them steady in the
// frame's slot.
//
// Allocation: init allocates (std::bad_alloc); nothing else allocates or throws. Thread: one at a
// time.

#include "dsp/engine/containers/Vector.h"

struct AnalysisFrame;
class OutputSpectrum;
class RegionShifter;
class SteadyHistory;

class PlainRegions
{
public:
    // Room for the regions of frames of `bins` bins.
    void init(int bins);

    // Holds f's plain regions and lists the others; false, holding none, when two plain regions
    // overlap or the peaks do not fit: then every peak is synthesised in its turn.
    bool hold(const AnalysisFrame& f, const RegionShifter& shifter) noexcept;
    // The peaks not held, in frequency order.
    int otherCount() const noexcept { return listed; }
    int other(int j) const noexcept { return others[j]; }

    // Passes the held regions on bins a .. b whose peak came before peak `current`.
    void passBelow(int a, int b, int current, int slot, OutputSpectrum& out, SteadyHistory& history) noexcept;
    // Passes every held region not yet passed, and holds none after.
    void passAll(int slot, OutputSpectrum& out, SteadyHistory& history) noexcept;

private:
    struct PlainRegion
    {
        int start;
        int end;
        int order; // index of its peak in the frame
        bool passed;
    };

    int bins = 0;
    Vector<PlainRegion> plain; // held back, in bin order
    int plainCount = 0;
    Vector<int> others; // the other peaks' indices, in frequency order
    int listed = 0;
};
