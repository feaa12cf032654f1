#pragma once

// Between the transposition editor's text and semitones: shown with a sign and two decimals and the
// unit (+3.00 st, -12.50 st, 0.00 st); read from the number at the start, so the unit may be typed
// or left out. A value that shows as zero shows unsigned, never as -0.00 st (ceil(-0.5) is -0).
// Stateless; any thread.

#include "framework/binding/NumericStringConverter.h"

#include <string>

namespace tavrin::melvora
{

class TransposeConverter final : public ValueConverter<std::string, float>
{
public:
    TransposeConverter();

    bool convert(const std::string& text, float& semitones) const override;
    bool convertBack(const float& semitones, std::string& text) const override;

private:
    NumericStringConverter<float> numbers;
};

} // namespace tavrin::melvora
