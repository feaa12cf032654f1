/*
 * Routes every processor query through the CpuIdentification record that current points to, which
 * starts as the native one built on cpuid, xgetbv and fxsave. setCpuIdentification copies a
 * replacement into the single presented record and points current at it. It then bumps the
 * generation that the feature and cache-size caches compare against. The probes below are built on
 * cpuidQuery and on the record's other readers.
 */
#include "dsp/vector/platform/CpuIdentification.h"

#include <atomic>
#include <cpuid.h>
#include <cstring>

namespace
{
bool nativeHasCpuid()
{
    return true; // every x86-64 processor has the identification instruction
}

void nativeQuery(CpuRegisters& out, int leaf, int subleaf)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    __cpuid_count(static_cast<unsigned>(leaf), static_cast<unsigned>(subleaf), a, b, c, d);
    out = {a, b, c, d};
}

std::uint64_t nativeReadXcr0()
{
    std::uint32_t lo = 0, hi = 0;
    // xgetbv with ECX 0 returns XCR0 split across EDX (high half) and EAX (low half).
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (static_cast<std::uint64_t>(hi) << 32) | lo;
}

std::uint32_t nativeReadSimdControlMask()
{
    // fxsave needs a 512-byte area aligned to 16 bytes; byte 28 of it holds the MXCSR_MASK field
    // read below.
    struct alignas(16) FxsaveArea
    {
        unsigned char bytes[512];
    } area{};
    __asm__ volatile("fxsave %0" : "=m"(area));
    std::uint32_t mask = 0;
    std::memcpy(&mask, area.bytes + 28, sizeof mask);
    return mask;
}

constexpr CpuIdentification native{nativeHasCpuid, nativeQuery, nativeReadXcr0, nativeReadSimdControlMask};

std::atomic<const CpuIdentification*> current{&native};
CpuIdentification presented{};
std::atomic<unsigned> generation{0};
} // namespace

unsigned cpuIdentificationGeneration() noexcept
{
    return generation.load();
}

const CpuIdentification& nativeCpuIdentification() noexcept
{
    return native;
}

void setCpuIdentification(const CpuIdentification& identification) noexcept
{
    presented = identification;
    current.store(&presented);
    generation.fetch_add(1); // the caches of the feature mask and cache size start over
}

void cpuidQuery(CpuRegisters& out, int leaf, int subleaf)
{
    current.load()->query(out, leaf, subleaf);
}

int cpuHasCpuid()
{
    return current.load()->hasCpuid() ? 1 : 0;
}

std::uint32_t cpuMaxBasicLeaf()
{
    CpuRegisters r;
    cpuidQuery(r, 0, 0);
    return r.eax;
}

std::uint64_t cpuReadXcr0()
{
    return current.load()->readXcr0();
}

std::uint32_t cpuSimdControlMask()
{
    return current.load()->readSimdControlMask();
}

int cpuHasOsAvx()
{
    CpuRegisters r;
    cpuidQuery(r, 1, 0);
    constexpr std::uint32_t osxsaveAndAvx = (1u << 27) | (1u << 28);
    // XCR0 is read only when OSXSAVE (bit 27) and AVX (bit 28) are both set, as the record
    // requires; XCR0 bits 1 and 2 then show that the OS saves SSE and AVX state.
    if ((r.ecx & osxsaveAndAvx) != osxsaveAndAvx)
        return 0;
    return (cpuReadXcr0() & 0x6) == 0x6 ? 1 : 0;
}

int cpuIsGenuineIntel()
{
    CpuRegisters r;
    cpuidQuery(r, 0, 0);
    char vendor[12];
    // Leaf 0 spells the vendor across EBX, EDX and ECX, in that order.
    std::memcpy(vendor, &r.ebx, 4);
    std::memcpy(vendor + 4, &r.edx, 4);
    std::memcpy(vendor + 8, &r.ecx, 4);
    return std::memcmp(vendor, "GenuineIntel", 12) == 0 ? 1 : 0;
}
