/*
 * Typed tests run Vector over float, int and bool. They check that allocate zeroes its block and
 * releases any earlier one, that copyFrom copies only as many elements as the shorter of the two
 * holds, and that section gives a view into its parent that owns nothing. They also check that an
 * oversized count throws and leaves the vector empty, and that array new and delete go through the
 * hooks. The ledger's outstanding count tracks the blocks still alive.
 */
#include "dsp/engine/containers/Vector.h"

#include "tests/dsp/engine/HookLedger.h"

#include <gtest/gtest.h>

#include <climits>
#include <new>

namespace
{
template <typename T>
class VectorOf : public ::testing::Test
{
};
using ElementTypes = ::testing::Types<float, int, bool>;
// Each TYPED_TEST below runs once for every type in ElementTypes.
TYPED_TEST_SUITE(VectorOf, ElementTypes);

TYPED_TEST(VectorOf, AllocateZeroesAndReleasesWhatItOwns)
{
    using T = TypeParam;
    ScopedHookLedger ledger;
    {
        Vector<T> v;
        EXPECT_EQ(v.getSize(), 0);
        EXPECT_EQ(v.getData(), nullptr);

        v.allocate(5);
        ASSERT_EQ(v.getSize(), 5);
        EXPECT_TRUE(v.isOwner());
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(v[i], T(0));
        v.fill(T(1));
        v.allocate(7); // the old block goes back, the new one is zeroed
        ASSERT_EQ(v.getSize(), 7);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(v[i], T(0));
        EXPECT_EQ(ledger.outstanding(), 1);

        // A count of zero frees the block and leaves no data and no ownership.
        v.allocate(0);
        EXPECT_EQ(v.getSize(), 0);
        EXPECT_EQ(v.getData(), nullptr);
        EXPECT_FALSE(v.isOwner());
        EXPECT_EQ(ledger.outstanding(), 0);
        // This block of three is left for the destructor, and the count of zero after the scope
        // shows that it was released.
        v.allocate(3);
    }
    EXPECT_EQ(ledger.outstanding(), 0);
}

TYPED_TEST(VectorOf, CopyFromTakesTheShorterLength)
{
    using T = TypeParam;
    Vector<T> longer;
    longer.allocate(5);
    longer.fill(T(1));
    Vector<T> shorter;
    shorter.allocate(3);

    // longer receives the three zeros from shorter and keeps its last two ones.
    longer.copyFrom(shorter);
    const T expected[] = {T(0), T(0), T(0), T(1), T(1)};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(longer[i], expected[i]) << i;

    shorter.copyFrom(longer); // reads only three
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shorter[i], T(0));
}

TYPED_TEST(VectorOf, SectionIsAViewThatOwnsNothing)
{
    using T = TypeParam;
    ScopedHookLedger ledger;
    Vector<T> parent;
    parent.allocate(10);
    {
        auto section = parent.section(2, 5);
        EXPECT_EQ(section.getSize(), 5);
        EXPECT_FALSE(section.isOwner());
        EXPECT_EQ(section.getData(), parent.getData() + 2);
        section.fill(T(1));
    }
    EXPECT_TRUE(parent.isOwner());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(parent[i], T(i >= 2 && i < 7 ? 1 : 0)) << i;
    // allocations counts every block ever made, so a section adds none.
    EXPECT_EQ(ledger.allocations(), 1); // the parent's block only
}

TEST(Vector, ACountWhoseBytesDoNotFitAnIntThrowsAndLeavesItEmpty)
{
    Vector<float> v;
    v.allocate(4);
    // INT_MAX floats need about four times INT_MAX bytes, and the throw also leaves the earlier
    // block of four gone.
    EXPECT_THROW(v.allocate(INT_MAX), std::bad_alloc);
    EXPECT_EQ(v.getSize(), 0);
    EXPECT_EQ(v.getData(), nullptr);
}

TEST(Vector, ArraysComeFromTheHooksAndDeleteDestroysEveryElement)
{
    ScopedHookLedger ledger;
    // The array itself counts as one hook allocation, and delete[] frees it together with each
    // element's own block.
    auto* vectors = new Vector<float>[3];
    EXPECT_EQ(ledger.outstanding(), 1);
    vectors[0].allocate(16);
    vectors[2].allocate(8);
    EXPECT_EQ(ledger.outstanding(), 3);
    delete[] vectors;
    EXPECT_EQ(ledger.outstanding(), 0);
}
} // namespace
