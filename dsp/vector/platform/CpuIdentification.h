#pragma once

#include <cstdint>

// The processor's identification instruction (cpuid), extended control register 0 (xgetbv) and the
// SIMD control mask of its floating-point save area (fxsave), behind a replaceable record so that
// tests can present any processor. Every probe, the feature mask, the cache size, the level choice
// and the SIMD control routines read the processor only through it.

struct CpuRegisters
{
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

struct CpuIdentification
{
    bool (*hasCpuid)();
    void (*query)(CpuRegisters& out, int leaf, int subleaf);
    std::uint64_t (*readXcr0)();            // called only when the processor reports OS-saved extended state
    std::uint32_t (*readSimdControlMask)(); // the SIMD control bits implemented; 0 on processors before the field
};

// The real processor.
const CpuIdentification& nativeCpuIdentification() noexcept;

// Presents another processor to every probe and forgets the cached feature mask and cache size,
// which are otherwise computed once for the life of the module. For tests and tools.
void setCpuIdentification(const CpuIdentification& identification) noexcept;

// Changes whenever another processor is presented: caches keep the generation they were computed for.
unsigned cpuIdentificationGeneration() noexcept;

// Runs the identification instruction for leaf and subleaf.
void cpuidQuery(CpuRegisters& out, int leaf, int subleaf);

// Probes.
int cpuHasCpuid();
std::uint32_t cpuMaxBasicLeaf();
int cpuHasOsAvx(); // leaf 1 ECX bits 27 and 28, and XCR0 bits 1 and 2
int cpuIsGenuineIntel();

// The MXCSR_MASK field (byte 28) of the floating-point save area.
std::uint32_t cpuSimdControlMask();

// Extended control register 0; only meaningful when leaf 1 ECX bit 27 (OS-saved state) is set.
std::uint64_t cpuReadXcr0();
