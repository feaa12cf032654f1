#pragma once

// Shared harness of the vector variant tests. A Part's test file lists its kernels as a table of
// KernelCase rows (kernel x build) and runs them through PerKernel; forEveryLayout runs a kernel at
// every length and every destination alignment with guard bytes around the output; the control
// word helpers run a call under every MXCSR mode a caller may have set. Adding a kernel is a row
// in a table and, for a new shape, a reference.

#include "tests/dsp/primitives/variants/GuardedArray.h"
#include "tests/dsp/primitives/variants/VariantCases.h"
#include "dsp/primitives/variants/vector/VectorVariantKernelLists.h"
#include "dsp/vector/platform/CpuRoutines.h"
#include "tests/dsp/primitives/vector/PrimitiveHarness.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace vectorVariantHarness
{
using variantHarness::Guarded;

enum class Build
{
    avx,
    sse41,
    sse3,
    l23,
};

inline const char* buildName(Build b)
{
    switch (b)
    {
    case Build::avx:
        return "AVX";
    case Build::sse41:
        return "SSE41";
    case Build::sse3:
        return "SSE3";
    case Build::l23:
        return "L23";
    }
    return "?";
}

// The lowest processor level whose processors run a build (L23 is SSE2 code).
inline int levelOf(Build b)
{
    return b == Build::avx     ? cpuLevelAvx
           : b == Build::sse41 ? cpuLevelSse42
           : b == Build::sse3  ? cpuLevelSse3
                               : cpuLevelSse2;
}

// One kernel of one build; Fn is the kernel's pointer type, shared by the rows of a table.
template <class Fn>
using KernelCase = variantHarness::KernelCaseOf<Build, Fn>;

template <class Fn>
void PrintTo(const KernelCase<Fn>& c, std::ostream* os)
{
    *os << c.name << "_" << buildName(c.build);
}

template <class Fn>
std::string caseName(const testing::TestParamInfo<KernelCase<Fn>>& info)
{
    return std::string(info.param.name) + "_" + buildName(info.param.build);
}

// For tables that hold a kernel more than once (other levels, other flags): the row's index too.
template <class Fn>
std::string indexedCaseName(const testing::TestParamInfo<KernelCase<Fn>>& info)
{
    return caseName(info) + "_" + std::to_string(info.index);
}

// A fixture parameter per kernel and build, skipped where this processor lacks the build's set.
template <class Fn>
class PerKernel : public testing::TestWithParam<KernelCase<Fn>>
{
protected:
    void SetUp() override
    {
        if (tvrfChooseLevel(-1) < levelOf(this->GetParam().build))
            GTEST_SKIP() << "this processor cannot run the " << buildName(this->GetParam().build) << " build";
    }

    Fn kernel() const { return this->GetParam().kernel; }
};

// Every count from 1 to 67 (heads, blocks of up to 16 elements and every tail), then a few long ones.
inline const std::vector<std::size_t>& lengths()
{
    static const std::vector<std::size_t> all = []
    {
        std::vector<std::size_t> v;
        for (std::size_t n = 1; n <= 67; ++n)
            v.push_back(n);
        for (const std::size_t n : {255, 1024, 4099})
            v.push_back(n);
        return v;
    }();
    return all;
}

inline std::size_t longestLength()
{
    return lengths().back();
}

// VARIANT_CASES(kernel) is a vector of the kernel's rows, one per build its list entry names.
namespace variantCases
{
MELVORA_VECTOR_VARIANT_KERNELS(VARIANT_CASES_OF)
} // namespace variantCases
#define VARIANT_CASES(kernel) vectorVariantHarness::variantCases::kernel()

using variantHarness::hasBuild;
using variantHarness::kernelOfBuild;
#define VARIANT_IN(kernel, build) vectorVariantHarness::kernelOfBuild(VARIANT_CASES(kernel), build)

// One row per build of `builds`' kernel, each holding `bundle(build)`.
template <class Bundle, class Fn, class MakeBundle>
std::vector<KernelCase<Bundle>> bundleCases(const char* name, const std::vector<KernelCase<Fn>>& builds,
                                            MakeBundle bundle)
{
    std::vector<KernelCase<Bundle>> rows;
    for (const auto& c : builds)
        rows.push_back({name, c.build, bundle(c.build)});
    return rows;
}

// The rows of several kernels or groups of one shape, in the order given.
template <class Row>
std::vector<KernelCase<Row>> concatenatedCases(std::initializer_list<std::vector<KernelCase<Row>>> parts)
{
    std::vector<KernelCase<Row>> rows;
    for (const auto& part : parts)
        rows.insert(rows.end(), part.begin(), part.end());
    return rows;
}

struct Layout
{
    std::size_t n;
    std::size_t destinationOffset; // bytes past a 32-byte boundary, below 16
    std::size_t sourceOffset;      // the same for every input array
};

// Runs `run(dst, layout)` for every length and every destination alignment of an element of Out
// within 16 bytes, the kernels' vector width (sources at another alignment each time), then asks
// `check(i, dst[i])` for every element and looks at the guards. Stops at the first failure.
template <class Out, class Run, class Check>
void forEveryLayout(std::size_t sourceElementBytes, Run run, Check check)
{
    for (const std::size_t n : lengths())
        for (std::size_t offset = 0; offset < 16; offset += sizeof(Out))
        {
            const Layout layout{n, offset, (offset * 5 / sourceElementBytes + 1) * sourceElementBytes % 32};
            Guarded<Out> dst(n, offset);
            run(dst.data(), layout);
            for (std::size_t i = 0; i < n; ++i)
            {
                const testing::AssertionResult same = check(i, dst[i]);
                ASSERT_TRUE(same) << "element " << i << " of " << n << ", destination " << offset
                                  << " bytes past 32, sources " << layout.sourceOffset;
            }
            ASSERT_TRUE(dst.guardsIntact()) << n << " elements at " << offset;
        }
}

// The first n values of `values` in a guarded array at the layout's source offset.
template <class T>
Guarded<T> sourceArray(const std::vector<T>& values, const Layout& layout, std::size_t elementsPerItem = 1)
{
    Guarded<T> a(layout.n * elementsPerItem, layout.sourceOffset);
    for (std::size_t i = 0; i < layout.n * elementsPerItem; ++i)
        a[i] = values[i];
    return a;
}

// MXCSR modes a caller may run in: the default, flush-to-zero, denormals-are-zero (where the
// processor has it), both, and the three other rounding modes.
inline std::vector<unsigned> callerControlWords()
{
    const unsigned base = _mm_getcsr() & ~0x3Fu;
    std::vector<unsigned> words = {base, base | _MM_FLUSH_ZERO_ON};
    if (cpuHasDenormalsAreZero() != 0) // setting DAZ where it is missing would fault
    {
        words.push_back(base | 0x40u);
        words.push_back(base | 0x40u | _MM_FLUSH_ZERO_ON);
    }
    for (const unsigned mode : {_MM_ROUND_DOWN, _MM_ROUND_UP, _MM_ROUND_TOWARD_ZERO})
        words.push_back((base & ~_MM_ROUND_MASK) | mode);
    return words;
}

// Runs `call` under every caller's mode and expects MXCSR's control bits as they were set.
template <class Call>
void expectControlWordKept(Call call)
{
    const unsigned saved = _mm_getcsr();
    for (const unsigned word : callerControlWords())
    {
        _mm_setcsr(word);
        call();
        const unsigned after = _mm_getcsr() & ~0x3Fu;
        _mm_setcsr(saved);
        EXPECT_EQ(after, word) << std::hex << "MXCSR set to " << word;
    }
}

// Runs `call` with MXCSR set to `word`, restoring the caller's afterwards.
template <class Call>
void withControlWord(unsigned word, Call call)
{
    const unsigned saved = _mm_getcsr();
    _mm_setcsr(word);
    call();
    _mm_setcsr(saved);
}

// Units in the last place between two finite values of one type (0 when equal, both zeros included).
template <class F>
double ulpDistance(F a, F b)
{
    if (a == b)
        return 0;
    const F scale = std::max(std::fabs(a), std::fabs(b));
    const int exponent = std::ilogb(scale) - std::numeric_limits<F>::digits + 1;
    const int floorExponent = std::numeric_limits<F>::min_exponent - std::numeric_limits<F>::digits;
    return std::fabs(static_cast<double>(a) - static_cast<double>(b)) /
           std::ldexp(1.0, std::max(exponent, floorExponent));
}

// Same bits, or both NaN: which NaN an operation returns is not defined here.
template <class F>
testing::AssertionResult sameValue(F got, F expected)
{
    if ((std::isnan(got) && std::isnan(expected)) || std::memcmp(&got, &expected, sizeof(F)) == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got " << got << " (" << std::hexfloat << got << "), expected " << expected;
}

template <class I>
testing::AssertionResult sameInteger(I got, I expected)
{
    if (got == expected)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got " << +got << ", expected " << +expected;
}

// Floats: one in four a special value of either sign (zeros, infinities, NaN, subnormals, the
// extremes), the others of random sign and magnitude.
inline std::vector<float> mixedFloats(std::size_t n, unsigned seed)
{
    return primitiveHarness::mixedValues(n, seed);
}

inline const std::vector<double>& specialDoubles()
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    static const std::vector<double> values = {
        0.0,
        -0.0,
        inf,
        -inf,
        std::bit_cast<double>(0x7FF8000000000001ull),
        std::bit_cast<double>(0xFFF8000000000123ull),
        std::bit_cast<double>(1ull),
        -std::bit_cast<double>(1ull),
        std::numeric_limits<double>::min(),
        -std::numeric_limits<double>::min(),
        std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(),
        1.0,
        -1.0,
    };
    return values;
}

inline std::vector<double> mixedDoubles(std::size_t n, unsigned seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-40, 40);
    std::vector<double> v(n);
    for (double& d : v)
    {
        if (engine() % 4 == 0)
            d = specialDoubles()[engine() % specialDoubles().size()];
        else
            d = std::ldexp(mantissa(engine), exponent(engine)) * (engine() % 2 ? -1.0 : 1.0);
    }
    return v;
}

// Mostly normal values of random sign and magnitude up to 2^+-maxExponent, one in `oneIn` a
// special value as above, so that a kernel's shared paths run as well as its exact ones.
template <class F>
std::vector<F> mostlyNormal(std::size_t n, unsigned seed, unsigned oneIn, int maxExponent)
{
    std::vector<F> v;
    if constexpr (std::is_same_v<F, float>)
        v = mixedFloats(n, seed);
    else
        v = mixedDoubles(n, seed);
    std::mt19937 engine(seed + 1);
    std::uniform_real_distribution<F> mantissa(F(1), F(2));
    std::uniform_int_distribution<int> exponent(-maxExponent, maxExponent);
    for (F& f : v)
        if (engine() % oneIn != 0)
            f = std::ldexp(mantissa(engine), exponent(engine)) * (engine() % 2 ? F(-1) : F(1));
    return v;
}

// Integers: one in four an extreme (the type's minimum and maximum, 0, +-1), the others uniform.
template <class I>
std::vector<I> mixedIntegers(std::size_t n, unsigned seed)
{
    const I extremes[] = {std::numeric_limits<I>::min(), std::numeric_limits<I>::max(), 0, 1, static_cast<I>(-1)};
    std::mt19937_64 engine(seed);
    std::uniform_int_distribution<long long> uniform(std::numeric_limits<I>::min(), std::numeric_limits<I>::max());
    std::vector<I> v(n);
    for (I& x : v)
        x = engine() % 4 == 0 ? extremes[engine() % 5] : static_cast<I>(uniform(engine));
    return v;
}
} // namespace vectorVariantHarness
