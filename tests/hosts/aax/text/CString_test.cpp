// The host string and its text operations.

#include "hosts/aax/text/AAX_CString.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

// A null `const char*` gives an empty text of length 0. `Set(nullptr)` also empties a string that
// held text, and does not keep the old "abc".
TEST(CString, LengthLimitsAndNullText)
{
    AAX_CString fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull.Length(), 0u);
    EXPECT_STREQ(fromNull.Get(), "");
    EXPECT_EQ(fromNull.MaxLength(), 4294967294u);

    AAX_CString text("abc");
    text.Set(nullptr);
    EXPECT_STREQ(text.Get(), "");
}

TEST(CString, AssignmentsCopyTheOtherText)
{
    AAX_CString source("value");
    AAX_CString target;
    AAX_IString& asInterface = target;
    // The assignment goes through the `AAX_IString` reference, so the base-class assignment must
    // still copy the other string's text into `target`.
    asInterface = static_cast<const AAX_IString&>(source);
    EXPECT_STREQ(target.Get(), "value");
    target = target; // self-assignment keeps the text
    EXPECT_STREQ(target.Get(), "value");
    AAX_CString fromInterface(static_cast<const AAX_IString&>(source));
    EXPECT_TRUE(fromInterface == source);
}

// One row of the table below: the text to start from, the number to append, the digits after the
// point, and the whole text expected afterwards.
struct AppendCase
{
    const char* start;
    double value;
    int precision;
    const char* expected;
};

class CStringAppendNumber : public ::testing::TestWithParam<AppendCase>
{
};

TEST_P(CStringAppendNumber, WritesFixedNotation)
{
    AAX_CString text(GetParam().start);
    text.AppendNumber(GetParam().value, GetParam().precision);
    EXPECT_STREQ(text.Get(), GetParam().expected);
}

// The rows show the format. Precision 0 writes no point ("2"). 0.0005 at 3 digits comes out as
// "0.001", so the last digit is rounded. 1e6 is written out in full as "1000000.0", not as an
// exponent.
INSTANTIATE_TEST_SUITE_P(Table, CStringAppendNumber,
                         ::testing::Values(AppendCase{"x", 2.0, 3, "x2.000"}, AppendCase{"", -0.25, 3, "-0.250"},
                                           AppendCase{"", 2.0, 0, "2"}, AppendCase{"", 1.5, 3, "1.500"},
                                           AppendCase{"", 0.0005, 3, "0.001"}, AppendCase{"", 1e6, 1, "1000000.0"}));

TEST(CString, SubStringTakesWhatThereIsAndRefusesPositionsPastTheEnd)
{
    const AAX_CString text("abcdef");
    AAX_CString part("old");
    // A length past the end is clipped: from position 2, 100 characters of "abcdef" give "cdef".
    // The result replaces "old" in `part`. A position equal to the length (6) gives an empty text;
    // 7 throws.
    text.SubString(2, 100, &part);
    EXPECT_STREQ(part.Get(), "cdef");
    text.SubString(6, 1, &part);
    EXPECT_STREQ(part.Get(), "");
    EXPECT_THROW(text.SubString(7, 1, &part), std::out_of_range);
}

TEST(CString, EraseRemovesUpToTheEnd)
{
    AAX_CString text("abcdef");
    // `Erase` returns the string itself, so `Get` can follow it. Removing 2 from position 1 drops
    // "bc". Removing 100 from position 2 keeps "ad". Position 2 is then the end, so it removes
    // nothing, and 3 throws.
    EXPECT_STREQ(text.Erase(1, 2).Get(), "adef");
    EXPECT_STREQ(text.Erase(2, 100).Get(), "ad");
    EXPECT_STREQ(text.Erase(2, 1).Get(), "ad");
    EXPECT_THROW(text.Erase(3, 1), std::out_of_range);
    text.Clear();
    EXPECT_EQ(text.Length(), 0u);
}

TEST(CString, ToDoubleReadsTheLeadingNumber)
{
    double value = -1.0;
    // Leading spaces are skipped and trailing text such as "dB" is ignored. On failure `false`
    // comes back and the value is set to 0.0. The reset to -1.0 before the empty case shows it is
    // written again.
    EXPECT_TRUE(AAX_CString(" 2.5dB").ToDouble(&value));
    EXPECT_EQ(value, 2.5);
    EXPECT_FALSE(AAX_CString("abc").ToDouble(&value));
    EXPECT_EQ(value, 0.0);
    value = -1.0;
    EXPECT_FALSE(AAX_CString("").ToDouble(&value));
    EXPECT_EQ(value, 0.0);
}

TEST(CString, ComparesBytes)
{
    // Comparison works on bytes and length, so "ab" differs from "abc". `operator[]` gives the
    // byte at an index.
    EXPECT_TRUE(AAX_CString("abc") != AAX_CString("abd"));
    EXPECT_TRUE(AAX_CString("") == AAX_CString(""));
    EXPECT_FALSE(AAX_CString("abc") != "abc");
    EXPECT_TRUE(AAX_CString("abc") != "ab");
    EXPECT_EQ(AAX_CString("abc")[1], 'b');
}

} // namespace
