#pragma once

// OutputSpectrum: the output spectra of one hop in the making, one per channel, summed region by
// region and then packed for the inverse transform.
//
// Every result is bit for bit what adding each region in turn onto spectra zeroed at the start of
// the hop would give, but less is written: a bin keeps note of where its sum so far lies. A region
// passed through unchanged (pass) is only noted, and read straight from the frame when packing
// unless something else lands on its bins later; the spectra are neither zeroed nor copied into
// where nothing lands. The frame's bins must not change while a sum still reads them: settle first.
//
// Channel 0 comes out of packRotated whole (every bin written), for the next frame's phases.
//
// Allocation: init allocates (std::bad_alloc); nothing else allocates or throws. Thread: one at a
// time.

#include "dsp/engine/ComplexVector.h"
#include "dsp/engine/containers/Vector.h"

#include <memory>

class OutputSpectrum
{
public:
    // Sizes the spectra; the caller has checked the arguments.
    void init(int channels, int bins);

    // Starts a hop, every sum empty, with the frame's spectra (channels of `bins` bins) as the
    // source of passed regions.
    void begin(ComplexVector* frameSpectra) noexcept;

    // The bins a .. b (0 <= a <= b < bins) of every channel of src added to the sums.
    void add(const ComplexVector* src, int a, int b) noexcept;
    // The bins a .. b of src taken off sums that already hold something there.
    void subtract(const ComplexVector* src, int a, int b) noexcept;
    // The frame's own bins a .. b added to the sums.
    void pass(int a, int b) noexcept;
    // The sums of a .. b that still read the frame made independent of it.
    void settle(int a, int b) noexcept;

    // Channel c's sums times `rotation` into x in the FFT's packed layout (N floats). Channel 0
    // first: its pass finds the runs of equal bookkeeping that the other channels reuse.
    void packRotated(int c, const ComplexVector& rotation, float* x) noexcept;

    ComplexVector& channel(int c) noexcept { return out[c]; }

private:
    enum class BinSum : unsigned char
    {
        none,      // nothing added yet: out holds a stale value
        inOut,     // the sum so far is in out
        frameOnly, // the sum is 0 + the frame's bin (a passed region's)
    };

    int channels = 0;
    int bins = 0;
    std::unique_ptr<ComplexVector[]> out;
    Vector<BinSum> binSum;                 // where each bin's sum of this hop lies
    Vector<int> sumRunEnds;                // the end of each run of equal binSum entries, while packing
    ComplexVector* frameSpectra = nullptr; // of the frame being synthesised
};
