#include "plugin/editor/TransposeConverter.h"

#include <climits>

namespace tavrin::melvora
{

TransposeConverter::TransposeConverter() : numbers(2, true, INT_MAX, false)
{
}

bool TransposeConverter::convert(const std::string& text, float& semitones) const
{
    return numbers.convert(text, semitones);
}

bool TransposeConverter::convertBack(const float& semitones, std::string& text) const
{
    std::string number;
    if (!numbers.convertBack(semitones, number))
        return false;

    // The stream keeps the sign of a value that rounds to zero; zero has none.
    if (number == "-0.00" || number == "+0.00")
        number = "0.00";

    text = number + " st";
    return true;
}

} // namespace tavrin::melvora
