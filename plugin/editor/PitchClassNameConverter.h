#pragma once

// Between a pitch-class name and its index (0 to 11): the name must match exactly, case included.
// Stateless; any thread.

#include "framework/binding/ValueConverter.h"

#include <string>

namespace tavrin::melvora
{

class PitchClassNameConverter final : public ValueConverter<std::string, int>
{
public:
    bool convert(const std::string& text, int& index) const override;
    bool convertBack(const int& index, std::string& text) const override;
};

} // namespace tavrin::melvora
