#pragma once

// MidSideCoder: turns a stereo pair into mid and side, in place, and back.
//
// encode(a, b): a = L + R, b = L - R (no scaling, so mid carries twice a mono signal);
// decode(a, b): L = (M + S) / 2, R = (M - S) / 2, so decode(encode(x)) = x up to rounding.
// Both work on the first min(a size, b size, length) samples; a and b must be distinct vectors.
// Allocation: nothing allocates or throws.
// Thread: one at a time.

#include "dsp/engine/containers/Vector.h"

class MidSideCoder
{
public:
    // Room for pairs of up to length samples (the FFT size). False, with nothing changed, for
    // length < 1.
    bool init(int lengthIn);

    void encode(Vector<float>& a, Vector<float>& b) noexcept;
    void decode(Vector<float>& a, Vector<float>& b) noexcept;

    int getLength() const noexcept { return length; }

private:
    int length = 0;
};
