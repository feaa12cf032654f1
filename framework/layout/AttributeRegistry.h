#pragma once

// The process-wide map from markup attribute name to the attribute object behind it. It is filled on
// first use (thread-safely) with one new object per name, in the order of attributeNames, and owns
// its objects until the module is unloaded.

#include "framework/layout/Attribute.h"

#include <array>
#include <map>
#include <memory>
#include <string>

namespace tavrin::Layout
{

extern const std::array<std::string, 25> attributeNames;

using AttributeRegistry = std::map<std::string, std::unique_ptr<Attribute>>;

AttributeRegistry& attributeRegistry();

// Stores attribute under name, taking ownership; an attribute stored there before is deleted.
Attribute* registerAttribute(const std::string& name, Attribute* attribute);

} // namespace tavrin::Layout
