#pragma once

// The module's exports, as plain C names. Every entry point answers a signed 32-bit result and
// never lets an exception out: one that reaches it is answered with acfUnexpected (0x8000FFFF).
// The host calls them one at a time on one of its threads.

#include "hosts/aax/acf/IACFUnknown.h"

#include <cstdint>

// The interface version the module was built against.
inline constexpr std::uint64_t aaxInterfaceVersion = 0x0000020300D5E5B4ull;

extern "C"
{
    // Registers the effect's description; on success writes the host's plug-in definition to *outDefinition.
    AcfResult ACFRegisterPlugin(IACFUnknown* hostUnknown, IACFUnknown** outDefinition);
    // Writes 0 through the third argument.
    AcfResult ACFRegisterComponent(IACFUnknown* hostUnknown, const AcfUid* componentId, std::int32_t* outResult);
    // The module has no class factory: writes null and answers AAX_ERROR_UNIMPLEMENTED.
    AcfResult ACFGetClassFactory(IACFUnknown* hostUnknown, const AcfUid* classId, const AcfUid* iid, void** outFactory);
    // The number of the module's live component objects; 0 means it may be unloaded.
    AcfResult ACFCanUnloadNow(IACFUnknown* hostUnknown);
    // Links the module to the host's services (trace, assertions); a second start-up keeps the first link.
    AcfResult ACFStartup(IACFUnknown* hostUnknown);
    AcfResult ACFShutdown(IACFUnknown* hostUnknown);
    AcfResult ACFGetSDKVersion(std::uint64_t* outVersion);
}

// The entry points' types, for a host that finds them by name.
using ACFRegisterPluginFunction = decltype(&ACFRegisterPlugin);
using ACFRegisterComponentFunction = decltype(&ACFRegisterComponent);
using ACFGetClassFactoryFunction = decltype(&ACFGetClassFactory);
using ACFCanUnloadNowFunction = decltype(&ACFCanUnloadNow);
using ACFStartupFunction = decltype(&ACFStartup);
using ACFShutdownFunction = decltype(&ACFShutdown);
using ACFGetSDKVersionFunction = decltype(&ACFGetSDKVersion);
