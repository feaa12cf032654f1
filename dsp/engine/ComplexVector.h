#pragma once

// ComplexVector: a counted array of complex values, interleaved (re0, im0, re1, im1, ...): the real
// part of element i is re[2i], its imaginary part im[2i], and im = re + 1. ComplexVector::Section
// is a view of len elements of another vector from element start; it owns nothing and is valid
// while that vector keeps its block. Sections are not bounds-checked: callers check.
//
// A vector of n elements holds the bins 0 .. N/2 of an N = 2(n - 1) point real FFT;
// fromPacked / toPacked convert from and to the FFT's packed layout ([0] DC, [1] Nyquist, then
// Re/Im of bins 1 .. N/2 - 1) and round-trip exactly.
//
// Operations with another vector work on the first min(size, other size) elements. add, subtract,
// magnitude and phase run the fixed complex kernels (same results on every processor; magnitude
// and phase to about 22 bits) and return their status: 0, or primStatus::badSize when that minimum
// is 0 (nothing written). In place on this vector; the other vector must not overlap it.
//
// Allocation: only resize allocates (std::bad_alloc); arrays made with new[] take their storage
// from the allocation hooks. Nothing else allocates or throws. Thread: one at a time per vector.

#include "dsp/engine/containers/Vector.h"

#include <cstddef>

class ComplexVector
{
public:
    class Section;

    struct Element
    {
        float* re;
        float* im;
    };

    ComplexVector() noexcept = default;
    virtual ~ComplexVector();
    ComplexVector(const ComplexVector&) = delete;
    ComplexVector& operator=(const ComplexVector&) = delete;

    // Frees the block; then n zeroed elements, or empty for n = 0. Negative n throws
    // std::bad_alloc and leaves the vector empty.
    void resize(int n);
    void zero() noexcept;
    void swap(ComplexVector& other) noexcept; // contents and sizes of two owning vectors
    Element element(int i) noexcept { return {re + 2 * i, im + 2 * i}; }

    // packed holds 2(size - 1) floats, and may be this vector's own block, where an FFT wrote its
    // result directly. Vectors of fewer than 2 elements hold no spectrum: nothing is read or written.
    void fromPacked(const float* packed) noexcept;
    void toPacked(float* packed) const noexcept;
    // fromPacked, then multiply(w), in one pass.
    void fromPackedTimes(const float* packed, const ComplexVector& w) noexcept;

    int magnitude(Vector<float>& out) const noexcept;
    int phase(Vector<float>& out) const noexcept; // in [-pi, pi]
    void realPart(Vector<float>& out) const noexcept;
    void imagPart(Vector<float>& out) const noexcept;

    // z_i = z_i * w_i.
    void multiply(const ComplexVector& w) noexcept;

    Section section(int start, int length) noexcept;

    int getSize() const noexcept { return size; }
    float* getRe() noexcept { return re; }
    const float* getRe() const noexcept { return re; }
    float* getIm() noexcept { return im; }
    const float* getIm() const noexcept { return im; }
    bool isOwner() const noexcept { return buffer != nullptr; }

    static void* operator new[](std::size_t bytes) { return engineMemory::allocateBytes(bytes); }
    static void operator delete[](void* block) noexcept { tvrfFree(block); }

protected:
    int size = 0;
    float* re = nullptr;
    float* im = nullptr;
    float* buffer = nullptr; // owned block of 2 * size floats; null for a view
};

class ComplexVector::Section : public ComplexVector
{
public:
    Section(ComplexVector& of, int start, int length) noexcept;
    ~Section() override = default;

    void resize(int) = delete; // a view never owns

    int add(const ComplexVector& other) noexcept;      // z_i += o_i
    int subtract(const ComplexVector& other) noexcept; // z_i -= o_i
    void copyFrom(const ComplexVector& other) noexcept;
    void scale(float gain) noexcept;                        // both parts
    void rotate(float theta) noexcept;                      // z_i *= e^(i theta)
    void setPhase(float theta) noexcept;                    // keeps |z_i|, arg z_i := theta; zero stays zero
    void setPhase(float cosTheta, float sinTheta) noexcept; // the same with cos and sin of theta given
};
