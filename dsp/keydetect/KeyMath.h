#pragma once

// Small helpers of the key analysis and recognition. Any thread; no allocation.

namespace tvrtKeRoN
{
// Divides the n values by their sum; all become 0 when the sum is at most 1e-36.
void normaliseSum(float* v, int n) noexcept;

// The largest value (the first of equal maxima) and its index; -1 and -1e37 when none exceeds -1e37.
float argMax(const float* v, int* index, int n) noexcept;
} // namespace tvrtKeRoN
