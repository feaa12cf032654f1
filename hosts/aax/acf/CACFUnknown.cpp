/*
 * Keeps two counts with atomics: each object's references and the module's live objects. The last
 * release runs FinalRelease and then Delete, whose default deletes the object; derived classes may
 * override either.
 */
#include "hosts/aax/acf/CACFUnknown.h"

namespace
{
std::atomic<std::int32_t> liveObjects{0};
} // namespace

// mOuter starts at the object's own private unknown, so GetOuter's calls reach the NonDelegating
// methods.
CACFUnknown::CACFUnknown() noexcept : mOuter(&mPrivate), mPrivate(*this)
{
    liveObjects.fetch_add(1, std::memory_order_relaxed);
}

CACFUnknown::~CACFUnknown()
{
    // The release store pairs with the acquire load in LiveObjectCount, so a reader that sees the
    // lower count also sees the destructor's earlier writes.
    liveObjects.fetch_sub(1, std::memory_order_release);
}

std::int32_t CACFUnknown::LiveObjectCount() noexcept
{
    return liveObjects.load(std::memory_order_acquire);
}

AcfResult CACFUnknown::InternalInitialize(AcfWord)
{
    return 0;
}

void CACFUnknown::FinalRelease()
{
}

void CACFUnknown::Delete()
{
    delete this;
}

AcfResult CACFUnknown::NonDelegatingQueryInterface(const AcfUid& iid, void** out)
{
    // A null out pointer is refused without writing anything.
    if (out == nullptr)
        return acfNoInterface;
    *out = nullptr;
    if (iid == iidUnknown)
        return AnswerInterface(&mPrivate, out);
    return acfNoInterface;
}

std::uint32_t CACFUnknown::NonDelegatingAddRef()
{
    // The count starts at 0, so the first AddRef answers 1.
    return static_cast<std::uint32_t>(mReferenceCount.fetch_add(1, std::memory_order_relaxed) + 1);
}

std::uint32_t CACFUnknown::NonDelegatingRelease()
{
    // acq_rel makes the deleting thread see every write other threads made before their release.
    // Only the release that takes the count from 1 to 0 deletes.
    const std::int32_t count = mReferenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
    {
        FinalRelease();
        Delete();
    }
    // Only the local copy is read after deletion.
    return static_cast<std::uint32_t>(count);
}
