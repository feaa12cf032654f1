#pragma once

// Second-order equalisers (biquads) over one or more channels: the key detector uses the high-pass
// (type 4) at 75 Hz, a Butterworth design by the bilinear transform.
//
// Types: 0 low shelf, 1 high shelf, 2 peaking, 3 low-pass, 4 high-pass, 5 peaking without the
// direct path (b0 = 0), 6 one-pole low-pass. A filter redesigns itself at the next process call
// after setParams; the low- and high-pass pass their input unchanged (bypass) where the corner lies
// outside the band they can shape (low-pass above 0.45 fs, high-pass below 0.005 fs). The filter
// state runs on between calls until reset. In-place processing is allowed.
// Allocation: create only (std::bad_alloc propagates); processing allocates nothing. One thread.

#include "dsp/engine/containers/Vector.h"
#include "dsp/keydetect/HookAllocated.h"

namespace tvrtKeRoN
{
class CEqIf : public HookAllocated
{
public:
    virtual void processPlanar(float** in, float** out, int frames) noexcept = 0;
    virtual void processInterleaved(const float* in, float* out, int frames) noexcept = 0;
    virtual int setParams(float frequencyHz, float gainDb, float q) noexcept = 0;
    virtual int getParams(float* frequencyHz, float* gainDb, float* q) const noexcept = 0;
    virtual int getType() const noexcept = 0;
    virtual void reset() noexcept = 0;
    virtual ~CEqIf() = default;
};

class CEQ final : public CEqIf
{
public:
    enum Type
    {
        lowShelf = 0,
        highShelf = 1,
        peaking = 2,
        lowPass = 3,
        highPass = 4,
        peakingNoDirect = 5,
        onePoleLowPass = 6,
    };

    // out := a new equaliser, bypassed until its first design; 0. std::bad_alloc propagates.
    static int create(CEQ*& out, int sampleRate, int channels, int type);
    // 5000003 for null; otherwise deletes, nulls, 0.
    static int release(CEQ*& p) noexcept;

    void processPlanar(float** in, float** out, int frames) noexcept override;
    // frames x channels interleaved floats.
    void processInterleaved(const float* in, float* out, int frames) noexcept override;
    int setParams(float frequencyHz, float gainDb, float q) noexcept override;
    // The applied values; a bypassed low-pass reports fs / 2, a bypassed high-pass 0 Hz.
    int getParams(float* frequencyHz, float* gainDb, float* q) const noexcept override;
    int getType() const noexcept override { return type; }
    void reset() noexcept override;

    bool isBypassed() const noexcept { return bypass; }

private:
    CEQ(int sampleRate, int channels, int type);

    void design() noexcept;
    void setCoefficients(double b0, double b1, double b2, double a1, double a2) noexcept;

    int channels;
    int type;
    int sampleRate;
    Vector<float> x1, x2, y1, y2;                                // per channel
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f; // a1, a2 negated: the recursion adds
    bool dirty = false;
    bool bypass = true;
    float appliedFrequency = 0.5f; // normalised
    float appliedGain = 0.0f;
    float appliedQ = 1.0f;
    float requestedFrequency = 0.5f;
    float requestedGain = 0.0f;
    float requestedQ = 1.0f;
};
} // namespace tvrtKeRoN
