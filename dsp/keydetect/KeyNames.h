#pragma once

// Names of the key indexes: "A:maj" .. "G#:maj", "A:min" .. "G#:min", and "-" for none (-1 or any
// other negative index). Indexes above 23 name the minor key of index mod 12.

namespace tvrtKeRoN
{
const char* keyName(int index) noexcept;
} // namespace tvrtKeRoN
