#pragma once

// One reference to a component object made by `new`, taken through its interface and released at
// the end, as a host holds the objects it creates.

#include "hosts/aax/acf/IACFUnknown.h"

namespace melvora::test
{
template <typename Object, typename Interface, AcfUid interfaceId>
class HeldObject
{
public:
    HeldObject() : object(new Object)
    {
        void* answer = nullptr;
        object->QueryInterface(interfaceId, &answer);
        interface = static_cast<Interface*>(answer);
    }
    ~HeldObject() { interface->Release(); }
    HeldObject(const HeldObject&) = delete;
    HeldObject& operator=(const HeldObject&) = delete;

    Object& operator*() const noexcept { return *object; }
    Object* operator->() const noexcept { return object; }
    Interface* host() const noexcept { return interface; }

private:
    Object* object;
    Interface* interface = nullptr;
};
} // namespace melvora::test
