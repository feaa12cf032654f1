// Parameter packets: which slots a change marks, what one post carries, and the owner mutex.

#include "hosts/aax/effect/AAX_COwnerMutex.h"
#include "hosts/aax/runtime/AAX_VController.h"
#include "tests/hosts/aax/effect/FakeEffectHost.h"
#include "tests/hosts/aax/effect/TestEffect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace melvora::test
{
namespace
{
// Expects exactly four bytes. memcpy reads them whatever the vector's alignment.
float packedFloat(const PostedPacket& packet)
{
    float value = 0.0f;
    EXPECT_EQ(packet.data.size(), sizeof value);
    std::memcpy(&value, packet.data.data(), sizeof value);
    return value;
}

class PacketDispatch : public testing::Test
{
protected:
    void SetUp() override
    {
        host.committer = effect.host();
        ASSERT_EQ(effect.host()->AttachHost(host.unknown()), 0);
    }
    void TearDown() override { effect.host()->DetachHost(); }

    // Packs through the dispatcher's own PackParameterValue for each slot added with it.
    AAX_CPacketHandler<AAX_CPacketDispatcher> packing()
    {
        return {&effect->dispatcher(), &AAX_CPacketDispatcher::PackParameterValue};
    }

    FakeEffectHost host;
    HeldEffect effect;
};

TEST_F(PacketDispatch, AHostChangeMarksItsPacketAndOnePostCarriesTheValue)
{
    EXPECT_EQ(effect.host()->PostParameterPackets(), 0); // the new slot is dirty: posted once
    host.clear();
    // Nothing has changed since the last post, so nothing is sent.
    EXPECT_EQ(effect.host()->PostParameterPackets(), 0);
    EXPECT_TRUE(host.packets().empty());

    // The bypass owns the packet at field 3. A change to Gain, which has no packet, adds nothing
    // to the post.
    effect.host()->ApplyNormalizedValue(AAX_CEffectParameters::masterBypassIdentifier, 1.0, 0);
    effect.host()->ApplyNormalizedValue("Gain", 0.3, 0); // has no packet
    EXPECT_EQ(effect.host()->PostParameterPackets(), 0);
    const auto packets = host.packets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].field, 3u);
    EXPECT_EQ(packedFloat(packets[0]), 1.0f);
}

TEST_F(PacketDispatch, IdentifiersSharingAFieldPostItOnceFromTheFirstInByteOrder)
{
    // Two identifiers can take the same field; both adds answer 0.
    EXPECT_EQ(effect->dispatcher().AddParameterPacket("Tone", 7, packing()), 0);
    EXPECT_EQ(effect->dispatcher().AddParameterPacket("Mix", 7, packing()), 0);
    // Drains the slots the adds left dirty, so the next post shows only the two changes below.
    effect.host()->PostParameterPackets();
    host.clear();

    effect.host()->ApplyNormalizedValue("Mix", 0.25, 0);
    effect.host()->ApplyNormalizedValue("Tone", 0.75, 0);
    effect.host()->PostParameterPackets();
    const auto packets = host.packets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].field, 7u);
    EXPECT_EQ(packedFloat(packets[0]), 0.25f); // "Mix" sorts before "Tone"
}

TEST_F(PacketDispatch, ANegativeFieldIndexAddsNothing)
{
    // Refused with a nonzero result, and the later Gain change posts nothing.
    EXPECT_NE(effect->dispatcher().AddParameterPacket("Gain", -1, packing()), 0);
    effect.host()->PostParameterPackets();
    host.clear();
    effect.host()->ApplyNormalizedValue("Gain", 0.9, 0);
    effect.host()->PostParameterPackets();
    EXPECT_TRUE(host.packets().empty());
}

// A handler that leaves no data (or fewer bytes than it claims) must not get its slot posted.
class EmptyingHandler final : public AAX_IPacketHandler
{
public:
    explicit EmptyingHandler(std::uint32_t claimedSize) : claimedSize(claimedSize) {}
    EmptyingHandler* Duplicate() const override { return new EmptyingHandler(*this); }
    // Empties the slot and claims a size. The loop tries a claim of 0 and a claim of 4 over no
    // data.
    std::int32_t Invoke(const char*, AAX_CPacketSlot& slot) const override
    {
        slot.data.clear();
        slot.dataSize = claimedSize;
        return 0;
    }

private:
    std::uint32_t claimedSize;
};

TEST_F(PacketDispatch, AHandlerThatEmptiesItsSlotPostsNothing)
{
    effect.host()->PostParameterPackets();
    host.clear();
    for (std::uint32_t claimed : {0u, 4u})
    {
        // A controller and dispatcher of its own each iteration, on the same fake host. The
        // fixture's dispatcher was drained above so it cannot add packets.
        AAX_VController controller(host.unknown());
        AAX_CPacketDispatcher dispatcher;
        dispatcher.BindHost(&controller, &*effect);
        dispatcher.AddParameterPacket("Gain", 1, EmptyingHandler(claimed));
        // Both claims fail the post with a nonzero result. The host receives no packet from
        // either.
        EXPECT_NE(dispatcher.PostDirtyPackets(), 0) << claimed;
    }
    EXPECT_TRUE(host.packets().empty());
}

TEST(AaxOwnerMutex, TheOwnerNestsAndOnlyItUnlocks)
{
    AAX_COwnerMutex mutex;
    // The first Lock answers true. A second Lock by the owner answers false and is not counted, so
    // one Unlock releases the mutex.
    ASSERT_TRUE(mutex.Lock());
    EXPECT_FALSE(mutex.Lock()); // nested: takes nothing

    bool otherTook = false;
    std::thread other(
        [&]
        {
            // Called before the owner's unlock, this is ignored. The other thread's Lock then
            // waits until the owner's Unlock below.
            mutex.Unlock(); // not the owner: nothing happens
            otherTook = mutex.Lock();
            mutex.Unlock();
        });
    // The other thread can take the mutex only after the owner's one real unlock.
    mutex.Unlock();
    other.join();
    EXPECT_TRUE(otherTook);
    // The other thread has unlocked by now, so the owner takes the mutex again.
    EXPECT_TRUE(mutex.Lock());
    mutex.Unlock();
}
} // namespace
} // namespace melvora::test
