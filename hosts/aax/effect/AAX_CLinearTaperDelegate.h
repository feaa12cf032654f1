#pragma once

// A straight line from the minimum (normalised 0) to the maximum (normalised 1). The bounds may be
// given in either order; values are held between them. Equal bounds map every real value to 0.5.
// The second template argument is carried for the type's name only.

#include "hosts/aax/effect/AAX_ITaperDelegate.h"

template <typename T, int RealPrecision = 0>
class AAX_CLinearTaperDelegate final : public AAX_ITaperDelegate<T>
{
public:
    AAX_CLinearTaperDelegate(T minimum, T maximum) noexcept : minimum(minimum), maximum(maximum) {}

    AAX_CLinearTaperDelegate* Duplicate() const override { return new AAX_CLinearTaperDelegate(*this); }
    T RangeMaximum() const override { return maximum; }
    T RangeMinimum() const override { return minimum; }

    T Constrain(T value) const override
    {
        if (minimum == maximum)
            return minimum;
        const T hi = maximum > minimum ? maximum : minimum;
        const T lo = maximum > minimum ? minimum : maximum;
        if (value > hi)
            return hi;
        if (value < lo)
            return lo;
        return value; // a NaN passes: no comparison holds for it
    }

    T RealFromNormalized(double normalized) const override
    {
        const double real = (double(maximum) - double(minimum)) * normalized + double(minimum);
        return Constrain(static_cast<T>(real));
    }

    double NormalizedFromReal(T real) const override
    {
        const T constrained = Constrain(real);
        if (minimum == maximum)
            return 0.5;
        return (double(constrained) - double(minimum)) / (double(maximum) - double(minimum));
    }

private:
    T minimum;
    T maximum;
};
