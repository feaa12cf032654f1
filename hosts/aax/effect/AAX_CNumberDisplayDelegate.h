#pragma once

// Values as fixed-point numbers with `Precision` decimals (0.5 shows as 0.500 with 3). A text cut to
// a length limit loses a point left dangling at its end ("12." becomes "12"). The third template
// argument is carried for the type's name only.

#include "hosts/aax/text/AAX_CString.h"
#include "hosts/aax/effect/AAX_IDisplayDelegate.h"

template <typename T, int Precision = 2, int Spacing = 0>
class AAX_CNumberDisplayDelegate final : public AAX_IDisplayDelegate<T>
{
public:
    AAX_CNumberDisplayDelegate* Duplicate() const override { return new AAX_CNumberDisplayDelegate(*this); }

    bool Format(T value, AAX_CString& text) const override
    {
        text.Clear();
        text.AppendNumber(double(value), Precision);
        return true;
    }

    bool FormatLimited(T value, int maxLength, AAX_CString& text) const override
    {
        Format(value, text);
        const auto limit = static_cast<unsigned>(maxLength < 0 ? 0 : maxLength);
        if (text.Length() > limit)
            text.Erase(limit, text.Length() - limit);
        if (limit > 0 && text.Length() == limit && text[limit - 1] == '.')
            text.Erase(limit - 1, 1);
        return true;
    }

    bool Parse(const AAX_CString& text, T* value) const override
    {
        double parsed = 0.0;
        if (!text.ToDouble(&parsed))
        {
            *value = T(0);
            return false;
        }
        *value = static_cast<T>(parsed);
        return true;
    }
};
