#pragma once

// RegionShifter: a peak's region moved by its ratio into spectra of its own, one per channel, with
// the phases of the moved bins set.
//
// The region (from the bin below its start) moves by d = binShift bins: each target bin linearly
// interpolates the two source bins around its place before the move, and where the stretched region
// reaches far enough past its last whole bin, one bin more is extrapolated from the top two source
// bins in magnitude and phase. A region that has just become steady keeps its own phases, advanced by
// the move over one hop; any other region takes, in channel 0, the phase of the previous output at
// the moved peak advanced by the moved frequency over one hop, and in the other channels that phase
// plus their difference to channel 0 (PhaseLock).
//
// Allocation: init allocates (std::bad_alloc); nothing else allocates or throws. Thread: one at a
// time.

#include "dsp/engine/ComplexVector.h"
#include "dsp/engine/PhaseLock.h"
#include "dsp/engine/SpectralPeak.h"
#include "dsp/engine/SpectrumSections.h"

#include <memory>

class RegionShifter
{
public:
    struct Span
    {
        int first;
        int last; // empty when last < first
    };

    // Sizes the spectra for N-point frames a hop of H apart; the caller has checked the arguments.
    void init(float sampleRate, int fftSize, int hopSize, int channels);

    // The region of peak p of src moved into shiftedSpectra(); returns the bins written.
    Span shiftRegion(ComplexVector* src, const SpectralPeak& p) noexcept;
    // How many bins p's region moves: (ratio - 1) times the peak's position in bins, taken as the
    // nearest whole number within 2^-14 bins of it, so that a move hovering at a whole number places
    // the region the same way in every frame.
    float binShift(const SpectralPeak& p) const noexcept;
    // True when p's region is passed as with ratio 1, its own phases kept: ratio 1, or a move of
    // 0 bins.
    bool staysInPlace(const SpectralPeak& p) const noexcept;

    ComplexVector* shiftedSpectra() noexcept { return shifted.get(); }
    const ComplexVector& shiftedSpectrum(int channel) const noexcept { return shifted[channel]; }

    // Takes channel 0's finished output spectrum, origin at the frame centre, for the next frame's
    // phases, and hands back the previous one's buffer in its place.
    void keepOutput(ComplexVector& channel0) noexcept { previousOut.swap(channel0); }

private:
    // Bins a .. b (inside the spectrum) by linear interpolation of the source at j - d.
    void interpolate(ComplexVector* src, float d, int a, int b) noexcept;
    // Bin b from the top two source bins of p, t bins past the first moved bin's place.
    void extrapolateTop(ComplexVector* src, const SpectralPeak& p, float t, int b) noexcept;
    // Bins a .. b continue the previous output's phase at the moved peak.
    void lockPhases(ComplexVector* src, const SpectralPeak& p, int a, int b) noexcept;

    float sampleRate = 0.0f;
    int fftSize = 0;
    int hopSize = 0;
    SpectrumSections sections;
    std::unique_ptr<ComplexVector[]> shifted;
    ComplexVector previousOut; // channel 0's previous output spectrum, origin at the centre
    PhaseLock phaseLock;
};
