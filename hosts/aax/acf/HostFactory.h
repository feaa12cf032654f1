#pragma once

// The host's component factory, held for the length of one construction. A host unknown that is
// null, or refuses the factory query, gives a factory that creates nothing; one that answers the
// query with success and a null factory makes construction throw acfNullFactory (a plain 32-bit
// value, which the module's exports turn into a result code).

#include "hosts/aax/acf/HostIdentifiers.h"
#include "hosts/aax/acf/HostInterfaces.h"

class HostFactory
{
public:
    explicit HostFactory(IACFUnknown* hostUnknown)
    {
        if (hostUnknown == nullptr)
            return;
        void* answer = nullptr;
        if (hostUnknown->QueryInterface(aax_host_id::componentFactory, &answer) != 0)
            return;
        if (answer == nullptr)
            throw acfNullFactory;
        mFactory = static_cast<IHostComponentFactory*>(answer);
    }

    ~HostFactory() { acfRelease(mFactory); }

    HostFactory(const HostFactory&) = delete;
    HostFactory& operator=(const HostFactory&) = delete;

    bool Present() const noexcept { return mFactory != nullptr; }
    IHostComponentFactory* Get() const noexcept { return mFactory; }

    // A new host object of the class, as the interface (one reference for the caller), or null. An
    // object that comes with a failure code is released.
    template <typename Interface>
    Interface* Create(const AcfUid& classId, const AcfUid& iid) const
    {
        if (mFactory == nullptr)
            return nullptr;
        void* answer = nullptr;
        if (mFactory->CreateInstance(classId, nullptr, iid, &answer) != 0)
        {
            if (answer != nullptr)
                static_cast<IACFUnknown*>(answer)->Release();
            return nullptr;
        }
        return static_cast<Interface*>(answer);
    }

private:
    IHostComponentFactory* mFactory = nullptr;
};
