#pragma once

// What every validation and every setter of a binding returns: whether the value was accepted and,
// when it was not, an optional replacement. A plain value; any thread.

namespace tavrin
{

template <typename T>
struct ValidationResult
{
    bool valid = true;
    bool hasCorrection = false;
    T corrected{};

    static ValidationResult accepting() noexcept { return {}; }
    static ValidationResult rejected() noexcept { return {false, false, T{}}; }
    static ValidationResult rejectedWithCorrection(const T& correction) noexcept { return {false, true, correction}; }
};

} // namespace tavrin
