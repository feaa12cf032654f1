/*
 * Every assignment, the constructor's included, stores the code and then checks it against the
 * accepted set.
 */
#include "hosts/aax/results/AAX_CheckedResult.h"

#include "hosts/aax/results/AAX_Exception.h"
#include "hosts/aax/results/AAX_HostReporting.h"

#include <utility>

// Only 0 is accepted, so a non-zero code throws from the constructor itself.
AAX_CheckedResult::AAX_CheckedResult(AAX_Result code) : mAccepted{AAX_SUCCESS}
{
    *this = code;
}

AAX_CheckedResult& AAX_CheckedResult::operator=(AAX_Result code)
{
    mCurrent = code;
    ThrowIfRejected();
    return *this;
}

void AAX_CheckedResult::ThrowIfRejected()
{
    if (mAccepted.contains(mCurrent))
        return;
    AAX::Exception::ResultError error(mCurrent);
    mLastError = mCurrent;
    // Reset so the holder reads as success once the exception is caught.
    mCurrent = AAX_SUCCESS;
    AAX_TraceToHost(aaxTracePriorityCheckedResult, "AAX_CheckedResult - throwing %s", error.What().c_str());
    throw std::move(error);
}
