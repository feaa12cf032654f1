#pragma once

// The component-object base of every module object that the host reaches (the effect-parameters
// and GUI objects). It keeps the object's reference count, answers queries for the plain unknown,
// deletes the object on its last release, and counts the module's live objects so that the host
// knows when the module may be unloaded.
//
// A derived object puts its host-facing interface first and this base second. Its interface's
// QueryInterface, AddRef and Release pass the call to GetOuter(); its NonDelegatingQueryInterface
// answers its own identifiers (AnswerInterface) and passes every other one to this base.
//
// Threads: counts change by atomic read-modify-write only, and each AddRef or Release answers the
// count its own change produced, so exactly one release deletes the object.

#include "hosts/aax/acf/IACFUnknown.h"

#include <atomic>
#include <cstdint>

class CACFUnknown
{
public:
    CACFUnknown() noexcept;
    virtual ~CACFUnknown();

    CACFUnknown(const CACFUnknown&) = delete;
    CACFUnknown& operator=(const CACFUnknown&) = delete;

    virtual AcfResult InternalInitialize(AcfWord value);
    virtual void FinalRelease();
    virtual void Delete();
    virtual AcfResult NonDelegatingQueryInterface(const AcfUid& iid, void** out);
    virtual std::uint32_t NonDelegatingAddRef();
    virtual std::uint32_t NonDelegatingRelease();

    IACFUnknown* GetOuter() const noexcept { return mOuter; }
    IACFUnknown* GetPrivateUnknown() noexcept { return &mPrivate; }

    // The module's live component objects: raised by each construction, lowered by each destruction.
    static std::int32_t LiveObjectCount() noexcept;

protected:
    // For a derived NonDelegatingQueryInterface: hands out its own interface with one reference.
    static AcfResult AnswerInterface(IACFUnknown* interface, void** out)
    {
        *out = interface;
        interface->AddRef();
        return 0;
    }

private:
    class PrivateUnknown final : public IACFUnknown
    {
    public:
        explicit PrivateUnknown(CACFUnknown& owner) noexcept : mOwner(&owner) {}
        AcfResult QueryInterface(const AcfUid& iid, void** out) override
        {
            return mOwner->NonDelegatingQueryInterface(iid, out);
        }
        std::uint32_t AddRef() override { return mOwner->NonDelegatingAddRef(); }
        std::uint32_t Release() override { return mOwner->NonDelegatingRelease(); }

    private:
        CACFUnknown* mOwner;
    };

    std::atomic<std::int32_t> mReferenceCount{0};
    IACFUnknown* mOuter;
    PrivateUnknown mPrivate;
};
