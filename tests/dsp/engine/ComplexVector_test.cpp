/*
 * Tests ComplexVector, whose complex elements are stored interleaved (element i has re at getRe()
 * + 2i and im just after it). The tests cover resizing, conversion to and from packed real-FFT
 * spectra, magnitude, phase and parts written into Vector<float>, and Section views that change a
 * subrange of the parent in place. Results are compared with double-precision std::complex
 * references, within tolerances counted in FLT_EPSILON roundings, or bit for bit where an
 * operation must be exact. ScopedHookLedger and ScopedAllocationCount check which blocks the
 * vectors hold and that the operations themselves allocate nothing.
 */
#include "dsp/engine/ComplexVector.h"

#include "dsp/vector/platform/Status.h"
#include "tests/dsp/engine/HookLedger.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <new>
#include <numbers>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
using Complex = std::complex<double>;

// Relative to the size of the operands: the element-wise kernels round once per float.
constexpr double oneRounding = FLT_EPSILON;
// cos/sin of theta plus two products and a sum per part, each rounded in single precision.
constexpr double fewRoundings = 8 * FLT_EPSILON;
// The magnitude and phase kernels refine reciprocal estimates to about 22 bits.
constexpr double kernelPrecision = 4e-6;

// The seeded generator gives each test the same uniform values in [-2, 2) on every run, so the
// snapshots and references stay reproducible.
void fillRandom(ComplexVector& v, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-2.0f, 2.0f);
    for (int i = 0; i < v.getSize(); ++i)
    {
        *v.element(i).re = dist(rng);
        *v.element(i).im = dist(rng);
    }
}

// Widens element i to double so that references can be computed without float rounding.
Complex at(ComplexVector& v, int i)
{
    return {*v.element(i).re, *v.element(i).im};
}

std::vector<Complex> snapshot(ComplexVector& v)
{
    std::vector<Complex> out;
    for (int i = 0; i < v.getSize(); ++i)
        out.push_back(at(v, i));
    return out;
}

TEST(ComplexVector, ResizeGivesZeroedInterleavedStorageOrNothing)
{
    ScopedHookLedger ledger;
    ComplexVector v;
    // Size zero holds no storage at all, and the vector does not count as an owner.
    v.resize(0);
    EXPECT_EQ(v.getSize(), 0);
    EXPECT_EQ(v.getRe(), nullptr);
    EXPECT_EQ(v.getIm(), nullptr);
    EXPECT_FALSE(v.isOwner());

    // The second round resizes a vector that fillRandom has just written, so its zeros show that
    // resize clears data already present; one outstanding block afterwards shows a single block is
    // held.
    for (int round = 0; round < 2; ++round)
    {
        v.resize(6);
        ASSERT_EQ(v.getSize(), 6);
        EXPECT_TRUE(v.isOwner());
        // Interleaving puts im one float after re and element 4's re at float 8, that is 2 * 4.
        EXPECT_EQ(v.getIm(), v.getRe() + 1);
        EXPECT_EQ(v.element(4).re, v.getRe() + 8);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(v.getRe()[i], 0.0f) << round << ", " << i;
        fillRandom(v, 1);
    }
    EXPECT_EQ(ledger.outstanding(), 1);

    // A negative size throws, and the vector is left empty with its old block freed.
    EXPECT_THROW(v.resize(-1), std::bad_alloc);
    EXPECT_EQ(v.getSize(), 0);
    EXPECT_EQ(v.getRe(), nullptr);
    EXPECT_EQ(ledger.outstanding(), 0);
}

TEST(ComplexVector, FromPackedPlacesDcAndNyquistAsRealBinsAndToPackedRestoresExactly)
{
    // Packed layout: float 0 is the DC bin and float 1 the Nyquist bin, both real, then re/im
    // pairs for bins 1 to N/2 - 1; N = 8 gives 5 bins, so 10 becomes bin 0 as (10, 0) and -20
    // becomes bin 4 as (-20, 0).
    const std::vector<float> packed = {10.0f, -20.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}; // N = 8
    ComplexVector v;
    v.resize(5);
    fillRandom(v, 2); // every float must be overwritten
    v.fromPacked(packed.data());
    const std::vector<Complex> expected = {{10, 0}, {1, 2}, {3, 4}, {5, 6}, {-20, 0}};
    EXPECT_EQ(snapshot(v), expected);

    std::mt19937 rng(3);
    std::uniform_real_distribution<float> dist(-1e3f, 1e3f);
    std::vector<float> random(64);
    for (float& f : random)
        f = dist(rng);
    ComplexVector bins;
    // 64 packed floats give 33 bins, N/2 + 1, and converting them back must return the identical
    // floats.
    bins.resize(33);
    bins.fromPacked(random.data());
    // Filled with NaN, so any slot toPacked leaves unwritten fails the equality.
    std::vector<float> back(64, std::nanf(""));
    bins.toPacked(back.data());
    EXPECT_EQ(back, random);
}

// The fused conversion is only a saving: it must give exactly the bits of its two steps, also when
// the packed spectrum lies in the vector's own block.
TEST(ComplexVector, UnpackingWithAProductMatchesTheUnpackingAndTheProductBitForBit)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> dist(-1e3f, 1e3f);
    std::vector<float> packed(64);
    for (float& f : packed)
        f = dist(rng);
    packed[0] = -0.0f; // signed zeros must come out as the two steps give them
    ComplexVector w;
    w.resize(33);
    fillRandom(w, 6);

    ComplexVector twoSteps, fused, inPlace, inPlacePlain, plain;
    for (ComplexVector* v : {&twoSteps, &fused, &inPlace, &inPlacePlain, &plain})
        v->resize(33);
    twoSteps.fromPacked(packed.data());
    twoSteps.multiply(w);
    fused.fromPackedTimes(packed.data(), w);
    // The 64 packed floats fit inside the 66 floats of 33 interleaved elements, so this conversion
    // reads its input from the very block it writes.
    std::copy(packed.begin(), packed.end(), inPlace.getRe());
    inPlace.fromPackedTimes(inPlace.getRe(), w);
    plain.fromPacked(packed.data());
    std::copy(packed.begin(), packed.end(), inPlacePlain.getRe());
    inPlacePlain.fromPacked(inPlacePlain.getRe());

    const auto expectSameBits = [](ComplexVector& a, ComplexVector& b, const char* what)
    {
        for (int i = 0; i < 33; ++i)
        {
            // Bit patterns are compared instead of values, so that -0 and +0 count as different.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(*a.element(i).re), std::bit_cast<std::uint32_t>(*b.element(i).re))
                << what << i;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(*a.element(i).im), std::bit_cast<std::uint32_t>(*b.element(i).im))
                << what << i;
        }
    };
    expectSameBits(fused, twoSteps, "fused, bin ");
    expectSameBits(inPlace, twoSteps, "in place, bin ");
    expectSameBits(inPlacePlain, plain, "in place without product, bin ");
}

TEST(ComplexVector, MagnitudePhaseAndPartsFillOnlyTheShorterLength)
{
    ComplexVector v;
    v.resize(7); // one group of four and a tail of three in the kernels
    fillRandom(v, 4);
    *v.element(0).re = 3.0f;
    *v.element(0).im = 4.0f;
    *v.element(1).re = -1.0f;
    *v.element(1).im = 0.0f;
    *v.element(2).re = 0.0f;
    *v.element(2).im = 0.0f;

    // The outputs hold 9 floats while the vector has 7 elements, so index 7 must keep the sentinel
    // if only the shorter length is written.
    constexpr float sentinel = 12345.0f;
    Vector<float> magnitude, phase, real, imag;
    for (Vector<float>* out : {&magnitude, &phase, &real, &imag})
    {
        out->allocate(9);
        out->fill(sentinel);
    }
    EXPECT_EQ(v.magnitude(magnitude), primStatus::ok);
    EXPECT_EQ(v.phase(phase), primStatus::ok);
    v.realPart(real);
    v.imagPart(imag);
    for (int i = 0; i < 7; ++i)
    {
        const Complex z = at(v, i);
        EXPECT_NEAR(magnitude[i], std::abs(z), kernelPrecision * std::abs(z)) << i;
        // Phases lie in [-pi, pi], so the tolerance is scaled by pi rather than by the magnitude.
        EXPECT_NEAR(phase[i], std::arg(z), kernelPrecision * std::numbers::pi) << i;
        EXPECT_EQ(real[i], static_cast<float>(z.real()));
        EXPECT_EQ(imag[i], static_cast<float>(z.imag()));
    }
    EXPECT_NEAR(magnitude[0], 5.0, 5.0 * kernelPrecision);
    // (-1, 0) must give pi itself, and (0, 0) a phase of exactly zero.
    EXPECT_FLOAT_EQ(phase[1], std::numbers::pi_v<float>);
    EXPECT_EQ(phase[2], 0.0f);
    for (Vector<float>* out : {&magnitude, &phase, &real, &imag})
        EXPECT_EQ((*out)[7], sentinel) << "written past the vector";

    Vector<float> shortOut; // ASan catches a write past its three floats
    shortOut.allocate(3);
    EXPECT_EQ(v.magnitude(shortOut), primStatus::ok);
    EXPECT_NEAR(shortOut[0], 5.0, 5.0 * kernelPrecision);
    Vector<float> none;
    // An output with no storage is refused with badSize.
    EXPECT_EQ(v.phase(none), primStatus::badSize);
}

// One Section operation under test: whether it reads the other vector, how to apply it, its
// double-precision reference and its tolerance relative to the operands.
struct SectionCase
{
    const char* name;
    bool usesOther;
    // Operations that return nothing are wrapped to return 0, so every case can be checked for a
    // zero result.
    std::function<int(ComplexVector::Section&, const ComplexVector&)> apply;
    std::function<Complex(Complex z, Complex o)> reference;
    double tolerance;
};

constexpr float theta = 1.234f;

const SectionCase sectionCases[] = {
    {"add", true, [](auto& s, const auto& o) { return s.add(o); }, [](Complex z, Complex o) { return z + o; },
     oneRounding},
    {"subtract", true, [](auto& s, const auto& o) { return s.subtract(o); }, [](Complex z, Complex o) { return z - o; },
     oneRounding},
    {"copyFrom", true,
     [](auto& s, const auto& o)
     {
         s.copyFrom(o);
         return 0;
     },
     [](Complex, Complex o) { return o; }, 0.0},
    {"multiply", true,
     [](auto& s, const auto& o)
     {
         s.multiply(o);
         return 0;
     },
     [](Complex z, Complex o) { return z * o; }, fewRoundings},
    {"scale", false,
     [](auto& s, const auto&)
     {
         s.scale(-0.37f);
         return 0;
     },
     [](Complex z, Complex) { return z * static_cast<double>(-0.37f); }, oneRounding},
    {"rotate", false,
     [](auto& s, const auto&)
     {
         s.rotate(theta);
         return 0;
     },
     [](Complex z, Complex) { return z * std::polar(1.0, static_cast<double>(theta)); }, fewRoundings},
    {"setPhase", false,
     [](auto& s, const auto&)
     {
         s.setPhase(-2.5f);
         return 0;
     },
     [](Complex z, Complex) { return std::polar(std::abs(z), static_cast<double>(-2.5f)); }, fewRoundings},
};

// Each operation on elements 3 .. 11 of a 16-element vector, with another vector as long as the
// section and one shorter: the section's elements follow a double-precision reference over the
// overlap, and nothing else of the vector changes.
TEST(ComplexVectorSection, OperationsMatchADoubleReferenceAndStayInsideTheSection)
{
    // The section covers parent elements 3 to 11, leaving elements on both sides that must stay
    // unchanged.
    constexpr int start = 3;
    constexpr int length = 9;
    for (const SectionCase& c : sectionCases)
    {
        // The second other vector has only 4 elements, so operations that read it may change only
        // the first 4 section elements.
        for (int otherLength : {length, 4})
        {
            SCOPED_TRACE(std::string(c.name) + " with another vector of " + std::to_string(otherLength));
            ComplexVector parent, other;
            parent.resize(16);
            other.resize(otherLength);
            fillRandom(parent, 5);
            fillRandom(other, 6);
            const auto before = snapshot(parent);

            auto section = parent.section(start, length);
            EXPECT_EQ(section.getSize(), length);
            EXPECT_FALSE(section.isOwner());
            // Operations that return a status must return 0, also with the shorter other vector.
            EXPECT_EQ(c.apply(section, other), 0);

            // With the 4-element other vector this gives 4, so only elements 3 to 6 may change;
            // scale, rotate and setPhase touch all 9.
            const int touched = c.usesOther ? std::min(length, otherLength) : length;
            for (int i = 0; i < 16; ++i)
            {
                const bool inside = i >= start && i < start + touched;
                const Complex z = before[static_cast<std::size_t>(i)];
                // The index clamp keeps at() inside the other vector for operations that ignore
                // it, since their i - start reaches 8.
                const Complex want = inside ? c.reference(z, at(other, std::min(i - start, otherLength - 1))) : z;
                // Sums round relative to |z| + |o|, products relative to |z| |o|.
                const double o = c.usesOther && inside ? std::abs(at(other, i - start)) : 0.0;
                // Outside the section the bound is zero, so those elements must be exactly their
                // earlier values.
                const double bound = inside ? c.tolerance * (std::abs(z) + o) * (1.0 + o) : 0.0;
                const Complex got = at(parent, i);
                EXPECT_NEAR(got.real(), want.real(), bound) << "element " << i;
                EXPECT_NEAR(got.imag(), want.imag(), bound) << "element " << i;
            }
        }
    }
}

// Rotating by the float nearest 2pi gives back each element within a few roundings, and setPhase
// leaves a zero element at zero instead of giving it the new angle.
TEST(ComplexVectorSection, ZeroElementsKeepNoPhaseAndAFullTurnChangesNothing)
{
    ComplexVector v;
    v.resize(6);
    fillRandom(v, 7);
    *v.element(2).re = 0.0f;
    *v.element(2).im = 0.0f;
    const auto before = snapshot(v);

    auto all = v.section(0, 6);
    all.rotate(2.0f * std::numbers::pi_v<float>);
    for (int i = 0; i < 6; ++i)
    {
        const Complex z = before[static_cast<std::size_t>(i)];
        EXPECT_NEAR(std::abs(at(v, i) - z), 0.0, fewRoundings * std::abs(z)) << i;
    }

    all.setPhase(0.7f);
    EXPECT_EQ(at(v, 2), Complex(0, 0));
    EXPECT_NEAR(std::arg(at(v, 4)), 0.7, kernelPrecision);
}

// A loud spectrum at a large N holds values whose float squares overflow (from about 1.8e19).
TEST(ComplexVectorSection, SetPhaseKeepsMagnitudesBeyondTheFloatSquares)
{
    // Every magnitude here exceeds about 1.8e19, where a float square overflows, while staying
    // below FLT_MAX; 1.5e38 in both parts has magnitude about 2.1e38.
    const Complex values[] = {{3e19, 4e19}, {-1e30, 0.0}, {0.0, -2e38}, {1.5e38, 1.5e38}};
    ComplexVector v;
    v.resize(4);
    for (int i = 0; i < 4; ++i)
    {
        *v.element(i).re = static_cast<float>(values[i].real());
        *v.element(i).im = static_cast<float>(values[i].imag());
    }
    v.section(0, 4).setPhase(0.7f);
    for (int i = 0; i < 4; ++i)
    {
        // The reference magnitude uses the inputs after float rounding, in double, where the
        // squares stay finite.
        const double m = std::abs(Complex(static_cast<float>(values[i].real()), static_cast<float>(values[i].imag())));
        EXPECT_NEAR(std::abs(at(v, i)), m, fewRoundings * m) << i;
        EXPECT_NEAR(std::arg(at(v, i)), 0.7, kernelPrecision) << i;
    }
}

// A magnitude is the root of the sum of squares also where an input is not finite: infinity with
// NaN is NaN (inf + NaN), while only finite inputs whose squares overflow are measured without them.
TEST(ComplexVectorSection, SetPhaseTakesNonFiniteMagnitudesFromTheSumOfSquares)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // Combinations of infinity, NaN, zero and large finite parts, plus (0.3, 0.4) and (0, 0) as
    // ordinary cases.
    const std::pair<float, float> pairs[] = {{nan, inf},  {nan, -inf},     {inf, nan},   {-inf, nan},
                                             {nan, 0.0f}, {nan, nan},      {inf, 0.0f},  {0.0f, -inf},
                                             {inf, -inf}, {-1e30f, 1e30f}, {0.3f, 0.4f}, {0.0f, 0.0f}};
    // The two-argument setPhase takes a cosine and a sine directly; 0.6 and -0.8 square to a sum
    // of 1.
    constexpr float c = 0.6f;
    constexpr float s = -0.8f;
    ComplexVector v;
    v.resize(static_cast<int>(std::size(pairs)));
    for (int i = 0; i < v.getSize(); ++i)
        std::tie(*v.element(i).re, *v.element(i).im) = pairs[i];
    v.section(0, v.getSize()).setPhase(c, s);

    for (int i = 0; i < v.getSize(); ++i)
    {
        const auto [x, y] = pairs[i];
        SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
        // In double the squares of any float stay finite: no overflow to step around.
        const double m = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y);
        const Complex want{m * c, m * s};
        const Complex got = at(v, i);
        for (const auto& [g, w] : {std::pair{got.real(), want.real()}, std::pair{got.imag(), want.imag()}})
        {
            // A NaN reference must give NaN, and an infinite reference the same infinity: (inf, 0)
            // has m = inf, so it must give (inf, -inf), while (nan, inf) gives NaN in both parts.
            if (std::isnan(w))
                EXPECT_TRUE(std::isnan(g)) << g;
            else if (std::isinf(w))
                EXPECT_EQ(g, w);
            else
                EXPECT_NEAR(g, w, fewRoundings * m);
        }
    }
}

// An empty other vector makes add and subtract report badSize; copyFrom and multiply report
// nothing, and none of the four may write to the parent.
TEST(ComplexVectorSection, AnEmptyOtherVectorReportsBadSizeAndWritesNothing)
{
    ComplexVector v, empty;
    v.resize(4);
    fillRandom(v, 8);
    const auto before = snapshot(v);
    auto section = v.section(1, 3);
    EXPECT_EQ(section.add(empty), primStatus::badSize);
    EXPECT_EQ(section.subtract(empty), primStatus::badSize);
    section.copyFrom(empty);
    section.multiply(empty);
    EXPECT_EQ(snapshot(v), before);
}

// The array of two vectors comes through the hooks as one block, and each resize adds a block, so
// three are outstanding until delete[] frees them all.
TEST(ComplexVector, ArraysComeFromTheHooksAndDeleteFreesEveryBlock)
{
    ScopedHookLedger ledger;
    auto* spectra = new ComplexVector[2];
    spectra[0].resize(33);
    spectra[1].resize(33);
    EXPECT_EQ(ledger.outstanding(), 3);
    delete[] spectra;
    EXPECT_EQ(ledger.outstanding(), 0);
}

// Every vector, output and packed buffer is made before the counting scope, so any allocation
// counted inside comes from the operations themselves.
TEST(ComplexVector, OperationsAllocateNothing)
{
    ComplexVector v, w;
    v.resize(33);
    w.resize(33);
    fillRandom(v, 9);
    fillRandom(w, 10);
    Vector<float> out;
    out.allocate(33);
    std::vector<float> packed(64);

    // Starts at -1, so a count that is never read cannot pass as zero.
    int allocations = -1;
    {
        ScopedAllocationCount counter;
        v.toPacked(packed.data());
        v.fromPacked(packed.data());
        v.magnitude(out);
        v.phase(out);
        v.realPart(out);
        v.multiply(w);
        // Making a section view must allocate nothing either.
        auto s = v.section(4, 20);
        s.add(w);
        s.subtract(w);
        s.copyFrom(w);
        s.scale(0.5f);
        s.rotate(0.3f);
        s.setPhase(0.2f);
        v.zero();
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
}
} // namespace
