#pragma once

// Two calls timed in turn within the same iterations, so that whatever slows the machine meanwhile
// slows both alike. Counters: ms = milliseconds per call of `measured`; <reference>Ms = those of
// `reference`; vs<Reference> = the first over the second.

#include <benchmark/benchmark.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <string>

namespace melvora::bench
{

inline void sideBySide(benchmark::State& state, const std::function<void()>& measured,
                       const std::function<void()>& reference, const std::string& referenceName)
{
    double measuredSeconds = 0, referenceSeconds = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        measured();
        measuredSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        reference();
        referenceSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const auto calls = static_cast<double>(state.iterations());
    auto lowerName = referenceName;
    lowerName.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(lowerName.front())));
    state.counters["ms"] = 1000.0 * measuredSeconds / calls;
    state.counters[lowerName + "Ms"] = 1000.0 * referenceSeconds / calls;
    state.counters["vs" + referenceName] = measuredSeconds / referenceSeconds;
}

} // namespace melvora::bench
