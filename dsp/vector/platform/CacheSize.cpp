/*
 * Finds the size of the largest data or unified cache from the identification instruction. Leaf 4
 * enumerates each cache when the processor has it; otherwise leaf 2's descriptor bytes are matched
 * against the table below. The status and size are packed into one 64-bit atomic, stored with the
 * identification generation they were computed for. Later calls reuse that answer until another
 * processor is presented.
 */
#include "dsp/vector/platform/CacheSize.h"

#include "dsp/vector/platform/CpuIdentification.h"
#include "dsp/vector/platform/Status.h"

#include <atomic>
#include <climits>
#include <cstdint>

// Ordered by size, biggest row on top: the lookup stops at its first match.
const CacheDescriptor cacheDescriptorTable[] = {
    {0xEC, 25165824}, {0xEB, 18874368}, {0x4D, 16777216}, {0xEA, 12582912}, {0x4C, 12582912}, {0xE4, 8388608},
    {0xDE, 8388608},  {0x4B, 8388608},  {0x47, 8388608},  {0x4E, 6291456},  {0x4A, 6291456},  {0xE3, 4194304},
    {0xDD, 4194304},  {0xD8, 4194304},  {0x49, 4194304},  {0x29, 4194304},  {0x46, 4194304},  {0x48, 3145728},
    {0xE2, 2097152},  {0xDC, 2097152},  {0xD7, 2097152},  {0xD2, 2097152},  {0x25, 2097152},  {0x7D, 2097152},
    {0x85, 2097152},  {0x45, 2097152},  {0xD6, 1048576},  {0xD1, 1048576},  {0x23, 1048576},  {0x87, 1048576},
    {0x7C, 1048576},  {0x78, 1048576},  {0x84, 1048576},  {0x44, 1048576},  {0xD0, 524288},   {0x22, 524288},
    {0x7B, 524288},   {0x80, 524288},   {0x86, 524288},   {0x3E, 524288},   {0x7F, 524288},   {0x83, 524288},
    {0x43, 524288},   {0x3D, 393216},   {0x21, 262144},   {0x7A, 262144},   {0x82, 262144},   {0x3C, 262144},
    {0x3F, 262144},   {0x42, 262144},   {0x3A, 196608},   {0x79, 131072},   {0x39, 131072},   {0x3B, 131072},
    {0x41, 131072},   {0, 0},
};

int cpuLookupCacheDescriptor(const CacheDescriptor* table)
{
    CpuRegisters r;
    cpuidQuery(r, 2, 0);
    if ((r.eax & 0xFF) != 1) // leaf 2 must be run once to report everything
        return -1;

    // At most 15 descriptor bytes: three from EAX and four from each of EBX, ECX and EDX.
    std::uint8_t descriptors[15];
    int count = 0;
    const std::uint32_t registers[] = {r.eax, r.ebx, r.ecx, r.edx};
    for (int reg = 0; reg < 4; ++reg)
    {
        if ((registers[reg] >> 31) != 0) // bit 31: the register holds no descriptors
            continue;
        for (int byte = reg == 0 ? 1 : 0; byte < 4; ++byte) // EAX's low byte is the count
            descriptors[count++] = static_cast<std::uint8_t>(registers[reg] >> (8 * byte));
    }
    if (count == 0)
        return -1;

    // Rows are walked in order, and each is tested against every collected byte, so the first row
    // matching any byte wins; with the biggest rows on top, that is the largest matching size.
    for (const CacheDescriptor* row = table; row->descriptor != 0 || row->bytes != 0; ++row)
        for (int i = 0; i < count; ++i)
            if ((row->descriptor & 0xFF) == descriptors[i])
                return row->bytes;
    return -1;
}

namespace
{
constexpr int notComputed = 1;

// Status in the high half, size in the low half, so the two are always read together.
constexpr std::uint64_t pack(int status, int size)
{
    // Example: pack(1, 0) is 0x100000000. A negative size keeps its two's-complement bits in the
    // low half, and the int cast restores it on read.
    return (std::uint64_t{static_cast<std::uint32_t>(status)} << 32) | static_cast<std::uint32_t>(size);
}

struct CacheSizeCache
{
    std::atomic<std::uint64_t> value{pack(notComputed, 0)};
    // Starts at 0, the generation the identification starts with, so the first call finds
    // notComputed and probes.
    std::atomic<unsigned> generation{0};
};
CacheSizeCache cache;

int largestFromDeterministicLeaf(int& size)
{
    std::uint64_t largest = 0;
    for (int subleaf = 0; subleaf < 32; ++subleaf)
    {
        CpuRegisters r;
        cpuidQuery(r, 4, subleaf);
        const std::uint32_t type = r.eax & 0x1F;
        // Type 0 ends the list of caches.
        if (type == 0)
            break;
        if (type == 2) // instruction cache
            continue;
        // Each field holds its value minus one. Example: line field 63, partitions 0, ways 15 and
        // sets 8191 give 64 * 1 * 16 * 8192 = 8388608 bytes.
        const std::uint64_t lineSize = (r.ebx & 0xFFF) + 1;
        const std::uint64_t partitions = ((r.ebx >> 12) & 0x3FF) + 1;
        const std::uint64_t ways = (r.ebx >> 22) + 1;
        const std::uint64_t sets = std::uint64_t{r.ecx} + 1;
        // The fields allow up to 2^64 bytes: absurd register values must not wrap into a small
        // size, and an int caps the answer.
        const std::uint64_t perSet = lineSize * partitions * ways; // at most 2^32
        // Compares against INT_MAX / perSet before multiplying, so the product is formed only when
        // it fits an int.
        const std::uint64_t bytes = sets > INT_MAX / perSet ? INT_MAX : perSet * sets;
        if (bytes > largest)
            largest = bytes;
    }
    size = static_cast<int>(largest);
    return largest == 0 ? primStatus::cacheSizeUnknown : primStatus::ok;
}

int probeLargestCacheSize(int& size)
{
    size = 0;
    if (cpuHasCpuid() == 0)
        return primStatus::noCpuid;
    const std::uint32_t maxLeaf = cpuMaxBasicLeaf();
    // A processor without leaf 2, or one whose vendor string is not GenuineIntel, is reported as
    // noCpuid even when the instruction exists.
    if (maxLeaf < 2 || cpuIsGenuineIntel() == 0)
        return primStatus::noCpuid;
    if (maxLeaf >= 4)
        return largestFromDeterministicLeaf(size);

    const int bytes = cpuLookupCacheDescriptor(cacheDescriptorTable);
    if (bytes < 0)
        return primStatus::cacheSizeUnknown;
    size = bytes;
    return primStatus::ok;
}
} // namespace

int getLargestCacheSize(int* size)
{
    if (size == nullptr)
        return primStatus::nullPointer;

    const unsigned generation = cpuIdentificationGeneration();
    // A different generation means another processor was presented, so the stored answer is
    // ignored and the probe runs again.
    if (cache.generation.load() == generation)
    {
        const std::uint64_t cached = cache.value.load();
        const int status = static_cast<int>(static_cast<std::uint32_t>(cached >> 32));
        if (status != notComputed)
        {
            *size = static_cast<int>(static_cast<std::uint32_t>(cached));
            return status;
        }
    }

    // No lock: two threads probing at once store the same answer.
    int bytes = 0;
    const int status = probeLargestCacheSize(bytes);
    // The value is stored before the generation, so a thread that loads the new generation also
    // sees a value stored no earlier than this one.
    cache.value.store(pack(status, bytes));
    cache.generation.store(generation);
    *size = bytes;
    return status;
}
