/*
 * Stores a float parameter's identifier in a fixed buffer and its value atomically; copies
 * duplicate both, and only the float reading succeeds.
 */
#include "hosts/aax/effect/AAX_CParameterValue.h"

#include "hosts/aax/results/AAX_HostReporting.h"

#include <cstring>

AAX_CParameterValue<float>::AAX_CParameterValue(const char* identifierText, float initialValue) : value(initialValue)
{
    SetIdentifier(identifierText);
}

AAX_CParameterValue<float>::AAX_CParameterValue(const AAX_CParameterValue& other) : value(other.Get())
{
    std::memcpy(identifier, other.identifier, sizeof identifier);
}

bool AAX_CParameterValue<float>::GetValueAsFloat(float* out) const
{
    *out = Get();
    return true;
}

void AAX_CParameterValue<float>::SetIdentifier(const char* text)
{
    const auto length = text == nullptr ? 0 : std::strlen(text);
    if (length >= maxIdentifierSize)
        AAX_ReportAssertToHost("Interfaces\\AAX_CParameter", 193, "len < eParemeterDefaultMaxIdentifierSize", 1);
    // Example: a 40-byte identifier is reported, then its first 31 bytes are kept with the NUL at
    // index 31; null counts as empty.
    const auto kept = length < maxIdentifierSize ? length : maxIdentifierSize - 1;
    std::memcpy(identifier, text == nullptr ? "" : text, kept);
    identifier[kept] = '\0';
}
