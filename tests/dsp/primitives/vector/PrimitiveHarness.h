#pragma once

// Shared harness of the primitive tests: the builds this processor can run, arrays at any byte
// offset with guard bytes around them, inputs rich in special values, and the SIMD control bits.

#include "dsp/primitives/vector/VectorPrimitives.h"
#include "dsp/vector/Dispatch.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

namespace primitiveHarness
{
struct BuildCase
{
    const PrimitiveBuild* build;
    int level; // the lowest processor level whose processors run this build
};

inline void PrintTo(const BuildCase& c, std::ostream* os)
{
    *os << c.build->name;
}

inline const BuildCase buildCases[] = {
    {&primitivesAvx, cpuLevelAvx},
    {&primitivesSse41, cpuLevelSse42},
    {&primitivesSse3, cpuLevelSse3},
};

inline std::string buildName(const testing::TestParamInfo<BuildCase>& info)
{
    std::string name = info.param.build->name;
    std::erase(name, '.');
    return name;
}

// A fixture parameter per build, skipped where this processor lacks the build's instruction set.
class PerBuild : public testing::TestWithParam<BuildCase>
{
protected:
    void SetUp() override
    {
        if (tvrfChooseLevel(-1) < GetParam().level)
            GTEST_SKIP() << "this processor cannot run the " << GetParam().build->name << " build";
    }

    const PrimitiveBuild& build() const { return *GetParam().build; }
};

inline std::uint32_t bits(float f)
{
    return std::bit_cast<std::uint32_t>(f);
}

inline float fromBits(std::uint32_t b)
{
    return std::bit_cast<float>(b);
}

constexpr float inf = std::numeric_limits<float>::infinity();

// Every kind of float that IEEE arithmetic treats specially, with both signs.
inline const std::vector<float>& specialValues()
{
    static const std::vector<float> values = {
        0.0f,
        -0.0f,
        inf,
        -inf,
        fromBits(0x7FC00001u),
        fromBits(0xFFC00123u), // quiet NaNs with payloads, both signs
        fromBits(0x00000001u),
        fromBits(0x80000001u), // smallest subnormals
        fromBits(0x007FFFFFu),
        fromBits(0x807FFFFFu), // largest subnormals
        std::numeric_limits<float>::min(),
        -std::numeric_limits<float>::min(),
        std::numeric_limits<float>::max(),
        -std::numeric_limits<float>::max(),
        1.0f,
        -1.0f,
    };
    return values;
}

// One float in four special, the others of random sign and magnitude from 2^-20 to 2^20.
class MixedValues
{
public:
    explicit MixedValues(unsigned seed) : engine(seed) {}

    float operator()()
    {
        if (pick(engine) == 0)
        {
            const auto& special = specialValues();
            return special[engine() % special.size()];
        }
        const double value = std::ldexp(mantissa(engine), exponent(engine));
        return static_cast<float>(engine() % 2 != 0 ? -value : value);
    }

private:
    std::mt19937 engine;
    std::uniform_int_distribution<int> pick{0, 3};
    std::uniform_real_distribution<double> mantissa{1.0, 2.0};
    std::uniform_int_distribution<int> exponent{-20, 20};
};

// n floats starting offsetBytes (any, odd included) past a 64-byte boundary, with guard bytes on
// both sides. Elements are read and written through memcpy, since the address may be odd.
class GuardedFloats
{
public:
    static constexpr std::size_t guardBytes = 96;
    static constexpr unsigned char guard = 0xA5;

    GuardedFloats(std::size_t nIn, std::size_t offsetBytes)
        : storage(2 * guardBytes + 64 + 4 * nIn + offsetBytes, guard),
          n(nIn)
    {
        const auto address = reinterpret_cast<std::uintptr_t>(storage.data() + guardBytes);
        start = guardBytes + (64 - address % 64) % 64 + offsetBytes;
    }

    float* data() { return reinterpret_cast<float*>(storage.data() + start); }
    std::size_t size() const { return n; }

    float get(std::size_t i) const
    {
        float f;
        std::memcpy(&f, storage.data() + start + 4 * i, 4);
        return f;
    }

    void set(std::size_t i, float f) { std::memcpy(storage.data() + start + 4 * i, &f, 4); }

    void fill(const std::vector<float>& values)
    {
        for (std::size_t i = 0; i < n; ++i)
            set(i, values[i]);
    }

    std::vector<float> values() const
    {
        std::vector<float> v(n);
        for (std::size_t i = 0; i < n; ++i)
            v[i] = get(i);
        return v;
    }

    bool guardsIntact() const
    {
        for (std::size_t i = 0; i < storage.size(); ++i)
            if ((i < start || i >= start + 4 * n) && storage[i] != guard)
                return false;
        return true;
    }

private:
    std::vector<unsigned char> storage;
    std::size_t n;
    std::size_t start = 0;
};

inline std::vector<float> mixedValues(std::size_t n, unsigned seed)
{
    MixedValues next(seed);
    std::vector<float> v(n);
    for (float& f : v)
        f = next();
    return v;
}

// Same bits, or both NaN when only NaN-ness is defined (which NaN an operation of two NaNs returns
// depends on the operand order).
inline bool sameResult(float result, float expected, bool anyNan)
{
    if (anyNan && std::isnan(expected))
        return std::isnan(result);
    return bits(result) == bits(expected);
}

// MXCSR without its six exception flags: masks, rounding and the flush modes.
inline unsigned simdControlBits()
{
    return _mm_getcsr() & ~0x3Fu;
}

// Every length up to three blocks of the widest build plus three, then a few longer ones.
inline std::vector<std::size_t> tableOfLengths()
{
    std::vector<std::size_t> lengths;
    for (std::size_t n = 1; n <= 3 * 16 + 3; ++n)
        lengths.push_back(n);
    for (const std::size_t n : {255, 256, 1000, 4099})
        lengths.push_back(n);
    return lengths;
}
// n floats starting offsetBytes (any, odd included) into a heap block that ends where they end, so
// that AddressSanitizer reports a read of even one byte past them. For kernels that only read.
class TightFloats
{
public:
    TightFloats(const std::vector<float>& values, std::size_t offsetBytes)
        : storage(offsetBytes + 4 * values.size()),
          offset(offsetBytes)
    {
        std::memcpy(storage.data() + offset, values.data(), 4 * values.size());
    }

    const float* data() const { return reinterpret_cast<const float*>(storage.data() + offset); }

private:
    std::vector<unsigned char> storage;
    std::size_t offset;
};

// MXCSR settings a caller may run under: the default, flush-to-zero with denormals-are-zero, and
// each directed rounding (one of them with both flush modes as well).
inline const unsigned callerControlWords[] = {0x1F80u, 0x9FC0u, 0x3F80u, 0x5F80u, 0x7F80u, 0xDFC0u};

// How far a float result lies from a double reference, in units of the float spacing at the
// reference (2^-149 below the normal range): the accuracy measure of the approximating kernels.
inline double ulpError(float result, double reference)
{
    int exponent = 0;
    std::frexp(reference, &exponent); // |reference| in [2^(exponent-1), 2^exponent)
    const double spacing = std::ldexp(1.0, std::max(exponent - 24, -149));
    return std::fabs(static_cast<double>(result) - reference) / spacing;
}

// Accuracy of the approximating kernels in ulp, under round-to-nearest; the worst errors measured
// over every float of the range (MELVORA_EXHAUSTIVE_PRIMITIVES=1) are in brackets.
// Division: four roundings behind a correction whose truncation is below 2^-33 [1.91, sampled].
constexpr double divisionUlpBound = 2.0;
// Square root: one Newton step on the ~12-bit estimate leaves up to 1.5 e^2, about 2^-22.4 [3.27].
constexpr double rootUlpBound = 3.5;
// Exponential: the Pade approximant's truncation below 2^-30 for |r| <= ln 2 / 2, a true division
// and seven roundings [2.02].
constexpr double expUlpBound = 2.5;
// Logarithm: the series' truncation below 2^-26, a true division and nine roundings [2.84].
constexpr double lnUlpBound = 3.0;
// The exponential under a caller's directed rounding, which it sets aside for the call.
constexpr double directedExpUlpBound = 2.5;

// Restores the caller's MXCSR when a test leaves, whatever it set meanwhile.
class ScopedMxcsr
{
public:
    ScopedMxcsr() = default;
    ScopedMxcsr(const ScopedMxcsr&) = delete;
    ScopedMxcsr& operator=(const ScopedMxcsr&) = delete;
    ~ScopedMxcsr() { _mm_setcsr(saved); }

private:
    unsigned saved = _mm_getcsr();
};
} // namespace primitiveHarness
