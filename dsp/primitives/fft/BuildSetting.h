#pragma once

// For the concepts that state what one build of a kernel family must define: a setting read as
// Type, whatever its const and reference qualifiers.

#include <concepts>
#include <type_traits>

template <class Value, class Type>
concept BuildSetting = std::same_as<std::remove_cvref_t<Value>, Type>;
