#pragma once

// The plug-in's box appearance: the widget library's default with a grey fill, softer shadows and a
// wider shadow band. Every look-and-feel and factory component gets a stack of its own holding one
// copy, so that nothing a painter pushes or changes reaches another control. Any thread.

#include "framework/ui/DrawHelpers.h"

namespace tavrin::melvora
{

const DrawHelpers::Configuration& defaultConfiguration();

DrawHelpers::ConfigurationStack defaultDrawConfiguration();

} // namespace tavrin::melvora
