#pragma once

// Status codes of the vector and FFT layer and of the key detector (shared by both).
namespace tvrfStatus
{
inline constexpr int ok = 0;
inline constexpr int memoryExhausted = 1000001;
inline constexpr int noAnalysisData = 5000002;
inline constexpr int invalidArgument = 5000003;
inline constexpr int sampleRateTooLow = 5000004;
} // namespace tvrfStatus

// Status codes of the primitive kernels. Below zero: the call failed and wrote nothing. Above
// zero: the result is written, with a warning attached.
namespace primStatus
{
inline constexpr int ok = 0;
inline constexpr int badSize = -6;
inline constexpr int nullPointer = -8;
inline constexpr int noCpuid = 36;
inline constexpr int cacheSizeUnknown = 37;
// Warnings of the division, square root and logarithm: which special input the result holds.
inline constexpr int sqrtOfNegative = 3;
inline constexpr int divisionByZero = 6;
inline constexpr int lnOfZero = 7;
inline constexpr int lnOfNegative = 8;
} // namespace primStatus
