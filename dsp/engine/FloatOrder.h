#pragma once

#include <cmath>

// Ascending, with NaN after everything else, so that the order is strict and weak even when the
// audio turns values into NaN.
inline bool isBelow(float a, float b) noexcept
{
    return a < b || (!std::isnan(a) && std::isnan(b));
}
