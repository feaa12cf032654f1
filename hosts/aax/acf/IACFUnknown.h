#pragma once

// The component-object unknown: every object that crosses the module boundary, in either
// direction, starts its table with these three slots. Results are 32-bit codes, 0 success; a query
// that succeeds writes a pointer that carries one reference for the caller.
//
// The table has no destructor slot: an object goes away on its last Release, never by delete
// through this type.

#include "hosts/aax/acf/AcfUid.h"

#include <cstdint>

using AcfResult = std::int32_t;
// A value passed through without being read; wide enough for an address.
using AcfWord = std::uintptr_t;

// Codes of the component-object layer (outside the binding's own result codes).
inline constexpr AcfResult acfUnexpected = static_cast<AcfResult>(0x8000FFFFu);  // an exception reached an export
inline constexpr AcfResult acfNoInterface = static_cast<AcfResult>(0x80000004u); // identifier not implemented
inline constexpr AcfResult acfNullFactory = static_cast<AcfResult>(0x80000005u); // host gave success and a null factory

inline constexpr AcfUid iidUnknown = acfUid("00000000-0000-0000-C000-000000000046");

struct IACFUnknown
{
    virtual AcfResult QueryInterface(const AcfUid& iid, void** out) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IACFUnknown() = default;
};

// Asks an object for an interface and answers it typed, or null when the object is null or refuses.
template <typename Interface>
Interface* acfQuery(IACFUnknown* object, const AcfUid& iid)
{
    void* answer = nullptr;
    if (object == nullptr || object->QueryInterface(iid, &answer) != 0)
        return nullptr;
    return static_cast<Interface*>(answer);
}

// Drops one reference and clears the pointer; nothing when it is already null.
template <typename Interface>
void acfRelease(Interface*& object) noexcept
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}
