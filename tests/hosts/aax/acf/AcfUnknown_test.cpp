// The component-object base: reference counts, queries and the module's live-object count.

#include "hosts/aax/acf/CACFUnknown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

// The interface id that NonDelegatingQueryInterface answers with the ICounter subobject; any other
// id except the base's own goes unanswered.
constexpr AcfUid iidCounter = acfUid("11111111-2222-3333-4444-555555555555");

// ICounter derives from IACFUnknown, so a pointer handed out for iidCounter can also be released
// through the unknown interface, as the query test does.
struct ICounter : IACFUnknown
{
    virtual int Value() = 0;
};

// A component object as a derived class builds one: its interface first, the base second.
class Counter final : public ICounter, public CACFUnknown
{
public:
    // Holds a reference to the caller's counter, which the destructor bumps, so the atomic must
    // outlive every Counter made from it.
    explicit Counter(std::atomic<int>& deletions) : mDeletions(deletions) {}
    ~Counter() override { ++mDeletions; }

    // The three public unknown methods forward to GetOuter(); the query test's count of 3 shows
    // that these and the private unknown's calls all land on one reference count.
    AcfResult QueryInterface(const AcfUid& iid, void** out) override { return GetOuter()->QueryInterface(iid, out); }
    std::uint32_t AddRef() override { return GetOuter()->AddRef(); }
    std::uint32_t Release() override { return GetOuter()->Release(); }
    int Value() override { return 7; }

    // Only iidCounter is answered here; every other id, iidUnknown included, is left to the base,
    // as is a null out pointer.
    AcfResult NonDelegatingQueryInterface(const AcfUid& iid, void** out) override
    {
        if (out != nullptr && iid == iidCounter)
            return AnswerInterface(static_cast<ICounter*>(this), out);
        return CACFUnknown::NonDelegatingQueryInterface(iid, out);
    }

private:
    std::atomic<int>& mDeletions;
};

// A new object starts at zero references, so the first raise returns 1 and the matching release
// brings it to 0 and deletes it exactly once.
TEST(CACFUnknown, FirstReferenceIsOneAndTheLastReleaseDeletes)
{
    std::atomic<int> deletions{0};
    auto* object = new Counter(deletions);
    EXPECT_EQ(object->NonDelegatingAddRef(), 1u);
    EXPECT_EQ(object->NonDelegatingRelease(), 0u);
    EXPECT_EQ(deletions.load(), 1);
}

TEST(CACFUnknown, QueriesHandOutThePrivateUnknownOrTheObjectsOwnInterface)
{
    std::atomic<int> deletions{0};
    auto* object = new Counter(deletions);
    // Taken after construction, so this already counts the object; deleting it must leave live -
    // 1.
    const std::int32_t live = CACFUnknown::LiveObjectCount();

    // Preset to a non-null value so the checks prove the query overwrote it.
    void* answer = reinterpret_cast<void*>(1);
    ASSERT_EQ(object->QueryInterface(iidUnknown, &answer), 0);
    EXPECT_EQ(answer, object->GetPrivateUnknown());
    EXPECT_NE(answer, static_cast<ICounter*>(object));

    void* counter = nullptr;
    ASSERT_EQ(object->QueryInterface(iidCounter, &counter), 0);
    EXPECT_EQ(static_cast<ICounter*>(counter)->Value(), 7);
    // The count starts at zero and each successful query takes one reference: the iidUnknown
    // query, the iidCounter query and this raise make 3.
    EXPECT_EQ(object->AddRef(), 3u); // two queries and this one

    void* unknown = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(acfUid("99999999-2222-3333-4444-555555555555"), &unknown), acfNoInterface);
    EXPECT_EQ(unknown, nullptr);
    EXPECT_EQ(object->Release(), 2u); // the failed query took nothing

    // Dropping the private unknown's reference takes the count from 2 to 1, so the object and the
    // live count stay as they were.
    static_cast<IACFUnknown*>(answer)->Release();
    EXPECT_EQ(CACFUnknown::LiveObjectCount(), live);
    static_cast<ICounter*>(counter)->Release();
    EXPECT_EQ(deletions.load(), 1);
    EXPECT_EQ(CACFUnknown::LiveObjectCount(), live - 1);
}

// Construction alone raises the live count; each object is deleted when its single raise and
// release bring it back to zero.
TEST(CACFUnknown, LiveObjectsCountConstructionsLessDestructions)
{
    std::atomic<int> deletions{0};
    const std::int32_t before = CACFUnknown::LiveObjectCount();
    auto* first = new Counter(deletions);
    auto* second = new Counter(deletions);
    EXPECT_EQ(CACFUnknown::LiveObjectCount(), before + 2);
    first->AddRef();
    first->Release();
    EXPECT_EQ(CACFUnknown::LiveObjectCount(), before + 1);
    second->AddRef();
    second->Release();
    EXPECT_EQ(CACFUnknown::LiveObjectCount(), before);
}

TEST(CACFUnknown, ExactlyOneOfManyConcurrentReleasesDeletes)
{
    std::atomic<int> deletions{0};
    auto* object = new Counter(deletions);
    // 4 threads of 2000 iterations; each iteration raises once and releases twice, a net loss of
    // one, so the 8000 references taken first are exactly used up.
    constexpr int threads = 4, perThread = 2000;
    for (int i = 0; i < threads * perThread; ++i)
        object->AddRef();
    std::vector<std::thread> releasers;
    for (int t = 0; t < threads; ++t)
        releasers.emplace_back(
            [&]
            {
                for (int i = 0; i < perThread; ++i)
                {
                    // A thread releases only after its own raise, so at any moment the count is at
                    // least 8000 minus the raises made so far; it can reach zero only at the very
                    // last release, never while a raise is still pending.
                    object->AddRef(); // concurrent raises too
                    object->Release();
                    object->Release();
                }
            });
    for (auto& thread : releasers)
        thread.join();
    EXPECT_EQ(deletions.load(), 1);
}

} // namespace
