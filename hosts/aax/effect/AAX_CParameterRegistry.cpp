/*
 * Owns the effect's parameters through a vector in registration order and indexes the same
 * pointers by identifier in a map. Registering fills both and links the automation delegate;
 * deleting empties both.
 */
#include "hosts/aax/effect/AAX_CParameterRegistry.h"

#include <cstring>

AAX_CParameterRegistry::~AAX_CParameterRegistry()
{
    DeleteAllParameters();
}

bool AAX_CParameterRegistry::RegisterParameter(AAX_IParameter* parameter)
{
    if (parameter == nullptr)
        return false;
    // Room is made before the host hears of the parameter, so that a failed allocation leaves the
    // registry, the host and the caller's ownership as they were.
    parameters.reserve(parameters.size() + 1);
    // try_emplace both tests and claims the identifier, leaving a duplicate with its caller; after
    // the reserve, emplace_back cannot allocate.
    const auto [slot, inserted] = index.try_emplace(parameter->Identifier(), parameter);
    if (!inserted)
        return false;
    parameter->AttachAutomation(automation);
    parameters.emplace_back(parameter);
    return true;
}

AAX_IParameter* AAX_CParameterRegistry::ParameterAtIndex(std::int32_t position) const
{
    if (position < 0 || position >= ParameterCount())
        return nullptr;
    return parameters[static_cast<std::size_t>(position)].get();
}

AAX_IParameter* AAX_CParameterRegistry::FindParameter(const char* identifier) const
{
    if (identifier == nullptr)
        return nullptr;
    const auto found = index.find(identifier);
    return found == index.end() ? nullptr : found->second;
}

std::int32_t AAX_CParameterRegistry::IndexOfParameter(const char* identifier) const
{
    if (identifier == nullptr)
        return -1;
    // Linear scan: the map keeps no positions.
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (std::strcmp(parameters[i]->Identifier(), identifier) == 0)
            return static_cast<std::int32_t>(i);
    return -1;
}

void AAX_CParameterRegistry::DeleteAllParameters()
{
    // The map goes first, so it never points at a parameter that the vector's clear has destroyed.
    index.clear();
    parameters.clear();
}
