#pragma once

// What the module reported to the test host's services: traces and assertions, from any thread.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace aax_test_host
{

struct TraceRecord
{
    std::int32_t priority;
    std::string text;
};

struct AssertRecord
{
    std::string file;
    std::int32_t line;
    std::string message;
    std::int32_t flags;
};

class HostLog
{
public:
    void AddTrace(std::int32_t priority, const char* text);
    void AddAssert(const char* file, std::int32_t line, const char* message, std::int32_t flags);

    std::vector<TraceRecord> Traces() const;
    std::vector<AssertRecord> Asserts() const;

private:
    mutable std::mutex mLock;
    std::vector<TraceRecord> mTraces;
    std::vector<AssertRecord> mAsserts;
};

} // namespace aax_test_host
