/*
 * Tests StringListConverter, which maps an index to a list entry and text back to an index, with
 * exact matching.
 */
#include "framework/binding/StringListConverter.h"

#include <gtest/gtest.h>

namespace
{
using tavrin::StringListConverter;

TEST(StringListConverter, IndexToTextAndBack)
{
    // "major" is listed twice, at 0 and 2.
    const StringListConverter converter({"major", "minor", "major"});

    std::string text;
    EXPECT_TRUE(converter.convert(1, text));
    EXPECT_EQ(text, "minor");
    EXPECT_TRUE(converter.convert(2, text));
    EXPECT_EQ(text, "major");
    // Indices outside 0..2 fail.
    for (const int outside : {3, -1, 1000})
        EXPECT_FALSE(converter.convert(outside, text)) << outside;

    int index = -5;
    EXPECT_TRUE(converter.convertBack("major", index));
    EXPECT_EQ(index, 0); // listed twice: the first position
    EXPECT_TRUE(converter.convertBack("minor", index));
    EXPECT_EQ(index, 1);
    // Matching is exact: case, empty text and a trailing space all fail.
    for (const char* unlisted : {"Major", "", "major "})
        EXPECT_FALSE(converter.convertBack(unlisted, index)) << unlisted;
}
} // namespace
