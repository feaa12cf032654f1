#pragma once

// The effect's description, supplied by the module's effect side and called by registration: it
// fills the collection (effects, components, creators) and keeps no pointer to it.

#include "hosts/aax/description/AAX_DescriptionInterfaces.h"

AAX_Result DescribeEffects(AAX_ICollection* collection);
