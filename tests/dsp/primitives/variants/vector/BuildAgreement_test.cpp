// The builds of one kernel are the same code: every build this processor runs gives the bits of the
// others on the same data, the SSE2-only L23 build included, at lengths and alignments that reach
// heads, blocks and tails, with special values mixed in.

#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/VectorVariantKernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace build_agreement_test
{
using namespace vectorVariantHarness;

// A build runs here when the level tvrfChooseLevel(-1) reports is at least the level levelOf gives
// the build.
bool runsHere(Build b)
{
    return tvrfChooseLevel(-1) >= levelOf(b);
}

// Output bytes of `run(kernel, offset, n)` (the destination at `offset` bytes past 32, taken down
// to its element's alignment) for every build of a kernel that this processor runs,
// compared with the first such build's. Lengths 1 to 24 (heads of up to 7 elements, one block of
// 8 or 16, every tail) and 1029, every destination alignment.
template <class Fn, class Run>
void expectBuildsAgree(const std::vector<KernelCase<Fn>>& cases, Run run)
{
    // The reference is the first case, in list order, whose build runs here; when no case runs the
    // test is skipped, so a processor below every build's level gives no failure.
    const KernelCase<Fn>* first = nullptr;
    for (const auto& c : cases)
        if (runsHere(c.build) && first == nullptr)
            first = &c;
    if (first == nullptr)
        GTEST_SKIP() << "this processor runs none of the builds";
    // Lengths 1 to 24 and then 1029, each at the eight even offsets 0 to 14; every run lambda
    // takes the offset down to its own element's alignment.
    std::vector<std::size_t> lengths;
    for (std::size_t n = 1; n <= 24; ++n)
        lengths.push_back(n);
    lengths.push_back(1029);
    for (const std::size_t n : lengths)
        for (std::size_t offset = 0; offset < 16; offset += 2)
        {
            // The reference bytes are computed once per length and offset, and every other
            // runnable build must reproduce them byte for byte, so a differing NaN payload or sign
            // of zero fails like any other difference.
            const std::vector<unsigned char> expected = run(first->kernel, offset, n);
            for (const auto& c : cases)
            {
                // The reference itself and the builds this processor cannot run are left out.
                if (&c == first || !runsHere(c.build))
                    continue;
                ASSERT_EQ(run(c.kernel, offset, n), expected)
                    << c.name << " " << buildName(c.build) << " against " << buildName(first->build) << ", " << n
                    << " elements, destination " << offset << " bytes past 32";
            }
        }
}

template <class T>
std::vector<unsigned char> bytesOf(const Guarded<T>& a)
{
    // Copies exactly count() elements, so only the array's own contents take part in the
    // comparison.
    std::vector<unsigned char> bytes(a.count() * sizeof(T));
    std::memcpy(bytes.data(), a.data(), bytes.size());
    return bytes;
}

// Sources start one element past the given offset (taken down to the element's alignment), so that
// their alignment differs from the destination's.
template <class T>
Guarded<T> sourceFor(const std::vector<T>& values, std::size_t count, std::size_t offset)
{
    // The offset is taken down to a multiple of sizeof(T) and moved one element on: a float at
    // offset 6 gives 4 + 4 = 8, a double at 14 gives 8 + 8 = 16, a short at 14 gives 16. The % 32
    // keeps the result below 32.
    Guarded<T> a(count, (offset - offset % sizeof(T) + sizeof(T)) % 32);
    for (std::size_t i = 0; i < count; ++i)
        a[i] = values[i];
    return a;
}

// Twice the longest length, so sources of 2n elements still fit at n = 1029.
constexpr std::size_t longest = 2 * 1029;

TEST(VariantBuildsAgree, SplitFloatMagnitudes)
{
    const std::vector<float> re = mixedFloats(longest, 101), im = mixedFloats(longest, 102);
    const auto cases = VARIANT_CASES(magnitudeKernel_F32_Split);
    expectBuildsAgree(cases,
                      [&](auto kernel, std::size_t offset, std::size_t n)
                      {
                          // The destination and both sources lie differently: for offset 6 the
                          // destination sits at 4, the real parts at 8 and the imaginary parts at
                          // 12.
                          Guarded<float> dst(n, offset - offset % 4);
                          auto a = sourceFor(re, n, offset), b = sourceFor(im, n, offset + 4);
                          kernel(a.data(), b.data(), dst.data(), static_cast<std::int32_t>(n));
                          return bytesOf(dst);
                      });
}

TEST(VariantBuildsAgree, Int16PairMagnitudes)
{
    const std::vector<std::int16_t> pairs = mixedIntegers<std::int16_t>(longest, 103);
    const auto cases = VARIANT_CASES(magnitudeKernel_CI16toF32);
    expectBuildsAgree(cases,
                      [&](auto kernel, std::size_t offset, std::size_t n)
                      {
                          Guarded<float> dst(n, offset - offset % 4);
                          // Each of the n values takes two shorts, so the source holds 2n of them.
                          auto src = sourceFor(pairs, 2 * n, offset);
                          kernel(src.data(), dst.data(), static_cast<std::int32_t>(n));
                          return bytesOf(dst);
                      });
}

TEST(VariantBuildsAgree, DoubleMagnitudes)
{
    const std::vector<double> re = mixedDoubles(longest, 104), im = mixedDoubles(longest, 105);
    const auto interleaved = VARIANT_CASES(magnitudeKernel_CF64);
    expectBuildsAgree(interleaved,
                      [&](auto kernel, std::size_t offset, std::size_t n)
                      {
                          Guarded<double> dst(n, offset - offset % 8);
                          // The interleaved case reads 2n doubles from re alone; im is used only
                          // by the split case below.
                          auto src = sourceFor(re, 2 * n, offset);
                          kernel(src.data(), dst.data(), static_cast<std::int32_t>(n));
                          return bytesOf(dst);
                      });
    const auto split = VARIANT_CASES(magnitudeKernel_F64_Split);
    expectBuildsAgree(split,
                      [&](auto kernel, std::size_t offset, std::size_t n)
                      {
                          Guarded<double> dst(n, offset - offset % 8);
                          // The second source starts one double further on than the first: offset
                          // 0 puts them at 8 and 16.
                          auto a = sourceFor(re, n, offset), b = sourceFor(im, n, offset + 8);
                          kernel(a.data(), b.data(), dst.data(), static_cast<std::int32_t>(n));
                          return bytesOf(dst);
                      });
}

// Scale factors of every sign class and the ones decided from the sum alone.
constexpr std::int32_t scaleFactors[] = {-15, -3, 0, 7, 16, 17};

TEST(VariantBuildsAgree, ScaledInt16Magnitudes)
{
    const std::vector<std::int16_t> pairs = mixedIntegers<std::int16_t>(longest, 106);
    const auto interleaved = VARIANT_CASES(magnitudeKernel_CI16_Scaled);
    const auto split = VARIANT_CASES(magnitudeKernel_I16_Split_Scaled);
    for (const std::int32_t sf : scaleFactors)
    {
        // SCOPED_TRACE adds the scale factor to every failure inside, since the messages of
        // expectBuildsAgree do not print it.
        SCOPED_TRACE(sf);
        expectBuildsAgree(interleaved,
                          [&](auto kernel, std::size_t offset, std::size_t n)
                          {
                              // Shorts can sit at every even offset, so the offset is used as it
                              // is, with no rounding down.
                              Guarded<std::int16_t> dst(n, offset);
                              auto src = sourceFor(pairs, 2 * n, offset);
                              kernel(src.data(), dst.data(), static_cast<std::int32_t>(n), sf);
                              return bytesOf(dst);
                          });
        expectBuildsAgree(split,
                          [&](auto kernel, std::size_t offset, std::size_t n)
                          {
                              Guarded<std::int16_t> dst(n, offset);
                              // Both split sources read the first n shorts of pairs, the second
                              // starting 6 bytes further on: offset 0 puts them at 2 and 8.
                              auto a = sourceFor(pairs, n, offset), b = sourceFor(pairs, n, offset + 6);
                              kernel(a.data(), b.data(), dst.data(), static_cast<std::int32_t>(n), sf);
                              return bytesOf(dst);
                          });
    }
}

TEST(VariantBuildsAgree, ScaledInt32Magnitudes)
{
    const std::vector<std::int32_t> pairs = mixedIntegers<std::int32_t>(longest, 107);
    const auto cases = VARIANT_CASES(magnitudeKernel_CI32_Scaled);
    // Two negative scale factors, zero and one.
    for (const std::int32_t sf : {-31, -1, 0, 1})
    {
        SCOPED_TRACE(sf);
        expectBuildsAgree(cases,
                          [&](auto kernel, std::size_t offset, std::size_t n)
                          {
                              Guarded<std::int32_t> dst(n, offset - offset % 4);
                              auto src = sourceFor(pairs, 2 * n, offset);
                              kernel(src.data(), dst.data(), static_cast<std::int32_t>(n), sf);
                              return bytesOf(dst);
                          });
    }
}

TEST(VariantBuildsAgree, SplitPhases)
{
    const std::vector<float> re = mixedFloats(longest, 108), im = mixedFloats(longest, 109);
    const auto cases = VARIANT_CASES(phaseKernel_F32_Split);
    expectBuildsAgree(cases,
                      [&](auto kernel, std::size_t offset, std::size_t n)
                      {
                          Guarded<float> dst(n, offset - offset % 4);
                          // Unlike the other split tests, both sources start at the same offset
                          // here, one element past the destination's.
                          auto a = sourceFor(re, n, offset), b = sourceFor(im, n, offset);
                          kernel(a.data(), b.data(), dst.data(), static_cast<std::int32_t>(n));
                          return bytesOf(dst);
                      });
}
} // namespace build_agreement_test
