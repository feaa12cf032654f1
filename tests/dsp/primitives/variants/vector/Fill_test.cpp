// Fill kernels: every count up to 67, counts around the 256-byte and 32 KiB switches, at every
// byte offset from a 32-byte boundary (element-misaligned ones included), each element holding the
// value's low bytes and nothing outside the array touched.

#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/FillExtremeKernels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fill_test
{
using namespace vectorVariantHarness;

// One fill kernel of one build behind a byte-pointer call, so that a test can hand it any address.
struct FillRow
{
    std::size_t elementBytes;
    void (*kernel)();
    void* (*invoke)(void (*kernel)(), std::int32_t value, unsigned char* dst, std::int32_t count);

    void* fill(std::int32_t value, unsigned char* dst, std::int32_t count) const
    {
        return invoke(kernel, value, dst, count);
    }
};

// The rows of one kernel, one per build its list entry names.
#define FILL_KERNEL_ROWS(entry, T)                                                                                     \
    bundleCases<FillRow>(#entry, VARIANT_CASES(entry),                                                                 \
                         [](Build build)                                                                               \
                         {                                                                                             \
                             return FillRow{                                                                           \
                                 sizeof(T), reinterpret_cast<void (*)()>(VARIANT_IN(entry, build)),                    \
                                 [](void (*k)(), std::int32_t value, unsigned char* dst, std::int32_t count) -> void*  \
                                 {                                                                                     \
                                     return reinterpret_cast<decltype(VARIANT_CASES(entry).front().kernel)>(k)(        \
                                         value, reinterpret_cast<T*>(dst), count);                                     \
                                 }};                                                                                   \
                         })

const std::vector<KernelCase<FillRow>> fillRows = concatenatedCases({
    FILL_KERNEL_ROWS(fillKernel_I32, std::int32_t),
    FILL_KERNEL_ROWS(fillKernel_I16, std::int16_t),
    FILL_KERNEL_ROWS(fillKernel_U8, std::uint8_t),
});

class FillKernels : public PerKernel<FillRow>
{
};

// Short counts, then byte lengths on both sides of the 256-byte and 32 KiB switches (after the
// head's alignment step, too), and 2^13 + 1 words: 4 bytes more than 32 KiB.
std::vector<std::size_t> fillCounts(std::size_t elementBytes)
{
    std::vector<std::size_t> counts(lengths().begin(), lengths().end());
    for (const std::size_t bytes : {252u, 256u, 260u, 284u, 32736u, 32764u, 32768u, 32772u, 32800u, 32868u})
        counts.push_back(bytes / elementBytes);
    counts.push_back(8193);
    return counts;
}

// The little-endian bytes of the value's low element.
std::vector<unsigned char> elementOf(std::int32_t value, std::size_t elementBytes)
{
    std::vector<unsigned char> bytes(elementBytes);
    for (std::size_t k = 0; k < elementBytes; ++k)
        bytes[k] = static_cast<unsigned char>(static_cast<std::uint32_t>(value) >> (8 * k));
    return bytes;
}

TEST_P(FillKernels, WriteEveryElementAndNothingElseAtEveryOffset)
{
    const FillRow& row = kernel();
    // The second value is -0.0f's bits: a float fill's three zero bytes must land too.
    for (const std::int32_t value : {0x12345678, std::bit_cast<std::int32_t>(-0.0f)})
    {
        const std::vector<unsigned char> element = elementOf(value, row.elementBytes);
        for (const std::size_t count : fillCounts(row.elementBytes))
        {
            std::vector<unsigned char> expected(count * row.elementBytes);
            for (std::size_t i = 0; i < expected.size(); ++i)
                expected[i] = element[i % row.elementBytes];
            // Below 256 bytes every store is unaligned and only the offset within 16 bytes can matter;
            // the longest fills at every third offset, which still meets each misalignment of each size.
            const std::size_t bytes = expected.size();
            const std::size_t offsets = bytes < 256 ? 16 : 32;
            for (std::size_t offset = 0; offset<offsets; offset += bytes> 4096 ? 3 : 1)
            {
                Guarded<unsigned char> dst(expected.size(), offset);
                std::memset(dst.data(), 0x5A, dst.count());
                void* returned = row.fill(value, dst.data(), static_cast<std::int32_t>(count));
                ASSERT_EQ(returned, dst.data());
                ASSERT_TRUE(dst.values() == expected) << count << " elements at " << offset << " bytes past 32";
                ASSERT_TRUE(dst.guardsIntact()) << count << " elements at " << offset << " bytes past 32";
            }
        }
    }
}

// Every value of the element's width (the 32-bit kernel: a spread of patterns), on both paths.
TEST_P(FillKernels, EveryElementValue)
{
    const std::size_t size = kernel().elementBytes;
    const std::uint32_t values = size == 4 ? 65536 : 1u << (8 * size);
    for (const std::size_t offset : {0u, 1u})
    {
        Guarded<unsigned char> dst(12 * size, offset);
        for (std::uint32_t v = 0; v < values; ++v)
        {
            const auto value = static_cast<std::int32_t>(size == 4 ? v * 0x9E3779B1u : v | 0xABCD0000u);
            kernel().fill(value, dst.data(), 12);
            for (std::size_t i = 0; i < dst.count(); ++i)
                ASSERT_EQ(dst[i], static_cast<unsigned char>(static_cast<std::uint32_t>(value) >> (8 * (i % size))))
                    << value;
        }
        ASSERT_TRUE(dst.guardsIntact());
    }
}

TEST_P(FillKernels, CountsBelowOneWriteNothing)
{
    for (const std::int32_t count : {0, -1, -70000})
    {
        Guarded<unsigned char> dst(16, 2);
        std::memset(dst.data(), 0x5A, dst.count());
        EXPECT_EQ(kernel().fill(-1, dst.data(), count), dst.data());
        EXPECT_EQ(dst.values(), std::vector<unsigned char>(16, 0x5A)) << count;
        EXPECT_TRUE(dst.guardsIntact()) << count;
    }
}

TEST_P(FillKernels, LeaveTheControlWordAsFound)
{
    Guarded<unsigned char> dst(300 * kernel().elementBytes, 4);
    expectControlWordKept([&] { kernel().fill(7, dst.data(), 300); });
}

INSTANTIATE_TEST_SUITE_P(Kernels, FillKernels, testing::ValuesIn(fillRows), caseName<FillRow>);
} // namespace fill_test
