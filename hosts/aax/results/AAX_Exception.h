#pragma once

// The binding's exceptions. A catch site prints What(): the description, then " func:" and the
// function when there is one, then " line:" and the line when there is one.

#include "hosts/aax/results/AAX_Results.h"

#include <string>

namespace AAX::Exception
{

class Any
{
public:
    Any(std::string description, std::string function = {}, std::string line = {});
    Any(const Any&) = default;
    Any(Any&&) noexcept = default;
    Any& operator=(const Any&) = default;
    Any& operator=(Any&&) noexcept = default;
    virtual ~Any() = default;

    const std::string& Description() const noexcept { return mDescription; }
    const std::string& Function() const noexcept { return mFunction; }
    const std::string& Line() const noexcept { return mLine; }
    const std::string& What() const noexcept { return mMessage; }

private:
    std::string mDescription;
    std::string mFunction;
    std::string mLine;
    std::string mMessage;
};

// A rejected result code; its description is the code's name with the code.
class ResultError : public Any
{
public:
    explicit ResultError(AAX_Result code);

    AAX_Result Result() const noexcept { return mResult; }

private:
    AAX_Result mResult;
};

} // namespace AAX::Exception
