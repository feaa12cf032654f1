#include "dsp/engine/ComplexVector.h"

#include "dsp/vector/ComplexDispatch.h"
#include "dsp/vector/platform/Status.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

ComplexVector::~ComplexVector()
{
    engineMemory::freeElements(buffer);
}

void ComplexVector::resize(int n)
{
    engineMemory::freeElements(buffer);
    re = im = nullptr;
    size = 0;
    if (n < 0 || n > INT_MAX / 2)
        throw std::bad_alloc();
    if (n == 0)
        return;
    buffer = engineMemory::allocateElements<float>(2 * n);
    re = buffer;
    im = buffer + 1;
    size = n;
}

void ComplexVector::zero() noexcept
{
    tvrfTable().zero(re, 2 * size);
}

void ComplexVector::swap(ComplexVector& other) noexcept
{
    std::swap(size, other.size);
    std::swap(re, other.re);
    std::swap(im, other.im);
    std::swap(buffer, other.buffer);
}

void ComplexVector::fromPacked(const float* packed) noexcept
{
    if (size < 2)
        return;
    const int last = 2 * (size - 1);
    if (packed != re)
        std::memcpy(re, packed, static_cast<std::size_t>(last) * sizeof(float));
    re[last] = im[0]; // the Nyquist value landed on the imaginary part of DC
    im[0] = 0.0f;
    im[last] = 0.0f;
}

void ComplexVector::toPacked(float* packed) const noexcept
{
    if (size < 2)
        return;
    const int last = 2 * (size - 1);
    std::memcpy(packed, re, static_cast<std::size_t>(last) * sizeof(float));
    packed[1] = re[last];
}

namespace
{
// (a + ib)(c + id), each product rounded on its own.
inline void product(float a, float b, float c, float d, float* re, float* im) noexcept
{
    *re = a * c - b * d;
    *im = a * d + b * c;
}
} // namespace

void ComplexVector::fromPackedTimes(const float* packed, const ComplexVector& w) noexcept
{
    if (size < 2 || w.size < size)
        return;
    const int last = size - 1;
    const float dc = packed[0];
    const float nyquist = packed[1];
    if (packed != re)
        std::memcpy(re, packed, static_cast<std::size_t>(2 * last) * sizeof(float));
    // The table's kernel takes element 0 as a (DC, Nyquist) pair: bins 1 .. last - 1 come from it,
    // the two real bins are multiplied here.
    tvrfTable().mulPacked(re, w.re, last);
    product(dc, 0.0f, w.re[0], w.im[0], re, im);
    product(nyquist, 0.0f, w.re[2 * last], w.im[2 * last], re + 2 * last, im + 2 * last);
}

int ComplexVector::magnitude(Vector<float>& out) const noexcept
{
    const int n = std::min(size, out.getSize());
    return n < 1 ? primStatus::badSize : dispatchComplexMagnitude(re, out.getData(), n);
}

int ComplexVector::phase(Vector<float>& out) const noexcept
{
    const int n = std::min(size, out.getSize());
    return n < 1 ? primStatus::badSize : dispatchComplexPhase(re, out.getData(), n);
}

void ComplexVector::realPart(Vector<float>& out) const noexcept
{
    const int n = std::min(size, out.getSize());
    for (int i = 0; i < n; ++i)
        out[i] = re[2 * i];
}

void ComplexVector::imagPart(Vector<float>& out) const noexcept
{
    const int n = std::min(size, out.getSize());
    for (int i = 0; i < n; ++i)
        out[i] = im[2 * i];
}

void ComplexVector::multiply(const ComplexVector& w) noexcept
{
    const int n = std::min(size, w.size);
    if (n < 1)
        return;
    // The table's kernel gives each product exactly as the two-term formula (its sums only swap
    // their terms), but takes element 0 as a (DC, Nyquist) pair: that one is redone here.
    const float a = re[0];
    const float b = im[0];
    tvrfTable().mulPacked(re, w.re, n);
    product(a, b, w.re[0], w.im[0], re, im);
}

ComplexVector::Section ComplexVector::section(int start, int length) noexcept
{
    return Section(*this, start, length);
}

ComplexVector::Section::Section(ComplexVector& of, int start, int length) noexcept
{
    assert(start >= 0 && length >= 0 && start + length <= of.size);
    re = of.re + 2 * start;
    im = of.im + 2 * start;
    size = length;
}

int ComplexVector::Section::add(const ComplexVector& other) noexcept
{
    const int n = std::min(size, other.size);
    return n < 1 ? primStatus::badSize : dispatchComplexAdd(other.re, re, re, n);
}

int ComplexVector::Section::subtract(const ComplexVector& other) noexcept
{
    // The kernel computes its second operand minus its first.
    const int n = std::min(size, other.size);
    return n < 1 ? primStatus::badSize : dispatchComplexSub(other.re, re, re, n);
}

void ComplexVector::Section::copyFrom(const ComplexVector& other) noexcept
{
    const int n = std::min(size, other.size);
    if (n > 0)
        std::memmove(re, other.re, static_cast<std::size_t>(2 * n) * sizeof(float));
}

void ComplexVector::Section::scale(float gain) noexcept
{
    tvrfTable().mulConst(re, gain, 2 * size);
}

void ComplexVector::Section::rotate(float theta) noexcept
{
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    for (int i = 0; i < size; ++i)
    {
        const float x = re[2 * i];
        const float y = im[2 * i];
        re[2 * i] = x * c - y * s;
        im[2 * i] = x * s + y * c;
    }
}

void ComplexVector::Section::setPhase(float theta) noexcept
{
    setPhase(std::cos(theta), std::sin(theta));
}

void ComplexVector::Section::setPhase(float c, float s) noexcept
{
    for (int i = 0; i < size; ++i)
    {
        const float x = re[2 * i];
        const float y = im[2 * i];
        float m = std::sqrt(x * x + y * y);
        // The float squares overflow from about 1.8e19 (a loud spectrum at large N); only then is
        // the magnitude taken without them. An infinity or NaN fed in keeps the sum's answer:
        // hypot would call (NaN, inf) infinite.
        if (m == HUGE_VALF && std::isfinite(x) && std::isfinite(y))
            m = std::hypot(x, y);
        re[2 * i] = m * c;
        im[2 * i] = m * s;
    }
}
