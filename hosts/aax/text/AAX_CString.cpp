/*
 * Keeps the text in a std::string and turns every incoming null pointer into the empty text
 * through orEmpty, so Get never returns null and the comparisons need no null checks. Assigning
 * from another AAX_IString copies its Get() text. Numbers go in and out through streams set to the
 * classic locale.
 */
#include "hosts/aax/text/AAX_CString.h"

#include <cstring>
#include <iomanip>
#include <locale>
#include <sstream>

namespace
{
const char* orEmpty(const char* text) noexcept
{
    return text == nullptr ? "" : text;
}
} // namespace

AAX_CString::AAX_CString(const char* text) : mText(orEmpty(text))
{
}

AAX_CString::AAX_CString(const AAX_IString& other) : mText(orEmpty(other.Get()))
{
}

AAX_CString& AAX_CString::operator=(const AAX_CString& other)
{
    if (this != &other)
        mText = other.mText;
    return *this;
}

std::uint32_t AAX_CString::Length() const
{
    return static_cast<std::uint32_t>(mText.size());
}

std::uint32_t AAX_CString::MaxLength() const
{
    return 0xFFFFFFFEu;
}

const char* AAX_CString::Get() const
{
    return mText.c_str();
}

void AAX_CString::Set(const char* text)
{
    mText = orEmpty(text);
}

AAX_CString& AAX_CString::operator=(const char* text)
{
    Set(text);
    return *this;
}

AAX_CString& AAX_CString::operator=(const AAX_IString& other)
{
    if (this != &other)
        Set(other.Get()); // up to its first NUL, as the interface hands it
    return *this;
}

void AAX_CString::Clear()
{
    mText.clear();
}

AAX_CString& AAX_CString::Erase(std::uint32_t position, std::uint32_t count)
{
    mText.erase(position, count);
    return *this;
}

AAX_CString& AAX_CString::AppendNumber(double value, std::int32_t precision)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic()); // the host reads a point, whatever the user's locale
    // Example: AppendNumber(3.14159, 2) appends "3.14" to whatever text is already there.
    stream << std::fixed << std::setprecision(precision) << value;
    mText += stream.str();
    return *this;
}

void AAX_CString::SubString(std::uint32_t position, std::uint32_t count, AAX_IString* destination) const
{
    // substr runs before the destination check, so a position past Length() throws
    // std::out_of_range even when destination is null.
    const std::string part = mText.substr(position, count);
    if (destination != nullptr)
        destination->Set(part.c_str());
}

bool AAX_CString::ToDouble(double* outValue) const
{
    // Example: "12.5 dB" gives 12.5 and true, while "dB" gives 0.0 and false.
    std::istringstream stream(mText);
    stream.imbue(std::locale::classic());
    double value = 0.0;
    const bool read = static_cast<bool>(stream >> value);
    *outValue = read ? value : 0.0;
    return read;
}

bool AAX_CString::operator==(const AAX_CString& other) const
{
    // Compares byte by byte as C strings, so equality is exact and case-sensitive.
    return std::strcmp(Get(), other.Get()) == 0;
}

bool AAX_CString::operator!=(const AAX_CString& other) const
{
    return !(*this == other);
}

bool AAX_CString::operator!=(const char* text) const
{
    return std::strcmp(Get(), orEmpty(text)) != 0;
}
