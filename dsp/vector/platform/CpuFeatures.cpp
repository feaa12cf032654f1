/*
 * Builds the 15-bit CpuFeatureMask from identification leaf 1 and keeps it in an atomic cache
 * tagged with the identification generation. A newly presented processor therefore forces a
 * rebuild. getCpuFeatureMask adds an optional raw query, whose leaf depends on the tag passed in
 * through the mask pointer.
 */
#include "dsp/vector/platform/CpuFeatures.h"

#include "dsp/vector/platform/CpuIdentification.h"
#include "dsp/vector/platform/Status.h"

#include <atomic>

namespace
{
struct FeatureCache
{
    // Stored last, after mask and generation, so a reader that sees it set finds both already
    // written.
    std::atomic<bool> valid{false};
    std::atomic<unsigned> generation{0};
    std::atomic<std::uint64_t> mask{0};
};
FeatureCache cache;

constexpr bool bitSet(std::uint32_t reg, int n)
{
    return (reg >> n) & 1u;
}

std::uint64_t buildMask()
{
    CpuRegisters r;
    cpuidQuery(r, 1, 0);
    std::uint64_t m = 0;
    const auto set = [&m](int maskBit, bool on)
    {
        if (on)
            m |= std::uint64_t{1} << maskBit;
    };
    set(0, bitSet(r.edx, 23));
    set(1, bitSet(r.edx, 25));
    set(2, bitSet(r.edx, 26));
    set(3, bitSet(r.ecx, 0));
    set(4, bitSet(r.ecx, 9));
    set(5, bitSet(r.ecx, 22));
    set(6, bitSet(r.ecx, 19));
    set(7, bitSet(r.ecx, 20));
    set(8, bitSet(r.ecx, 28));
    set(9, bitSet(r.ecx, 27) && bitSet(r.ecx, 28) && cpuHasOsAvx() != 0);
    set(10, bitSet(r.ecx, 25));
    set(11, bitSet(r.ecx, 1));
    // Only family field 0xB reads leaf 0x20000001 for bit 12; on every other family, bit 12 stays
    // clear.
    const std::uint32_t family = (r.eax >> 8) & 0xF;
    if (family == 0xB)
    {
        CpuRegisters extension;
        cpuidQuery(extension, 0x20000001, 0);
        set(12, bitSet(extension.edx, 1));
    }
    set(13, bitSet(r.ecx, 30));
    set(14, bitSet(r.ecx, 29));
    return m;
}
} // namespace

int computeCpuFeatureMask(std::uint64_t* mask)
{
    const unsigned generation = cpuIdentificationGeneration();
    if (cache.valid.load() && cache.generation.load() == generation)
    {
        *mask = cache.mask.load();
        return 1;
    }
    if (cpuHasCpuid() == 0)
        return 0;
    // Two threads computing at once write the same values.
    const std::uint64_t m = buildMask();
    cache.mask.store(m);
    cache.generation.store(generation);
    cache.valid.store(true);
    *mask = m;
    return 1;
}

int getCpuFeatureMask(std::uint64_t* mask, std::uint32_t* info)
{
    if (cpuHasCpuid() == 0)
        return primStatus::noCpuid;
    if (mask == nullptr)
        return primStatus::nullPointer;

    // The tag must be read before computeCpuFeatureMask overwrites *mask with the result.
    const std::uint64_t tag = *mask;
    computeCpuFeatureMask(mask);
    if (info != nullptr)
    {
        CpuRegisters r;
        // With the tag, info[0] and info[2] are inputs, read as leaf and subleaf before the four
        // outputs overwrite them.
        if (tag == cpuInfoRequestTag)
            cpuidQuery(r, static_cast<int>(info[0]), static_cast<int>(info[2]));
        else
            cpuidQuery(r, 1, 0);
        info[0] = r.eax;
        info[1] = r.ebx;
        info[2] = r.ecx;
        info[3] = r.edx;
    }
    return primStatus::ok;
}
