/*
 * Both directions walk the std::list, which has no indexing, so each lookup costs time in step
 * with the list's length.
 */
#include "framework/binding/StringListConverter.h"

#include <iterator>

namespace tavrin
{

bool StringListConverter::convert(const int& index, std::string& text) const
{
    // On failure the text is left untouched.
    if (index < 0 || static_cast<std::size_t>(index) >= strings.size())
        return false;

    text = *std::next(strings.begin(), index);
    return true;
}

bool StringListConverter::convertBack(const std::string& text, int& index) const
{
    auto position = 0;

    for (const auto& listed : strings)
    {
        if (listed == text)
        {
            // The first match returns at once, so a duplicate text gives its earliest position.
            index = position;
            return true;
        }

        ++position;
    }

    return false;
}

} // namespace tavrin
