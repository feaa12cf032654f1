#pragma once

// The portable real FFT behind CtvrfFFTGen: a radix-4 complex FFT of n/2 points followed by the
// split into the real spectrum, all in single precision.
//
// n: a power of two >= 4. a: n floats, transformed in place.
// direction >= 0 (1 in the system): forward. a receives the packed spectrum: [0] X_0 (DC),
//   [1] X_{n/2} (Nyquist), [2k] Re X_k and [2k+1] Im X_k for k = 1 .. n/2-1,
//   X_k = sum_j x_j e^(-2 pi i jk/n), so a sine at bin k gives a negative imaginary part.
// direction < 0 (-1 in the system): inverse. a holds a packed spectrum and receives n/2 (not n)
//   times the signal.
//
// bitReversalWork (at least 2 + sqrt(n/2) ints) and trigTable (at least n/2 floats) belong to the
// caller and carry the tables from call to call: set bitReversalWork[0] to 0 before the first call;
// the first transform then builds the twiddle and cosine tables, and later transforms of the same
// or a smaller size reuse them.
//
// Allocates nothing; once the tables stand, computes no sine or cosine. One thread at a time per
// pair of work arrays.
void portableRealFft(int n, int direction, float* a, int* bitReversalWork, float* trigTable) noexcept;

// The same transforms reading a separate input, which they leave alone, for callers that would
// otherwise copy it first. src and dst hold n floats each and must not overlap. The results are
// bit for bit those of portableRealFft on the copy, here:
// portableRealFftForwardFrom: dst receives the spectrum of window[j] * src[j] (of src when window is
//   null).
// portableRealFftInverseFrom: dst receives the signal doubled, n (not n/2) times it, the scale of
//   the other FFT classes; scratch is n floats of work space apart from src and dst.
void portableRealFftForwardFrom(int n, const float* src, const float* window, float* dst, int* bitReversalWork,
                                float* trigTable) noexcept;
void portableRealFftInverseFrom(int n, const float* src, float* scratch, float* dst, int* bitReversalWork,
                                float* trigTable) noexcept;
