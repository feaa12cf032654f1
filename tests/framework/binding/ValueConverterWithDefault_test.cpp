/*
 * Tests how ValueConverterWithDefault chooses between the default converter it is built with and a
 * custom one set later, and when it deletes each of them. OffsetConverter adds a fixed offset on
 * the way in and subtracts it on the way back, and it can be told to report failure for negative
 * input. When destroyed, it appends its label to a shared vector, so each test reads the order of
 * deletions from that vector.
 */
#include "framework/binding/ValueConverterWithDefault.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using tavrin::ValueConverter;
using tavrin::ValueConverterWithDefault;

// Adds a fixed offset; fails for negative input when told to; logs its deletion.
class OffsetConverter final : public ValueConverter<int, int>
{
public:
    OffsetConverter(int amount, std::vector<std::string>& deletions, std::string name, bool failNegative = false)
        : offset(amount),
          log(deletions),
          label(std::move(name)),
          refuseNegative(failNegative)
    {
    }

    ~OffsetConverter() override { log.push_back(label); }

    bool convert(const int& a, int& b) const override
    {
        b = a + offset;
        // The output is written before the result is decided, so a refused value still changes b:
        // with offset 100 and refuseNegative set, convert(-1) writes 99 and returns false.
        return !(refuseNegative && a < 0);
    }

    bool convertBack(const int& b, int& a) const override
    {
        a = b - offset;
        return !(refuseNegative && b < 0);
    }

private:
    int offset;
    // A reference, so the vector must outlive every converter that logs into it, since the
    // destructor writes there.
    std::vector<std::string>& log;
    std::string label;
    bool refuseNegative;
};

TEST(ValueConverterWithDefault, UsesTheCustomConverterWhileOneIsSet)
{
    std::vector<std::string> deletions;
    ValueConverterWithDefault<int, int> converter(new OffsetConverter(1, deletions, "default"));
    int out = 0;

    EXPECT_TRUE(converter.convert(10, out));
    EXPECT_EQ(out, 11);

    converter.setCustomConverter(new OffsetConverter(100, deletions, "first custom", true));
    EXPECT_TRUE(converter.convert(10, out));
    EXPECT_EQ(out, 110);
    EXPECT_TRUE(converter.convertBack(110, out));
    EXPECT_EQ(out, 10);
    EXPECT_FALSE(converter.convert(-1, out)); // the custom converter's failure is passed on

    converter.setCustomConverter(new OffsetConverter(1000, deletions, "second custom"));
    // Setting a new custom converter deletes the previous custom one at once, while the default
    // stays alive.
    EXPECT_EQ(deletions, std::vector<std::string>{"first custom"});
    EXPECT_TRUE(converter.convert(10, out));
    EXPECT_EQ(out, 1010);

    // nullptr removes the custom converter and deletes it, and conversions fall back to the
    // default's offset of 1, so 10 gives 11 again.
    converter.setCustomConverter(nullptr);
    EXPECT_EQ(deletions, (std::vector<std::string>{"first custom", "second custom"}));
    EXPECT_TRUE(converter.convert(10, out));
    EXPECT_EQ(out, 11);
}

TEST(ValueConverterWithDefault, DeletesTheDefaultThenTheCustomConverter)
{
    std::vector<std::string> deletions;
    {
        ValueConverterWithDefault<int, int> converter(new OffsetConverter(1, deletions, "default"));
        converter.setCustomConverter(new OffsetConverter(2, deletions, "custom"));
    }
    // Both converters are deleted when the wrapper leaves the inner scope, the default before the
    // custom one.
    EXPECT_EQ(deletions, (std::vector<std::string>{"default", "custom"}));
}
} // namespace
