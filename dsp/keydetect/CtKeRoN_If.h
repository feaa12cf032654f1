#pragma once

// The key detector as both plug-in modules export it: audio fed block by block, at any rate from
// 8192 Hz and any channel count, is mixed down, resampled to 8192 Hz and analysed in blocks of 4096
// samples (half a second); the detector proposes one of 24 keys (see KeyResult.h) with a score, and
// the tuning frequency of the material.
//
// Statuses: 0; 5000004 sample rate below 8192 Hz; 5000003 missing instance, null buffer, frames
// outside 1 .. 16384, or a block that would overfill the detector's store (more than 12288 samples
// after resampling, with what it holds; only at rates below about 11 kHz); a refused call changes
// nothing. CreateInstance also passes on the status of a stage that refuses to be built (the
// analysis when the processor level's FFT refuses its frame), instance null. A successful process
// call leaves the mono 8192 Hz signal in the front of the caller's first channel buffer (or
// interleaved buffer); the other channel buffers are untouched.
// There is no reset: every detection needs a fresh instance. The first key exists after one block.
// Allocation: CreateInstance only (std::bad_alloc passes on after clean-up, instance stays null);
// process and the queries allocate nothing. An instance is driven by one thread at a time.

#include "dsp/keydetect/KeyResult.h"

#define CTKERON_EXPORT __attribute__((visibility("default")))

namespace tvrtKeRoN
{
// Implemented by a caller of fillResult. Slots 1 to 8 are not called by the detector; they hold
// the slot order of the exported interface.
class CtKeRoNResult
{
public:
    virtual ~CtKeRoNResult() = default; // two slots
    virtual void reserved3() {}
    virtual void reserved4() {}
    virtual void reserved5() {}
    virtual void reserved6() {}
    virtual void reserved7() {}
    virtual void reserved8() {}
    // which 0: the overall key; which 1: none (index -1, score 0) from this detector.
    virtual void setKey(int which, int index, float score) = 0;
    virtual void setChroma(const float* twelveValues) = 0;
    virtual void setKeyScores(const float* twentyFourValues) = 0;
    virtual void setTuning(float hz) = 0;
    virtual void setNumEntries(int n) = 0;                                  // 0 from this detector
    virtual void setEntry(int i, float third, int first, float second) = 0; // not called: no entries
};
} // namespace tvrtKeRoN

class CtKeRoN_If
{
public:
    virtual ~CtKeRoN_If() = default;
    // channels[c] holds frames samples of channel c (as many channels as the instance was made for).
    virtual int process(float** channels, int frames) noexcept = 0;
    // frames x channels interleaved samples.
    virtual int processInterleaved(float* samples, int frames) noexcept = 0;
    // The key of the recent 15 blocks (set 1 scores) and the overall vote; chroma (12, may be null)
    // receives the recent chroma.
    virtual int getKey(KeyResult* result, float* chroma) noexcept = 0;
    // The key of everything fed so far (the first four fields only): index -1, score 0 and "-"
    // before the first block. chroma (12) and keyScores (24) may be null; keyScores is left alone
    // before the first block.
    virtual int getOverallKey(KeyResult* result, float* chroma, float* keyScores) noexcept = 0;
    virtual int fillResult(tvrtKeRoN::CtKeRoNResult* result) noexcept = 0;

    // tuningHz at or below 400 (or not a number) means 440. Rates above 8192 x 256 Hz are refused
    // with 5000003, as are channel counts below 1.
    CTKERON_EXPORT static int CreateInstance(CtKeRoN_If*& instance, int sampleRate, int channels, float tuningHz,
                                             bool fastResampler);
    // 5000003 for null; otherwise destroys the instance and nulls the pointer, 0.
    CTKERON_EXPORT static int DestroyInstance(CtKeRoN_If*& instance);
};
