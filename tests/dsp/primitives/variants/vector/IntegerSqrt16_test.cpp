// Integer square roots of 16-bit inputs with a scale factor in both builds: exactly rounded and
// saturated for every input at the scale factors where the method changes (every scale factor
// with MELVORA_VARIANTS_EXHAUSTIVE set), in every layout and every caller's MXCSR mode, with the
// negative-input mask of the signed kernel.

#include "IntegerRootReference.h"
#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/SqrtKernelLists.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <type_traits>
#include <vector>

namespace integer_sqrt16_test
{
using namespace vectorVariantHarness;

// Applies the shared 128-bit reference with the cap of the result type: 32767 for signed, 65535
// for unsigned. For example, an unsigned 65535 at scale factor -8 has a root of about 65535.4999,
// just below the tie, so it gives 65535 without saturating.
template <class T>
T expectedRoot(T x, int sf)
{
    constexpr std::int64_t cap = std::is_signed_v<T> ? 32767 : 65535;
    // Negative inputs count as zero, so their expected root is 0, as the worked values with -1 and
    // -32768 show.
    const std::uint64_t magnitude = x < 0 ? 0 : static_cast<std::uint64_t>(x);
    return static_cast<T>(integerRootReference::roundedScaledRoot(magnitude, sf, cap));
}

// The signed kernel returns its mask; the unsigned one nothing: one call shape for both.
template <class T>
struct Kernel16
{
    // The row builders below set only the pointer that matches T's signedness and leave the other
    // null. The null one is never called, because operator() picks its branch at compile time.
    std::int32_t (*signedKernel)(const std::int16_t*, std::int16_t*, std::int32_t, std::int32_t);
    void (*unsignedKernel)(const std::uint16_t*, std::uint16_t*, std::int32_t, std::int32_t);

    // Narrows n to the kernels' 32-bit count. The unsigned kernel returns nothing, so the comma
    // operator yields 0 as its mask, which agrees with every mask check because an unsigned input
    // is never negative.
    std::int32_t operator()(const T* src, T* dst, std::size_t n, int sf) const
    {
        if constexpr (std::is_signed_v<T>)
            return signedKernel(src, dst, static_cast<std::int32_t>(n), sf);
        else
            return unsignedKernel(src, dst, static_cast<std::int32_t>(n), sf), 0;
    }
};

// Every 16-bit value once, in order.
template <class T>
const std::vector<T>& everyValue()
{
    // Built once per T on first use and shared by every test; it holds 65536 values.
    static const std::vector<T> values = []
    {
        std::vector<T> v;
        // The counter is an int so the loop can step past T's largest value; a counter of type T
        // would wrap and the condition would never fail.
        for (int x = std::numeric_limits<T>::min(); x <= std::numeric_limits<T>::max(); ++x)
            v.push_back(static_cast<T>(x));
        return v;
    }();
    return values;
}

// Scale factors where a method begins or ends, and the first ones outside any sensible range.
bool atAnEdge(int sf)
{
    // These factors get every input; the rest get the 4096-value sample unless the exhaustive
    // switch is set.
    for (const int edge : {-17, -16, -15, -9, -8, -4, -3, -1, 0, 1, 8, 9})
        if (sf == edge)
            return true;
    return false;
}

template <class T>
class IntegerSqrt16 : public PerKernel<Kernel16<T>>
{
protected:
    // Every value at the edges (or everywhere when exhaustive), a random sample elsewhere.
    void expectEveryScaleFactorExact()
    {
        // Only the presence of the variable is tested, not its value.
        const bool exhaustive = std::getenv("MELVORA_VARIANTS_EXHAUSTIVE") != nullptr;
        const std::vector<T> sample = mixedIntegers<T>(4096, 101);
        // The extremes lie far past the reference's cut-offs at -17 and 33. At INT_MIN and -100000
        // every positive input expects the cap and every other input expects 0; at the positive
        // extremes every input expects 0.
        std::vector<int> factors = {INT_MIN, -100000, 100000, INT_MAX};
        for (int sf = -20; sf <= 12; ++sf)
            factors.push_back(sf);
        for (const int sf : factors)
        {
            const std::vector<T>& input = exhaustive || atAnEdge(sf) ? everyValue<T>() : sample;
            std::vector<T> got(input.size());
            // The returned mask is ignored here; the layout and worked tests check it.
            this->kernel()(input.data(), got.data(), input.size(), sf);
            // ASSERT_EQ returns from this helper at the first wrong element, so every later factor
            // goes unchecked.
            for (std::size_t i = 0; i < input.size(); ++i)
                ASSERT_EQ(got[i], expectedRoot(input[i], sf)) << "root of " << input[i] << " at scale factor " << sf;
        }
    }

    void expectEveryLayoutExact()
    {
        const std::vector<T> input = mixedIntegers<T>(longestLength(), 102);
        // For each factor, every layout runs: the first callback calls the kernel and checks the
        // mask, and the second compares element i with the reference.
        for (const int sf : {0, 3, -5})
            forEveryLayout<T>(
                sizeof(T),
                [&](T* dst, const Layout& layout)
                {
                    auto src = sourceArray(input, layout);
                    const std::int32_t mask = this->kernel()(src.data(), dst, layout.n, sf);
                    // The mask must be nonzero exactly when one of the first layout.n inputs is
                    // negative. For unsigned T that never happens, which matches the 0 that
                    // Kernel16 returns.
                    bool negative = false;
                    for (std::size_t i = 0; i < layout.n; ++i)
                        negative = negative || input[i] < 0;
                    EXPECT_EQ(mask != 0, negative) << layout.n << " elements";
                },
                [&](std::size_t i, T got) { return sameInteger(got, expectedRoot(input[i], sf)); });
    }

    // Exact integers: the same results in every caller's mode, and the mode left as found.
    void expectEveryCallersModeExact()
    {
        const std::vector<T> input = mixedIntegers<T>(517, 103);
        for (const int sf : {0, 2, -2, -7, -12})
        {
            std::vector<T> got(input.size());
            // First runs under the caller's current mode and checks that the mode comes back
            // unchanged. Then runs under each listed control word and checks every element after
            // each call.
            expectControlWordKept([&] { this->kernel()(input.data(), got.data(), input.size(), sf); });
            for (const unsigned word : callerControlWords())
            {
                // Each call overwrites got, and all of it is checked before the next word.
                withControlWord(word, [&] { this->kernel()(input.data(), got.data(), input.size(), sf); });
                for (std::size_t i = 0; i < input.size(); ++i)
                    ASSERT_EQ(got[i], expectedRoot(input[i], sf))
                        << "root of " << input[i] << " at " << sf << ", MXCSR " << std::hex << word;
            }
        }
    }
};

using IntegerSqrtI16 = IntegerSqrt16<std::int16_t>;
using IntegerSqrtU16 = IntegerSqrt16<std::uint16_t>;

TEST_P(IntegerSqrtI16, EveryScaleFactorExactlyRounded)
{
    expectEveryScaleFactorExact();
}

TEST_P(IntegerSqrtU16, EveryScaleFactorExactlyRounded)
{
    expectEveryScaleFactorExact();
}

TEST_P(IntegerSqrtI16, EveryLayoutExactWithTheMask)
{
    expectEveryLayoutExact();
}

TEST_P(IntegerSqrtU16, EveryLayoutExact)
{
    expectEveryLayoutExact();
}

TEST_P(IntegerSqrtI16, EveryCallersModeExact)
{
    expectEveryCallersModeExact();
}

TEST_P(IntegerSqrtU16, EveryCallersModeExact)
{
    expectEveryCallersModeExact();
}

// in and out are parallel: out[i] is the expected root of in[i] at scale factor sf.
template <class T>
struct Worked
{
    int sf;
    std::vector<T> in, out;
};

TEST_P(IntegerSqrtI16, WorkedValues)
{
    // At sf 1 the roots 1.5, 2.5 and 3.5 are ties and go to the even 2, 2 and 4. At sf 8, 16384
    // gives exactly 0.5 and so 0, while 16385 gives 1. At sf -8, 32767 gives about 46340 and
    // saturates, and 1 gives 256.
    const Worked<std::int16_t> cases[] = {
        {0, {0, 1, 2, 3, 4, 32767}, {0, 1, 1, 2, 2, 181}},
        {1, {9, 25, 49}, {2, 2, 4}},
        {8, {16384, 16385}, {0, 1}},
        {-8, {32767, 1}, {32767, 256}},
        {0, {-1, -32768, 5}, {0, 0, 2}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::int16_t> got(c.in.size());
        const std::int32_t mask = kernel()(c.in.data(), got.data(), c.in.size(), c.sf);
        EXPECT_EQ(got, c.out) << "scale factor " << c.sf;
        // The mask is compared with the first input's sign alone; this works because every case
        // either starts with its negative or has none.
        EXPECT_EQ(mask != 0, c.in[0] < 0) << "scale factor " << c.sf;
    }
}

TEST_P(IntegerSqrtU16, WorkedValues)
{
    // 65535 at sf 0 has a root of about 255.998, so 256. At sf -16, the input 1 becomes 65536, one
    // past the cap. At sf 9 the root falls just below 1/2, so 0.
    const Worked<std::uint16_t> cases[] = {
        {0, {65535}, {256}}, {-8, {65535}, {65535}}, {-16, {1, 0}, {65535, 0}}, {9, {65535, 1}, {0, 0}}};
    for (const auto& c : cases)
    {
        std::vector<std::uint16_t> got(c.in.size());
        kernel()(c.in.data(), got.data(), c.in.size(), c.sf);
        EXPECT_EQ(got, c.out) << "scale factor " << c.sf;
    }
}

// Each build of the signed kernel goes into signedKernel, and the unsigned pointer stays null.
std::vector<KernelCase<Kernel16<std::int16_t>>> signedRows()
{
    return bundleCases<Kernel16<std::int16_t>>(
        "sqrtKernel_I16_Scaled", VARIANT_CASES(sqrtKernel_I16_Scaled),
        [](Build build) {
            return Kernel16<std::int16_t>{VARIANT_IN(sqrtKernel_I16_Scaled, build), nullptr};
        });
}

std::vector<KernelCase<Kernel16<std::uint16_t>>> unsignedRows()
{
    return bundleCases<Kernel16<std::uint16_t>>(
        "sqrtKernel_U16_Scaled", VARIANT_CASES(sqrtKernel_U16_Scaled),
        [](Build build) {
            return Kernel16<std::uint16_t>{nullptr, VARIANT_IN(sqrtKernel_U16_Scaled, build)};
        });
}

// Every TEST_P above runs once per build row, named by caseName.
INSTANTIATE_TEST_SUITE_P(Kernels, IntegerSqrtI16, testing::ValuesIn(signedRows()), caseName<Kernel16<std::int16_t>>);
INSTANTIATE_TEST_SUITE_P(Kernels, IntegerSqrtU16, testing::ValuesIn(unsignedRows()), caseName<Kernel16<std::uint16_t>>);
} // namespace integer_sqrt16_test
