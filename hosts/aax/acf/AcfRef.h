#pragma once

// One counted reference to a host interface, released when the holder goes (also when a
// constructor throws half-way) or is reset.

#include "hosts/aax/acf/IACFUnknown.h"

#include <utility>

template <typename Interface>
class AcfRef
{
public:
    AcfRef() = default;
    explicit AcfRef(Interface* adopted) noexcept : mInterface(adopted) {}
    ~AcfRef() { Reset(); }

    AcfRef(const AcfRef&) = delete;
    AcfRef& operator=(const AcfRef&) = delete;
    AcfRef(AcfRef&& other) noexcept : mInterface(std::exchange(other.mInterface, nullptr)) {}
    AcfRef& operator=(AcfRef&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            mInterface = std::exchange(other.mInterface, nullptr);
        }
        return *this;
    }

    // Asks the object for the interface; holds null when the object is null or refuses.
    static AcfRef Query(IACFUnknown* object, const AcfUid& iid) { return AcfRef(acfQuery<Interface>(object, iid)); }

    // Adds a reference of its own to an object that the caller keeps.
    static AcfRef Share(Interface* object)
    {
        if (object != nullptr)
            object->AddRef();
        return AcfRef(object);
    }

    void Reset() noexcept { acfRelease(mInterface); }

    Interface* Get() const noexcept { return mInterface; }
    Interface* operator->() const noexcept { return mInterface; }
    explicit operator bool() const noexcept { return mInterface != nullptr; }

private:
    Interface* mInterface = nullptr;
};
