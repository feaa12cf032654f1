#pragma once

// Registration: builds the collection over the host, lets the effect's description fill it and
// hands the host its plug-in definition. Answers the description's failure code, -20004 when the
// host gives no plug-in definition, -20042 for any other exception; every failure is traced.
// *outDefinition is written (null first) only once the description has succeeded.

#include "hosts/aax/acf/IACFUnknown.h"
#include "hosts/aax/results/AAX_Results.h"

AAX_Result AAXRegisterPlugin(IACFUnknown* hostUnknown, IACFUnknown** outDefinition) noexcept;

// Installs host services over the unknown while none are installed; null removes them.
void AAX_SetHostServices(IACFUnknown* hostUnknown);
