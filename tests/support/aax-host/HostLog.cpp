/*
 * Appends traces and assertions under one mutex and gives readers copies, so the lock is never
 * held outside these methods.
 */
#include "tests/support/aax-host/HostLog.h"

namespace aax_test_host
{

void HostLog::AddTrace(std::int32_t priority, const char* text)
{
    std::lock_guard lock(mLock);
    // A null text becomes an empty string, because building a std::string from null is undefined.
    mTraces.push_back({priority, text == nullptr ? "" : text});
}

void HostLog::AddAssert(const char* file, std::int32_t line, const char* message, std::int32_t flags)
{
    std::lock_guard lock(mLock);
    mAsserts.push_back({file == nullptr ? "" : file, line, message == nullptr ? "" : message, flags});
}

std::vector<TraceRecord> HostLog::Traces() const
{
    std::lock_guard lock(mLock);
    return mTraces;
}

std::vector<AssertRecord> HostLog::Asserts() const
{
    std::lock_guard lock(mLock);
    return mAsserts;
}

} // namespace aax_test_host
