#pragma once

// The key detector's front end: every block is summed to mono, resampled to the analysis rate
// (8192 Hz) and high-pass filtered at 75 Hz, all in place in the caller's first channel buffer (or
// the front of an interleaved buffer), and appended to the detector's ring.
//
// The channels are summed without scaling: the analysis that follows normalises its spectra.
// Allocation: create only (std::bad_alloc propagates after clean-up); processing allocates nothing.
// One thread.

#include "dsp/engine/containers/CRingBuffer.h"
#include "dsp/keydetect/CEQ.h"
#include "dsp/keydetect/CFastResample.h"
#include "dsp/keydetect/CResampleBase.h"
#include "dsp/keydetect/HookAllocated.h"

namespace tvrtKeRoN
{
class CKeyPreProcess : public HookAllocated
{
public:
    static constexpr float equaliserHz = 75.0f;
    static constexpr int sincQuality = 5;

    // 0, or 1000001 with out null when no resampler could be made.
    static int create(CKeyPreProcess*& out, int inputRate, int outputRate, int channels, int largestBlock, bool fast);
    // 5000003 for null; otherwise releases everything, nulls, 0.
    static int release(CKeyPreProcess*& p) noexcept;

    virtual ~CKeyPreProcess();

    // frames (1 .. the largest block) in channelBuffers[c]; *frames := the samples appended to ring.
    int processPlanar(float** channelBuffers, CRingBuffer* ring, int* frames) noexcept;
    // frames x channels interleaved floats; the mono signal is written over their front.
    int processInterleaved(float* samples, CRingBuffer* ring, int* frames) noexcept;

    // The samples that the next call of frames input frames appends, exactly.
    int outputLength(int frames) const noexcept;
    int getChannels() const noexcept { return channels; }

private:
    CKeyPreProcess(int inputRate, int outputRate, int channels, bool fast);

    void resampleAndFilter(float* mono, CRingBuffer* ring, int* frames) noexcept;

    CFastResample* fastResampler = nullptr;
    CResampleBase<float>* sincResampler = nullptr;
    CEQ* equaliser = nullptr;
    int channels;
    int inputRate;
    int outputRate;
    bool fast;
};
} // namespace tvrtKeRoN
