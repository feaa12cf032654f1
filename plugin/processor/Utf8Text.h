#pragma once

// Whether bytes from outside (a folder entry, a resolved link, an environment variable) may become a
// juce::String. The framework sizes a string on the characters it decodes and then copies the bytes
// as they are, so anything it would decode to fewer bytes overflows the heap: a byte that starts no
// character, a cut sequence, and also the overlong forms it accepts as valid (C1 A1 decodes as "a").
// Only the shortest form of each character up to U+10FFFF passes, surrogates excluded.
//
// Threads: any. Allocates nothing.

#include <string_view>

namespace tavrin::melvora
{

bool isUtf8Text(std::string_view bytes) noexcept;

} // namespace tavrin::melvora
