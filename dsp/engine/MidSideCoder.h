#pragma once

// MidSideCoder: turns a stereo pair into mid and side, in place, and back.
//
// encode(a, b, n): a = L + R, b = L - R (no scaling, so mid carries twice a mono signal);
// decode(a, b): L = (M + S) / 2, R = (M - S) / 2, so decode(encode(x)) = x up to rounding.
// They work on the first min(n, length) samples, and decode on the first min(a size, b size,
// length); a and b must be distinct.
// Allocation: nothing allocates or throws.
// Thread: one at a time.

#include "dsp/engine/Vector.h"

class MidSideCoder
{
public:
    // Room for pairs of up to length samples (the FFT size). False, with nothing changed, for
    // length < 1.
    bool init(int lengthIn);

    void encode(float* a, float* b, int n) noexcept;
    void decode(Vector<float>& a, Vector<float>& b) noexcept;

    int getLength() const noexcept { return length; }

private:
    int length = 0;
};
