#pragma once

// Whether bytes from outside (a folder entry, a resolved link, an environment variable, an argument)
// may become a juce::String. The framework sizes a string on the characters it decodes and then
// copies the bytes as they are, so anything it would decode to fewer bytes overflows the heap: a
// byte that starts no character, a cut sequence, and also the overlong forms it accepts as valid
// (C1 A1 decodes as "a"). Only the shortest form of each character up to U+10FFFF passes,
// surrogates excluded.
//
// Plain C++, so that the tools without JUCE check their arguments with it too. Threads: any.
// Allocates nothing.

#include <cstddef>
#include <string_view>

namespace tavrin::melvora
{

// The length of the well-formed character that starts at `at` (a zero byte included), or 0 when none
// starts there.
std::size_t utf8CharacterLength(std::string_view bytes, std::size_t at) noexcept;

// Well-formed, and no zero byte: a C string would end there.
bool isUtf8Text(std::string_view bytes) noexcept;

} // namespace tavrin::melvora
