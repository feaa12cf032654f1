#pragma once

// Between a position (from 0) and the text at that position of a fixed list. A position outside
// the list, or a text that is not listed, fails; a text listed twice gives its first position.
// Stateless after construction; any thread.

#include "framework/binding/ValueConverter.h"

#include <list>
#include <string>

namespace tavrin
{

class StringListConverter final : public ValueConverter<int, std::string>
{
public:
    explicit StringListConverter(std::list<std::string> texts) : strings(std::move(texts)) {}

    bool convert(const int& index, std::string& text) const override;
    bool convertBack(const std::string& text, int& index) const override;

private:
    std::list<std::string> strings;
};

} // namespace tavrin
