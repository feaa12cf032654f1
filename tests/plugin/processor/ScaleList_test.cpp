/*
 * Tests ScaleList's fixed table of eleven scales and its pattern helpers. A pattern is a 12-bit
 * mask in which bit k marks pitch class k above the root. patternFromString reads a
 * twelve-character text whose first character is class 0. The tests check the names and patterns
 * in table order, lookups that miss, parsing and its errors, degree counting and setBit's bounds.
 */
#include "plugin/processor/ScaleList.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace
{
using tavrin::melvora::ScaleList;

struct NamedScale
{
    const char* name;
    const char* pattern;
};

// Each text lists classes 0..11 in order; major "101011010101" holds 0, 2, 4, 5, 7, 9 and 11.
constexpr NamedScale expectedScales[] = {
    {"major", "101011010101"},    {"dorian", "101101010110"},     {"phrygian", "110101011010"},
    {"lydian", "101010110101"},   {"mixolydian", "101011010110"}, {"minor", "101101011010"},
    {"locrian", "110101101010"},  {"harmonic", "101101011001"},   {"gypsy I", "101100111001"},
    {"gypsy II", "110011011001"}, {"chromatic", "111111111111"},
};

// Read from the text bit by bit, independently of patternFromString.
bool hasClass(ScaleList::Pattern pattern, int k)
{
    // Shifting right by k and masking the low bit reads class k without going through the parser.
    return ((pattern >> k) & 1u) != 0;
}

TEST(ScaleList, HoldsTheElevenScalesInOrder)
{
    const ScaleList scales;
    ASSERT_EQ(scales.size(), 11);

    for (int i = 0; i < scales.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(scales.getName(i), expectedScales[i].name);
        EXPECT_EQ(scales.indexOfName(expectedScales[i].name), i);
        // Round-tripping each pattern to its own index also fails if two scales share a pattern,
        // since one of them would get the other's index.
        EXPECT_EQ(scales.indexOfPattern(scales.patternAt(i)), i);

        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(hasClass(scales.patternAt(i), k), expectedScales[i].pattern[k] == '1') << "class " << k;

        // Nothing may be set above class 11.
        EXPECT_EQ(scales.patternAt(i) >> 12, 0);
    }
}

TEST(ScaleList, LookupsOutsideTheListGiveNothing)
{
    const ScaleList scales;

    // These cover one below the list, one past its end and far past it.
    for (const int index : {-1, 11, 1000})
    {
        EXPECT_EQ(scales.getName(index), "");
        EXPECT_EQ(scales.patternAt(index), 0);
    }

    // Name lookup is exact, so a different case or a trailing space is a miss.
    EXPECT_EQ(scales.indexOfName("Minor"), -1); // exact text only
    EXPECT_EQ(scales.indexOfName("minor "), -1);
    EXPECT_EQ(scales.indexOfPattern(0), -1);
    // Classes 0 and 11 alone match no scale.
    EXPECT_EQ(scales.indexOfPattern(ScaleList::patternFromString("100000000001")), -1);
}

TEST(ScaleList, PatternTextReadsTheRootFirst)
{
    // The first character is bit 0. So "110000000001" sets bits 0, 1 and 11, which is 1 + 2 +
    // 0x800 = 0x803.
    EXPECT_EQ(ScaleList::patternFromString("100000000000"), 0x001);
    EXPECT_EQ(ScaleList::patternFromString("000000000001"), 0x800);
    EXPECT_EQ(ScaleList::patternFromString("110000000001"), 0x803);
    // Empty text gives 0 rather than throwing, although one or eleven characters throw.
    EXPECT_EQ(ScaleList::patternFromString(""), 0);
}

TEST(ScaleList, PatternTextOtherThanTwelveBitsThrows)
{
    // These are a stray letter, a space, a '2', a '-' and the lengths 1, 11 and 13.
    for (const char* text :
         {"10101101010x", "1010110101 1", "201011010101", "10101101010-", "1", "10101101010", "1010110101011"})
    {
        SCOPED_TRACE(text);
        EXPECT_THROW(ScaleList::patternFromString(text), std::invalid_argument);
    }
}

TEST(ScaleList, DegreesCountFromTheRootUpwards)
{
    const ScaleList scales;
    const auto major = scales.patternAt(0);

    std::vector<int> degrees;
    // nthDegree gives the class of the nth set bit counted upward from bit 0, and count gives the
    // number of set bits.
    for (int n = 0; n < ScaleList::count(major); ++n)
        degrees.push_back(ScaleList::nthDegree(major, n));

    EXPECT_EQ(degrees, (std::vector<int>{0, 2, 4, 5, 7, 9, 11}));
    // Past the last degree, a negative n, and an empty pattern all give -1.
    EXPECT_EQ(ScaleList::nthDegree(major, 7), -1);
    EXPECT_EQ(ScaleList::nthDegree(major, -1), -1);
    EXPECT_EQ(ScaleList::nthDegree(0, 0), -1);
    // In the chromatic scale every class is a degree, so the 11th is 11.
    EXPECT_EQ(ScaleList::nthDegree(scales.patternAt(10), 11), 11);

    EXPECT_EQ(ScaleList::count(major), 7);
    EXPECT_EQ(ScaleList::count(scales.patternAt(10)), 12);
    EXPECT_EQ(ScaleList::count(0), 0);
}

TEST(ScaleList, SetBitTouchesOnlyTheTwelveClasses)
{
    ScaleList::Pattern pattern = 0;

    // Indexes outside 0..11 leave the pattern untouched.
    for (const int k : {-1, 12, 15, 100})
        ScaleList::setBit(pattern, k);
    EXPECT_EQ(pattern, 0);

    ScaleList::setBit(pattern, 0);
    ScaleList::setBit(pattern, 11);
    // Setting a bit twice changes nothing: bits 0 and 11 give 0x801.
    ScaleList::setBit(pattern, 11);
    EXPECT_EQ(pattern, 0x801);
}

} // namespace
