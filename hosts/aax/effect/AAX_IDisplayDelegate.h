#pragma once

// How a parameter shows its real values as text and reads them back.

class AAX_CString;

class AAX_IDisplayDelegateBase
{
public:
    virtual ~AAX_IDisplayDelegateBase() = default;
};

template <typename T>
class AAX_IDisplayDelegate : public AAX_IDisplayDelegateBase
{
public:
    virtual AAX_IDisplayDelegate* Duplicate() const = 0;
    virtual bool FormatLimited(T value, int maxLength, AAX_CString& text) const = 0;
    virtual bool Format(T value, AAX_CString& text) const = 0;
    virtual bool Parse(const AAX_CString& text, T* value) const = 0;
};
