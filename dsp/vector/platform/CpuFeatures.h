#pragma once

#include <cstdint>

// CpuFeatureMask: bits 0 .. 14 from identification leaf 1 (MMX, SSE, SSE2, SSE3, SSSE3, MOVBE,
// SSE4.1, SSE4.2, AVX, OS support of the AVX state, AES, carry-less multiply, family-specific
// extension, RDRAND, F16C). Computed once and cached.
namespace cpuFeature
{
inline constexpr std::uint64_t mmx = 1u << 0;
inline constexpr std::uint64_t sse = 1u << 1;
inline constexpr std::uint64_t sse2 = 1u << 2;
inline constexpr std::uint64_t sse3 = 1u << 3;
inline constexpr std::uint64_t ssse3 = 1u << 4;
inline constexpr std::uint64_t movbe = 1u << 5;
inline constexpr std::uint64_t sse41 = 1u << 6;
inline constexpr std::uint64_t sse42 = 1u << 7;
inline constexpr std::uint64_t avx = 1u << 8;
inline constexpr std::uint64_t osAvx = 1u << 9;
inline constexpr std::uint64_t aes = 1u << 10;
inline constexpr std::uint64_t clmul = 1u << 11;
inline constexpr std::uint64_t familySpecific = 1u << 12;
inline constexpr std::uint64_t rdrand = 1u << 13;
inline constexpr std::uint64_t f16c = 1u << 14;
} // namespace cpuFeature

// The eight bytes "getinfoa" read as a little-endian integer: the request tag that asks
// getCpuFeatureMask to run the leaf and subleaf given in the info record.
inline constexpr std::uint64_t cpuInfoRequestTag = 0x61'6f'66'6e'69'74'65'67ull;

// mask: on entry the request tag, on success the CpuFeatureMask. info: null or four values that
// receive EAX, EBX, ECX, EDX (leaf info[0], subleaf info[2] with the tag; else leaf 1, subleaf 0).
// Returns 0, primStatus::nullPointer for a null mask, primStatus::noCpuid without the instruction.
int getCpuFeatureMask(std::uint64_t* mask, std::uint32_t* info);

// 1 and the mask written; 0 without the identification instruction.
int computeCpuFeatureMask(std::uint64_t* mask);
