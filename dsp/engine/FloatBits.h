#pragma once

#include <cstdint>
#include <cstring>

// True when x holds the bits of 1.0f, which is when x == 1.0f: one integer compare in place of the
// float compare's unordered check.
inline bool isOne(float x) noexcept
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits == 0x3f800000u;
}
