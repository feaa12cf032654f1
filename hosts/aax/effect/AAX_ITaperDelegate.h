#pragma once

// How a parameter maps its real values to the host's normalised range [0, 1] and back.

template <typename T>
class AAX_ITaperDelegate;

class AAX_ITaperDelegateBase
{
public:
    virtual ~AAX_ITaperDelegateBase() = default;
};

template <typename T>
class AAX_ITaperDelegate : public AAX_ITaperDelegateBase
{
public:
    virtual AAX_ITaperDelegate* Duplicate() const = 0;
    virtual T RangeMaximum() const = 0;
    virtual T RangeMinimum() const = 0;
    virtual T Constrain(T value) const = 0;
    virtual T RealFromNormalized(double normalized) const = 0;
    virtual double NormalizedFromReal(T real) const = 0;
};
