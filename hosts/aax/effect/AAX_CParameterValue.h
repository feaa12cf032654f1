#pragma once

// A float parameter's identifier (at most 31 bytes, longer ones are cut and reported) and value.
// The value is atomic: the host commits values on one thread while it saves chunks on another.

#include "hosts/aax/effect/AAX_IParameterValue.h"

#include <atomic>

template <typename T>
class AAX_CParameterValue;

template <>
class AAX_CParameterValue<float> final : public AAX_IParameterValue
{
public:
    static constexpr int maxIdentifierSize = 32; // bytes, the NUL included

    AAX_CParameterValue(const char* identifier, float value);
    AAX_CParameterValue(const AAX_CParameterValue& other);
    AAX_CParameterValue& operator=(const AAX_CParameterValue&) = delete;

    AAX_CParameterValue* Duplicate() const override { return new AAX_CParameterValue(*this); }
    const char* Identifier() const override { return identifier; }
    bool GetValueAsBool(bool*) const override { return false; }
    bool GetValueAsInt32(std::int32_t*) const override { return false; }
    bool GetValueAsFloat(float* out) const override;
    bool GetValueAsDouble(double*) const override { return false; }
    bool GetValueAsString(AAX_IString*) const override { return false; }

    void SetIdentifier(const char* text);
    float Get() const noexcept { return value.load(std::memory_order_relaxed); }
    void Set(float newValue) noexcept { value.store(newValue, std::memory_order_relaxed); }

private:
    char identifier[maxIdentifierSize] = {};
    std::atomic<float> value{0.0f};
};
