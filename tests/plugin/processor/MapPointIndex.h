#pragma once

// Where a host finds the map points: after the named host parameters, in pitch-class order.

#include "plugin/processor/HostParameters.h"

namespace tavrin::test
{
inline constexpr int firstMapPointIndex = static_cast<int>(melvora::hostParameterCount); // "MapPoint0"
} // namespace tavrin::test
