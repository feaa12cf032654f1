#pragma once

// The rule a binding applies to every new value, and the rule that accepts everything.
// Validations are immutable after construction and keep no state, so they are safe on any thread;
// a binding calls them under its lock. A binding owns its validation (Binding::setValidation).

#include "framework/binding/ValidationResult.h"

#include <string>

namespace tavrin
{

template <typename T>
struct Validation
{
    virtual ~Validation() = default;
    virtual ValidationResult<T> validate(const T& value) const = 0;
    virtual std::string description() const = 0;
};

template <typename T>
struct DefaultValidation final : Validation<T>
{
    ValidationResult<T> validate(const T&) const override { return ValidationResult<T>::accepting(); }
    std::string description() const override { return {}; }
};

} // namespace tavrin
