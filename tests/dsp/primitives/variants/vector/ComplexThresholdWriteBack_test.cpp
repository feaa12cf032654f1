// The complex threshold kernels that work on one array write back only what they change. The
// array straddles a page boundary: its first blocks, before the boundary, change; the rest, on a
// page made read-only for the call, do not. A write there faults, and the fault is caught and
// reported instead of ending the run.

#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/VectorVariantKernels.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace complex_threshold_write_back_test
{
using namespace vectorVariantHarness;

sigjmp_buf faultReturn;

void onFault(int)
{
    siglongjmp(faultReturn, 1);
}

// Two pages; the second is read-only while `call` runs. False when `call` wrote to it.
class PageEdge
{
public:
    PageEdge() : page(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)))
    {
        void* p = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base = p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
    }
    PageEdge(const PageEdge&) = delete;
    PageEdge& operator=(const PageEdge&) = delete;
    ~PageEdge()
    {
        if (base != nullptr)
            munmap(base, 2 * page);
    }

    bool usable() const { return base != nullptr; }

    // `before` bytes before the boundary.
    template <class T>
    T* at(std::size_t before)
    {
        return reinterpret_cast<T*>(base + page - before);
    }

    bool runsWithoutWritingThePage(const std::function<void()>& call)
    {
        struct sigaction action = {}, previous = {};
        action.sa_handler = onFault;
        sigemptyset(&action.sa_mask);
        mprotect(base + page, page, PROT_READ);
        sigaction(SIGSEGV, &action, &previous);
        const bool faulted = sigsetjmp(faultReturn, 1) != 0;
        if (!faulted)
            call();
        sigaction(SIGSEGV, &previous, nullptr);
        mprotect(base + page, page, PROT_READ | PROT_WRITE);
        return !faulted;
    }

private:
    std::size_t page;
    unsigned char* base;
};

// One in-place call over `changing` elements before the boundary and `kept` after it; the elements
// are pairs of T. Checks that the kept ones were not written and the changing ones became `changed`
// (within `tolerance`).
template <class T>
void expectOnlyChangesWritten(std::size_t changing, std::array<T, 2> from, std::array<T, 2> changed, double tolerance,
                              std::size_t kept, std::array<T, 2> stays,
                              const std::function<void(T*, std::int32_t)>& kernel)
{
    PageEdge pages;
    ASSERT_TRUE(pages.usable());
    T* array = pages.at<T>(changing * 2 * sizeof(T));
    for (std::size_t i = 0; i < changing + kept; ++i)
    {
        const std::array<T, 2>& x = i < changing ? from : stays;
        array[2 * i] = x[0];
        array[2 * i + 1] = x[1];
    }
    const auto count = static_cast<std::int32_t>(changing + kept);
    ASSERT_TRUE(pages.runsWithoutWritingThePage([&] { kernel(array, count); }))
        << changing << " changing elements, " << kept << " kept, " << reinterpret_cast<std::uintptr_t>(array) % 16
        << " past 16";
    for (std::size_t i = 0; i < changing; ++i)
    {
        ASSERT_NEAR(array[2 * i], changed[0], tolerance) << i;
        ASSERT_NEAR(array[2 * i + 1], changed[1], tolerance) << i;
    }
    for (std::size_t i = changing; i < changing + kept; ++i)
    {
        ASSERT_EQ(array[2 * i], stays[0]) << i;
        ASSERT_EQ(array[2 * i + 1], stays[1]) << i;
    }
}

struct InPlaceKernels
{
    decltype(VARIANT_CASES(thresholdKernel_CI16).front().kernel) ci16;
    decltype(VARIANT_CASES(thresholdKernel_CF64).front().kernel) cf64;
    decltype(VARIANT_CASES(thresholdKernel_CF64_BelowValueInPlace).front().kernel) cf64Below;
    decltype(VARIANT_CASES(thresholdKernel_CF64_AboveValueInPlace).front().kernel) cf64Above;
    decltype(VARIANT_CASES(thresholdKernel_CF32_InPlace).front().kernel) cf32;
};

// A bundle's rows, one per build of the 16-bit kernel's list entry.
std::vector<KernelCase<InPlaceKernels>> inPlaceRows()
{
    return bundleCases<InPlaceKernels>(
        "inPlace", VARIANT_CASES(thresholdKernel_CI16),
        [](Build build)
        {
            return InPlaceKernels{VARIANT_IN(thresholdKernel_CI16, build), VARIANT_IN(thresholdKernel_CF64, build),
                                  VARIANT_IN(thresholdKernel_CF64_BelowValueInPlace, build),
                                  VARIANT_IN(thresholdKernel_CF64_AboveValueInPlace, build),
                                  VARIANT_IN(thresholdKernel_CF32_InPlace, build)};
        });
}

class ComplexThresholdWriteBack : public PerKernel<InPlaceKernels>
{
};

// Elements before the boundary cover the head and whole blocks; after it come whole blocks and
// every tail.
TEST_P(ComplexThresholdWriteBack, UnchangedBlocksStayUnwritten)
{
    using I16 = std::int16_t;
    for (std::size_t changing = 4; changing <= 7; ++changing) // a head of 0 to 3, then a block
        for (std::size_t kept = 8; kept <= 11; ++kept)
            expectOnlyChangesWritten<I16>(changing, {300, -400}, {60, -80}, 0, kept, {3, 4},
                                          [&](I16* a, std::int32_t n) { kernel().ci16(100, a, a, n, 1); });
    const double one = 1, value[2] = {-5, 6};
    for (std::size_t kept = 4; kept <= 5; ++kept) // blocks of two (and of four) and every tail
    {
        expectOnlyChangesWritten<double>(4, {3, 4}, {0.6000000000000001, 0.8}, 0, kept, {0.25, -0.5},
                                         [&](double* a, std::int32_t n) { kernel().cf64(&one, a, a, n, 1); });
        expectOnlyChangesWritten<double>(4, {0.25, 0.5}, {value[0], value[1]}, 0, kept + 2, {3, 4},
                                         [&](double* a, std::int32_t n) { kernel().cf64Below(a, n, &one, value); });
        expectOnlyChangesWritten<double>(4, {3, 4}, {value[0], value[1]}, 0, kept + 2, {0.25, 0.5},
                                         [&](double* a, std::int32_t n) { kernel().cf64Above(a, n, &one, value); });
    }
    // Groups of four after the head. Every element of a touched group gets its own factor, so the
    // changing part holds (0, 0) only, which below becomes about (L, 0).
    const float half = 0.5f;
    for (const std::size_t changing : {8u, 9u}) // 9: a head element before the groups
        for (std::size_t kept = 8; kept <= 11; ++kept)
            expectOnlyChangesWritten<float>(changing, {0.0f, 0.0f}, {0.5f, 0.0f}, 1e-6, kept, {1.0f, 2.0f},
                                            [&](float* a, std::int32_t n) { kernel().cf32(&half, a, n, 0); });
}

INSTANTIATE_TEST_SUITE_P(Builds, ComplexThresholdWriteBack, testing::ValuesIn(inPlaceRows()), caseName<InPlaceKernels>);
} // namespace complex_threshold_write_back_test
