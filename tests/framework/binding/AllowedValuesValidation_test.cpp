/*
 * Checks that the allowed-values validation accepts exactly the listed values and otherwise
 * proposes the nearest listed one. Ties go to the entry listed first, and distances spanning more
 * than the int range still compare correctly. An empty list rejects everything with correction 0.
 * The entries and their labels come back in the order given.
 */
#include "framework/binding/AllowedValuesValidation.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace
{
using Validation = tavrin::AllowedValuesValidation<int>;

// Labels each value as "+/- v st", keeping the order given, so tests can check order and labels
// together.
std::vector<Validation::AllowedValue> valuesOf(std::initializer_list<int> values)
{
    std::vector<Validation::AllowedValue> list;
    for (const int v : values)
        list.emplace_back(v, "+/- " + std::to_string(v) + " st");
    return list;
}

TEST(AllowedValuesValidation, AcceptsListedValuesAndProposesTheNearestOtherwise)
{
    struct Case
    {
        std::initializer_list<int> list;
        int value;
        bool valid;
        int corrected;
    };
    // For a valid value no correction is offered and corrected is expected to stay 0.
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6}, 3, true, 0},
        {{1, 2, 3, 4, 5, 6}, 7, false, 6},
        {{1, 2, 3, 4, 5, 6}, 0, false, 1},
        {{1, 2, 3, 4, 5, 6}, INT_MIN, false, 1},
        // Of two equally near values the first listed wins.
        {{2, 4}, 3, false, 2},
        {{4, 2}, 3, false, 4},
        // Distances beyond the int range.
        {{INT_MAX, 0}, INT_MIN, false, 0},
        {{INT_MIN, INT_MAX}, INT_MAX - 1, false, INT_MAX},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        const auto result = Validation(valuesOf(c.list)).validate(c.value);
        EXPECT_EQ(result.valid, c.valid);
        EXPECT_EQ(result.hasCorrection, !c.valid);
        EXPECT_EQ(result.corrected, c.corrected);
    }
}

TEST(AllowedValuesValidation, EmptyListRejectsEverythingWithCorrectionZero)
{
    // No entry is near anything, so every value is rejected and the correction falls back to 0.
    const Validation empty({});
    for (const int v : {0, 1, -1, INT_MAX})
    {
        const auto result = empty.validate(v);
        EXPECT_FALSE(result.valid) << v;
        EXPECT_TRUE(result.hasCorrection) << v;
        EXPECT_EQ(result.corrected, 0) << v;
    }
}

TEST(AllowedValuesValidation, KeepsValuesAndLabelsInDisplayOrder)
{
    const Validation validation(valuesOf({3, 1, 2}));
    const auto& allowed = validation.getAllowedValues();
    ASSERT_EQ(allowed.size(), 3u);
    EXPECT_EQ(allowed[0].value, 3);
    EXPECT_EQ(allowed[0].label, "+/- 3 st");
    EXPECT_EQ(allowed[2].value, 2);
    EXPECT_EQ(validation.description(), "");
}
} // namespace
