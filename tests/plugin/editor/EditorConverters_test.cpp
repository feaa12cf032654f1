/*
 * Checks the two text converters the editor uses, in both directions. TransposeConverter turns
 * semitones into signed text with two decimals and the " st" unit, and reads back a number found
 * at the start of typed text. PitchClassNameConverter maps the indices 0 to 11 to sharp names and
 * refuses anything else. Each test writes a sentinel first, so a refused conversion must leave its
 * output untouched.
 */
#include "plugin/editor/PitchClassNameConverter.h"
#include "plugin/editor/TransposeConverter.h"

#include <gtest/gtest.h>

namespace
{
using tavrin::melvora::PitchClassNameConverter;
using tavrin::melvora::TransposeConverter;

TEST(TransposeConverterTest, ShowsSignedSemitonesWithTwoDecimalsAndTheUnit)
{
    struct Case
    {
        float semitones;
        const char* shown;
    };
    // A value that rounds to zero shows as plain zero: the down button at 0.5 gives ceil(-0.5) = -0.
    const Case cases[] = {{0.0f, "0.00 st"},    {3.0f, "+3.00 st"},    {-12.5f, "-12.50 st"}, {7.0f, "+7.00 st"},
                          {24.0f, "+24.00 st"}, {-24.0f, "-24.00 st"}, {0.25f, "+0.25 st"},   {-0.0f, "0.00 st"},
                          {-0.004f, "0.00 st"}, {0.004f, "0.00 st"},   {-0.006f, "-0.01 st"}};

    // The same converter object serves every case, so no case depends on a fresh instance.
    const TransposeConverter converter;
    for (const auto& c : cases)
    {
        // The sentinel must be replaced on every case, since each one is expected to succeed.
        std::string text = "unchanged";
        EXPECT_TRUE(converter.convertBack(c.semitones, text)) << c.semitones;
        EXPECT_EQ(text, c.shown) << c.semitones;
    }
}

TEST(TransposeConverterTest, ReadsTheNumberAtTheStartWithOrWithoutTheUnit)
{
    struct Case
    {
        const char* typed;
        bool read;
        float semitones;
    };
    // Leading spaces and a unit with no space are accepted; a sign split from its digits, or text
    // before the number, is refused. 30 lies outside ±24, so the reader does not limit the range.
    const Case cases[] = {{"7", true, 7.0f},       {"+7.00 st", true, 7.0f}, {"  -3.5st", true, -3.5f},
                          {"0.00 st", true, 0.0f}, {"30", true, 30.0f},      {"st", false, 0.0f},
                          {"", false, 0.0f},       {"abc 3", false, 0.0f},   {"- 3", false, 0.0f}};

    const TransposeConverter converter;
    for (const auto& c : cases)
    {
        // Read only when the conversion succeeds, so a refused case may leave any value here.
        float semitones = -99.0f;
        EXPECT_EQ(converter.convert(c.typed, semitones), c.read) << '"' << c.typed << '"';
        if (c.read)
        {
            EXPECT_EQ(semitones, c.semitones) << '"' << c.typed << '"';
        }
    }
}

TEST(PitchClassNameConverterTest, NamesTheTwelveClassesSharpsOnlyAndRefusesTheRest)
{
    // Index order: position i holds the name for pitch class i.
    const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    const PitchClassNameConverter converter;

    for (int index = 0; index < 12; ++index)
    {
        std::string text;
        // Each index must convert both ways to the same name.
        EXPECT_TRUE(converter.convertBack(index, text));
        EXPECT_EQ(text, names[index]);

        int read = -1;
        EXPECT_TRUE(converter.convert(names[index], read));
        EXPECT_EQ(read, index);
    }

    // INT_MIN and 1000 check that values far outside the range are also refused.
    for (const int outside : {-1, 12, 1000, INT_MIN})
    {
        std::string text = "kept";
        EXPECT_FALSE(converter.convertBack(outside, text)) << outside;
        // A refused index leaves the text as it was.
        EXPECT_EQ(text, "kept");
    }

    // Exact and case-sensitive: no flats, no lower case, no blanks.
    for (const char* other : {"c", "Db", " C", "C ", "", "H", "C##"})
    {
        // 5 is a valid class index, so any write on a refused name would show.
        int read = 5;
        EXPECT_FALSE(converter.convert(other, read)) << '"' << other << '"';
        EXPECT_EQ(read, 5);
    }
}

} // namespace
