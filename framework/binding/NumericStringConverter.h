#pragma once

// A number written in fixed notation with as many decimals as fit in maxCharacters (sign, integer
// digits and decimal point counted), never more than maxDecimals, and with a plus sign on non-zero
// values when showSign is set: maxDecimals 2 and showSign give +1.00, -3.50 and 0.00.
// Reading is that of StringConverter. Stateless; any thread.

#include "framework/binding/StringConverter.h"

#include <algorithm>
#include <cmath>

namespace tavrin
{

template <typename T>
class NumericStringConverter final : public StringConverter<T>
{
public:
    NumericStringConverter(int maximumDecimals, bool alwaysShowSign, int maximumCharacters,
                           bool requireWholeText) noexcept
        : StringConverter<T>(requireWholeText),
          maxDecimals(maximumDecimals),
          showSign(alwaysShowSign),
          maxCharacters(maximumCharacters)
    {
    }

protected:
    void prepareStream(std::ostream& stream, const T& value) const override
    {
        const auto v = static_cast<double>(value);
        const auto signCharacters = (v < 0 || showSign) ? 1.0 : 0.0;
        const auto integerDigits = std::floor(std::log10(std::max(1.0, std::abs(v)))) + 1.0;

        // In double until limited: an infinite value has infinitely many integer digits.
        const auto room = static_cast<double>(maxCharacters) - integerDigits - signCharacters - 1.0;
        const auto decimals = std::min(std::max(0.0, room), static_cast<double>(maxDecimals));

        stream.precision(static_cast<std::streamsize>(decimals));
        stream.setf(std::ios::fixed, std::ios::floatfield);

        if (showSign && v != 0)
            stream.setf(std::ios::showpos);
    }

private:
    int maxDecimals;
    bool showSign;
    int maxCharacters;
};

} // namespace tavrin
