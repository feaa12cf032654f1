#pragma once

// The binding's own host string, with the few text operations that parameters and the controls
// chunk need. A null text is taken as the empty text everywhere. Not shared between threads.

#include "hosts/aax/text/AAX_IString.h"

#include <cstdint>
#include <string>

class AAX_CString : public AAX_IString
{
public:
    AAX_CString() = default;
    AAX_CString(const char* text); // NOLINT: texts convert as they do for std::string
    explicit AAX_CString(const AAX_IString& other);
    AAX_CString(const AAX_CString& other) = default;
    AAX_CString& operator=(const AAX_CString& other);

    std::uint32_t Length() const override;
    std::uint32_t MaxLength() const override;
    const char* Get() const override;
    void Set(const char* text) override;
    AAX_CString& operator=(const char* text) override;
    AAX_CString& operator=(const AAX_IString& other) override;

    void Clear();
    // Positions beyond Length() throw std::out_of_range; counts past the end stop at the end.
    AAX_CString& Erase(std::uint32_t position, std::uint32_t count);
    // Fixed notation, exactly `precision` digits after the point (none and no point for 0).
    AAX_CString& AppendNumber(double value, std::int32_t precision);
    void SubString(std::uint32_t position, std::uint32_t count, AAX_IString* destination) const;
    // A number read from the start of the text (leading blanks skipped, the rest ignored); 0.0 and
    // false when there is none.
    bool ToDouble(double* outValue) const;

    bool operator==(const AAX_CString& other) const;
    bool operator!=(const AAX_CString& other) const;
    bool operator!=(const char* text) const;
    char operator[](std::uint32_t index) const { return mText[index]; }

private:
    std::string mText;
};
