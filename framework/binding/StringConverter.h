#pragma once

// Between text and a number, through the standard streams: reading skips leading blanks and, when
// the whole text is required, fails on anything left after the number; writing uses the stream's
// defaults (six significant digits for floating point) unless prepareStream changes them.
// Stateless; any thread.

#include "framework/binding/ValueConverter.h"

#include <ostream>
#include <sstream>
#include <string>

namespace tavrin
{

template <typename T>
class StringConverter : public ValueConverter<std::string, T>
{
public:
    explicit StringConverter(bool requireWholeText) noexcept : wholeTextRequired(requireWholeText) {}

    bool convert(const std::string& text, T& value) const override
    {
        std::istringstream stream(text);
        stream >> value;

        if (stream.fail())
            return false;

        return stream.eof() || !wholeTextRequired;
    }

    bool convertBack(const T& value, std::string& text) const override
    {
        std::ostringstream stream;
        prepareStream(stream, value);
        stream << value;
        text = stream.str();
        return true;
    }

protected:
    virtual void prepareStream(std::ostream&, const T&) const {}

private:
    bool wholeTextRequired;
};

} // namespace tavrin
