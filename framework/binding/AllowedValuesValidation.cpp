/*
 * Validates an int against a fixed list: an exact match accepts, and otherwise the listed value at
 * the smallest distance is proposed as the correction.
 */
#include "framework/binding/AllowedValuesValidation.h"

#include <cmath>
#include <limits>

namespace tavrin
{

AllowedValuesValidation<int>::AllowedValuesValidation(const std::vector<AllowedValue>& values)
    : allowedValues(values),
      proposeCorrection(true)
{
}

ValidationResult<int> AllowedValuesValidation<int>::validate(const int& value) const
{
    for (const auto& allowed : allowedValues)
        if (allowed.value == value)
            return ValidationResult<int>::accepting();

    // In double: the distance between two ints can exceed the int range.
    auto nearest = 0;
    auto smallestDistance = std::numeric_limits<double>::max();

    for (const auto& allowed : allowedValues)
    {
        // For 7 against 5 and 10, the distances are 2 and 3, so 5 is proposed; in a tie the
        // earlier entry stays, since only a strictly smaller distance replaces it.
        const auto distance = std::abs(static_cast<double>(value) - static_cast<double>(allowed.value));

        if (distance < smallestDistance)
        {
            smallestDistance = distance;
            nearest = allowed.value;
        }
    }

    return {false, proposeCorrection, nearest};
}

} // namespace tavrin
