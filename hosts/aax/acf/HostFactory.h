#pragma once

// The host's component factory, held for the length of one construction. A host unknown that is
// null, or refuses the factory query, gives a factory that creates nothing; one that answers the
// query with success and a null factory makes construction throw acfNullFactory (a plain 32-bit
// value, which the module's exports turn into a result code).

#include "hosts/aax/acf/AcfRef.h"
#include "hosts/aax/acf/HostIdentifiers.h"
#include "hosts/aax/acf/HostInterfaces.h"

class HostFactory
{
public:
    enum class OnNullFactory
    {
        Throw,
        Tolerate
    };

    explicit HostFactory(IACFUnknown* hostUnknown, OnNullFactory onNull = OnNullFactory::Throw)
    {
        if (hostUnknown == nullptr)
            return;
        void* answer = nullptr;
        if (hostUnknown->QueryInterface(aax_host_id::componentFactory, &answer) != 0)
            return;
        mAnswered = true;
        if (answer == nullptr && onNull == OnNullFactory::Throw)
            throw acfNullFactory;
        mFactory = AcfRef<IHostComponentFactory>(static_cast<IHostComponentFactory*>(answer));
    }

    HostFactory(const HostFactory&) = delete;
    HostFactory& operator=(const HostFactory&) = delete;

    // The host answered the factory query with success (the factory may still be null, if tolerated).
    bool Answered() const noexcept { return mAnswered; }
    IHostComponentFactory* Get() const noexcept { return mFactory.Get(); }

    // A new host object of the class, as the interface, or null. An object that comes with a
    // failure code is released.
    template <typename Interface>
    AcfRef<Interface> Create(const AcfUid& classId, const AcfUid& iid) const
    {
        if (!mFactory)
            return {};
        void* answer = nullptr;
        if (mFactory->CreateInstance(classId, nullptr, iid, &answer) != 0)
        {
            if (answer != nullptr)
                static_cast<IACFUnknown*>(answer)->Release();
            return {};
        }
        return AcfRef<Interface>(static_cast<Interface*>(answer));
    }

private:
    AcfRef<IHostComponentFactory> mFactory;
    bool mAnswered = false;
};
