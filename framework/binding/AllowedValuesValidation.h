#pragma once

// A list of allowed integers, each with the label under which it is offered (for example a combo
// box's item texts). A value not in the list is rejected with the nearest listed value as its
// proposal (the first listed wins a tie; 0 for an empty list). Immutable; any thread.

#include "framework/binding/Validation.h"

#include <string>
#include <vector>

namespace tavrin
{

template <typename T>
class AllowedValuesValidation;

template <>
class AllowedValuesValidation<int> final : public Validation<int>
{
public:
    struct AllowedValue
    {
        AllowedValue(const int& allowed, std::string text) : value(allowed), label(std::move(text)) {}

        int value;
        std::string label;
    };

    explicit AllowedValuesValidation(const std::vector<AllowedValue>& values);

    ValidationResult<int> validate(const int& value) const override;
    std::string description() const override { return {}; }

    const std::vector<AllowedValue>& getAllowedValues() const noexcept { return allowedValues; }

private:
    std::vector<AllowedValue> allowedValues;
    bool proposeCorrection;
};

} // namespace tavrin
