#pragma once

// Long and deep texts for the tests and benchmarks of the document readers.

#include <cstddef>
#include <string>

namespace melvora::test
{

inline std::string repeated(const std::string& piece, std::size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);

    for (std::size_t i = 0; i < times; ++i)
        text += piece;

    return text;
}

// `depth` elements "e", each inside the one before.
inline std::string nestedElements(int depth)
{
    const auto levels = static_cast<std::size_t>(depth);
    return repeated("<e>", levels) + repeated("</e>", levels);
}

} // namespace melvora::test
