// The in-place 32-bit thresholds store a body block only when one of its elements changes: a page
// of the array that only unchanged blocks cover is made read-only, and the call must still run
// through and leave every element as its rule says. Each call runs in a child process whose
// handler turns a store into the page into an exit code of its own.

#include "VectorVariantHarness.h"
#include "dsp/primitives/variants/vector/VectorVariantKernels.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace threshold_write_back_test
{
using namespace vectorVariantHarness;

// One in-place kernel behind a uniform call, with the rule it applies to one element, a value it
// leaves alone and one it changes.
struct InPlaceRow
{
    void (*apply)(void (*kernel)(), std::int32_t* array, std::int32_t count);
    void (*kernel)();
    std::int32_t (*rule)(std::int32_t x);
    std::int32_t stays;
    std::int32_t changes;
};

// The rows of one kernel, one per build its list entry names.
#define WRITE_BACK_ROWS(entry, arguments, rule, stays, changes)                                                        \
    bundleCases<InPlaceRow>(#entry, VARIANT_CASES(entry),                                                              \
                            [](Build build)                                                                            \
                            {                                                                                          \
                                return InPlaceRow{                                                                     \
                                    [](void (*k)(), std::int32_t* array, std::int32_t count)                           \
                                    { reinterpret_cast<decltype(VARIANT_CASES(entry).front().kernel)>(k) arguments; }, \
                                    reinterpret_cast<void (*)()>(VARIANT_IN(entry, build)), rule, stays, changes};     \
                            })

const std::vector<KernelCase<InPlaceRow>> inPlaceRows = concatenatedCases({
    WRITE_BACK_ROWS(
        thresholdKernel_I32_BelowInPlace, (array, count, 0), [](std::int32_t x) { return x < 0 ? 0 : x; }, 5, -5),
    WRITE_BACK_ROWS(
        thresholdKernel_I32_AboveInPlace, (array, count, 100), [](std::int32_t x) { return x > 100 ? 100 : x; }, 100,
        101),
    WRITE_BACK_ROWS(
        thresholdKernel_I32_BelowAboveValueInPlace, (array, count, -10, 1, 200, 2),
        [](std::int32_t x) { return x < -10   ? 1
                                    : x > 200 ? 2
                                              : x; }, -10, 201),
});

// Three pages; the array starts 68 bytes before the second, so that the head takes one element and
// the blocks (16 or 32 bytes) from there on cover the second page exactly. It ends with whole blocks
// and tails in the third page.
class ReadOnlyPage
{
public:
    ReadOnlyPage() : pageBytes(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)))
    {
        void* mapped = mmap(nullptr, 3 * pageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base = mapped == MAP_FAILED ? nullptr : static_cast<unsigned char*>(mapped);
    }
    ~ReadOnlyPage()
    {
        if (base != nullptr)
            munmap(base, 3 * pageBytes);
    }
    ReadOnlyPage(const ReadOnlyPage&) = delete;
    ReadOnlyPage& operator=(const ReadOnlyPage&) = delete;

    bool mapped() const { return base != nullptr; }
    std::int32_t* array() const { return reinterpret_cast<std::int32_t*>(base + pageBytes - 68); }
    std::int32_t count() const { return static_cast<std::int32_t>((pageBytes + 68 + 64 + 12) / sizeof(std::int32_t)); }
    bool inProtectedPage(std::int32_t i) const
    {
        const auto* p = reinterpret_cast<const unsigned char*>(array() + i);
        return p >= base + pageBytes && p < base + 2 * pageBytes;
    }
    bool protect() const { return mprotect(base + pageBytes, pageBytes, PROT_READ) == 0; }

private:
    std::size_t pageBytes;
    unsigned char* base;
};

constexpr int storedIntoTheReadOnlyPage = 3;
constexpr int elementAgainstTheRule = 1;

// Fills the array (values that change outside the read-only page, `inside` within it), protects
// the page and runs the kernel; to be run in a child, which exits with 0 when every element
// follows the rule.
void runOverReadOnlyPage(const InPlaceRow& row, std::int32_t inside(std::int32_t i, const InPlaceRow& row))
{
    ReadOnlyPage page;
    ASSERT_TRUE(page.mapped());
    std::int32_t* a = page.array();
    std::vector<std::int32_t> before(static_cast<std::size_t>(page.count()));
    for (std::int32_t i = 0; i < page.count(); ++i)
        a[i] = before[static_cast<std::size_t>(i)] = page.inProtectedPage(i) ? inside(i, row) : row.changes;
    ASSERT_TRUE(page.protect());
    std::signal(SIGSEGV, [](int) { std::_Exit(storedIntoTheReadOnlyPage); });
    row.apply(row.kernel, a, page.count());
    for (std::int32_t i = 0; i < page.count(); ++i)
        if (a[i] != row.rule(before[static_cast<std::size_t>(i)]))
            std::_Exit(elementAgainstTheRule);
    std::_Exit(0);
}

class InPlaceThresholdWriteBack : public PerKernel<InPlaceRow>
{
};

TEST_P(InPlaceThresholdWriteBack, BlocksThatStayAreNotStored)
{
    const InPlaceRow& row = GetParam().kernel;
    EXPECT_EXIT(runOverReadOnlyPage(row, [](std::int32_t, const InPlaceRow& r) { return r.stays; }),
                testing::ExitedWithCode(0), "");
}

// The page does stop a store: with one element in it that changes, the child does not get through.
TEST_P(InPlaceThresholdWriteBack, AChangedBlockInThePageIsStored)
{
    const InPlaceRow& row = GetParam().kernel;
    EXPECT_EXIT(
        runOverReadOnlyPage(row, [](std::int32_t i, const InPlaceRow& r) { return i == 500 ? r.changes : r.stays; }),
        testing::ExitedWithCode(storedIntoTheReadOnlyPage), "");
}

INSTANTIATE_TEST_SUITE_P(Kernels, InPlaceThresholdWriteBack, testing::ValuesIn(inPlaceRows), caseName<InPlaceRow>);
} // namespace threshold_write_back_test
