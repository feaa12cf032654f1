#pragma once

// The effect of the test module: one gain algorithm whose gain arrives as a packet posted through
// the instance's controller, and an effect object (a component object of the module) that posts
// it. What the host and the module share of it: the identifiers, the field numbers, the interface.

#include "hosts/aax/acf/IACFUnknown.h"

#include <cstdint>

namespace test_gain
{
inline constexpr const char* effectId = "org.melvora.test.gain";
inline constexpr const char* name = "Test Gain";
inline constexpr std::uint32_t category = 0x20;
inline constexpr const char* manufacturer = "Tavrin";
inline constexpr const char* package = "Melvora test module";
inline constexpr std::uint32_t version = 0x00010300;

inline constexpr std::uint32_t audioInField = 0, audioOutField = 1, lengthField = 2, gainPortField = 3,
                               privateField = 4;
inline constexpr std::uint32_t privateSize = 16;
// Written into the private data by the initialisation procedure.
inline constexpr std::uint32_t instanceMark = 0x6D6C564C;

inline constexpr AcfUid iidEffect = acfUid("6A1F0C52-3B7D-4E2A-9C11-5D0E8F4B7A21");

// How the test description behaves; read from the environment variable
// MELVORA_AAX_TEST_DESCRIPTION on every registration.
inline constexpr const char* modeVariable = "MELVORA_AAX_TEST_DESCRIPTION";
} // namespace test_gain

struct ITestGainEffect : IACFUnknown
{
    virtual AcfResult AttachHost(IACFUnknown* hostUnknown) = 0;
    virtual AcfResult DetachHost() = 0;
    // Posts the gain for the algorithm's next block.
    virtual AcfResult SetGain(float gain) = 0;
};
