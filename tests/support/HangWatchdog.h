#pragma once

// Turns a hang into a failure. While armed, a thread of its own waits for the guarded work to end;
// when it has not ended within its time-out, the watchdog writes what was running to stderr and ends
// the process with abort(), so that a test run fails instead of stalling. Time-outs are generous:
// only work that hangs reaches them.
//
// Threads: arm, disarm and the destructor from one thread at a time. arm and disarm take a lock and
// allocate nothing beyond the description.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace melvora::test
{

class HangWatchdog final
{
public:
    HangWatchdog() : watcher([this] { watch(); }) {}

    ~HangWatchdog()
    {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        watcher.join();
    }

    HangWatchdog(const HangWatchdog&) = delete;
    HangWatchdog& operator=(const HangWatchdog&) = delete;

    // `what` must end within `timeout` from now, or the process aborts naming it.
    void arm(std::string what, std::chrono::milliseconds timeout)
    {
        {
            const std::lock_guard lock(mutex);
            running = std::move(what);
            deadline = std::chrono::steady_clock::now() + timeout;
            allowed = timeout;
            armed = true;
            ++generation;
        }
        changed.notify_all();
    }

    void disarm()
    {
        {
            const std::lock_guard lock(mutex);
            armed = false;
            ++generation;
        }
        changed.notify_all();
    }

private:
    void watch()
    {
        std::unique_lock lock(mutex);

        while (!stopping)
        {
            if (!armed)
            {
                changed.wait(lock);
                continue;
            }

            const auto watched = generation;

            if (changed.wait_until(lock, deadline, [&] { return stopping || generation != watched; }))
                continue;

            std::fprintf(stderr, "\nHANG: %s did not end within %lld ms\n", running.c_str(),
                         static_cast<long long>(allowed.count()));
            std::fflush(stderr);
            std::abort();
        }
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::string running;
    std::chrono::steady_clock::time_point deadline;
    std::chrono::milliseconds allowed{0};
    bool armed = false;
    bool stopping = false;
    unsigned long long generation = 0;
    std::thread watcher; // last: starts once everything it reads is built
};

} // namespace melvora::test
