#pragma once

// The effect's parameters in registration order and by identifier. It owns every parameter it
// took, links each to the host's automation delegate as it takes it, and deletes them all at
// detach or destruction. No lock: lookups must not overlap with registering or deleting.

#include "hosts/aax/effect/AAX_IParameter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AAX_IAutomationDelegate;

class AAX_CParameterRegistry
{
public:
    AAX_CParameterRegistry() = default;
    ~AAX_CParameterRegistry();

    AAX_CParameterRegistry(const AAX_CParameterRegistry&) = delete;
    AAX_CParameterRegistry& operator=(const AAX_CParameterRegistry&) = delete;

    void SetAutomationDelegate(AAX_IAutomationDelegate* delegate) noexcept { automation = delegate; }

    // Takes the parameter and answers true; answers false and leaves it with the caller when it is
    // null or its identifier is taken (the caller then still owns it and must delete it).
    bool RegisterParameter(AAX_IParameter* parameter);

    AAX_IParameter* ParameterAtIndex(std::int32_t index) const;
    AAX_IParameter* FindParameter(const char* identifier) const;
    std::int32_t IndexOfParameter(const char* identifier) const;
    std::int32_t ParameterCount() const noexcept { return static_cast<std::int32_t>(parameters.size()); }
    void DeleteAllParameters();

private:
    AAX_IAutomationDelegate* automation = nullptr;
    std::vector<std::unique_ptr<AAX_IParameter>> parameters;
    std::map<std::string, AAX_IParameter*> index;
};
