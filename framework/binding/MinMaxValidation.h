#pragma once

// A range check for int or float bindings. A value outside [min, max] is rejected; what is proposed
// instead depends on the mode: 0 nothing, 1 the bound that was crossed (a clamp), any other value
// the opposite bound (stepping past one end continues at the other). A float NaN is rejected
// without a proposal. Immutable; any thread.

#include "framework/binding/Validation.h"

#include <cmath>
#include <ios>
#include <sstream>
#include <type_traits>

namespace tavrin
{

template <typename T>
class MinMaxValidation final : public Validation<T>
{
public:
    MinMaxValidation(T minimum, T maximum, int correctionMode) noexcept
        : min(minimum),
          max(maximum),
          mode(correctionMode)
    {
    }

    ValidationResult<T> validate(const T& value) const override
    {
        if constexpr (std::is_floating_point_v<T>)
            if (std::isnan(value))
                return ValidationResult<T>::rejected();

        if (value < min)
            return outOfRange(mode == 1 ? min : max);

        if (value > max)
            return outOfRange(mode == 1 ? max : min);

        return ValidationResult<T>::accepting();
    }

    std::string description() const override
    {
        std::ostringstream text;
        text.setf(std::ios::fixed, std::ios::floatfield);
        text.precision(3);
        text << "min " << min << ", max " << max;
        return text.str();
    }

private:
    ValidationResult<T> outOfRange(T proposal) const noexcept
    {
        return mode == 0 ? ValidationResult<T>::rejected() : ValidationResult<T>::rejectedWithCorrection(proposal);
    }

    T min;
    T max;
    int mode;
};

} // namespace tavrin
