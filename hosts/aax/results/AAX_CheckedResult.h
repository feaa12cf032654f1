#pragma once

// A result holder that throws AAX::Exception::ResultError as soon as a code outside its accepted set
// (only 0 in this system) is assigned, after tracing it to the host. After a throw it stays usable:
// its current result is 0 and LastError() is the rejected code.

#include "hosts/aax/results/AAX_Results.h"

#include <set>

class AAX_CheckedResult
{
public:
    explicit AAX_CheckedResult(AAX_Result code = AAX_SUCCESS);

    AAX_CheckedResult& operator=(AAX_Result code);

    AAX_Result Current() const noexcept { return mCurrent; }
    AAX_Result LastError() const noexcept { return mLastError; }

private:
    void ThrowIfRejected();

    AAX_Result mCurrent = AAX_SUCCESS;
    AAX_Result mLastError = AAX_SUCCESS;
    std::set<AAX_Result> mAccepted;
};
