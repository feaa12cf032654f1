#pragma once

// Between a host parameter's normalised value (0..1) and its plain value, through a JUCE range
// (with its skew and interval). Both directions limit the normalised side to 0..1 and never fail.
// Stateless after construction; any thread.

#include "framework/binding/ValueConverter.h"

#include <juce_core/juce_core.h>

namespace tavrin
{

template <typename T>
class NormalisableRangeConverter final : public ValueConverter<T, T>
{
public:
    explicit NormalisableRangeConverter(juce::NormalisableRange<T> valueRange) : range(std::move(valueRange)) {}

    bool convert(const T& normalised, T& plain) const override
    {
        plain = range.convertFrom0to1(normalised);
        return true;
    }

    bool convertBack(const T& plain, T& normalised) const override
    {
        normalised = range.convertTo0to1(plain);
        return true;
    }

private:
    juce::NormalisableRange<T> range;
};

} // namespace tavrin
