#pragma once

// The text type that crosses the host boundary: a NUL-terminated byte string in the host's
// encoding, never converted.

#include <cstdint>

class AAX_IString
{
public:
    virtual ~AAX_IString() = default;
    virtual std::uint32_t Length() const = 0;
    virtual std::uint32_t MaxLength() const = 0;
    virtual const char* Get() const = 0;
    virtual void Set(const char* text) = 0;
    virtual AAX_IString& operator=(const char* text) = 0;
    virtual AAX_IString& operator=(const AAX_IString& other) = 0;

protected:
    AAX_IString() = default;
    AAX_IString(const AAX_IString&) = default;
};
