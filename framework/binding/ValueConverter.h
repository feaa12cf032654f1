#pragma once

// Two-way conversions between two value types: a component's type and a binding's type (A and B in
// a provider), or a host parameter's normalised and plain value. Each direction reports failure by
// returning false; the output may then hold a partial result that callers do not use.
// Converters keep no changing state, so one converter may be used from several threads at once.
// Whoever a converter is handed to owns it and deletes it through the virtual destructor.

#include <cmath>
#include <limits>
#include <type_traits>

namespace tavrin
{

template <typename A, typename B>
struct ValueConverter
{
    virtual ~ValueConverter() = default;
    virtual bool convert(const A& a, B& b) const = 0;
    virtual bool convertBack(const B& b, A& a) const = 0;
};

// A static_cast that refuses what the cast cannot represent (NaN, infinities or values beyond the
// target's range), where the cast itself would be undefined behaviour.
template <typename A, typename B>
struct StaticCastConverter final : ValueConverter<A, B>
{
    bool convert(const A& a, B& b) const override { return castChecked(a, b); }
    bool convertBack(const B& b, A& a) const override { return castChecked(b, a); }

private:
    template <typename From, typename To>
    static bool castChecked(const From& from, To& to)
    {
        if constexpr (std::is_floating_point_v<From> && std::is_integral_v<To>)
        {
            // Truncation towards zero keeps anything strictly inside (min - 1, max + 1).
            const auto wide = static_cast<long double>(from);

            if (!(wide > static_cast<long double>(std::numeric_limits<To>::min()) - 1 &&
                  wide < static_cast<long double>(std::numeric_limits<To>::max()) + 1))
                return false;
        }
        else if constexpr (std::is_floating_point_v<From> && std::is_floating_point_v<To> && sizeof(To) < sizeof(From))
        {
            if (std::isfinite(from) && std::abs(from) > static_cast<From>(std::numeric_limits<To>::max()))
                return false;
        }

        to = static_cast<To>(from);
        return true;
    }
};

template <typename T>
struct NullValueConverter final : ValueConverter<T, T>
{
    bool convert(const T& a, T& b) const override
    {
        b = a;
        return true;
    }
    bool convertBack(const T& b, T& a) const override
    {
        a = b;
        return true;
    }
};

} // namespace tavrin
