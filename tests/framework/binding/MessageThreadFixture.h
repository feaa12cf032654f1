#pragma once

// A test fixture whose test body runs on JUCE's message thread: it creates the message manager on
// the calling thread and lets a test dispatch what is queued, or run the loop until a condition
// holds, always with a time-out, so a failing test ends instead of hanging. Worker threads started
// through the fixture are joined only after the message manager is deleted, which drops what is
// still queued and so releases a worker that waits for a posted change.

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <future>
#include <poll.h>
#include <thread>
#include <type_traits>
#include <vector>

namespace juce
{
// JUCE's own step of the message loop on Linux (what runDispatchLoopUntil uses). Its public
// wrappers either never return or need modal loops, which plug-ins build without.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace tavrin::test
{

// Generous for a loaded CI machine; only ever reached by a failing test.
inline constexpr std::chrono::milliseconds messageTimeout{10000};

class MessageThreadFixture : public ::testing::Test
{
protected:
    ~MessageThreadFixture() override
    {
        initialiser.reset();

        // A worker still blocked now would block the join for ever: end the run instead.
        const auto deadline = std::chrono::steady_clock::now() + messageTimeout;
        for (auto& worker : workers)
        {
            while (!worker.finished->load() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));

            if (!worker.finished->load())
            {
                std::fprintf(stderr, "A worker thread is still blocked after the message manager was deleted.\n");
                std::fflush(nullptr);
                std::abort();
            }

            worker.thread.join();
        }
    }

    // Runs work on a new thread; the future does not block when it is destroyed.
    template <typename Work>
    auto startWorker(Work&& work)
    {
        std::packaged_task<std::invoke_result_t<Work>()> task(std::forward<Work>(work));
        auto result = task.get_future();
        auto finished = std::make_shared<std::atomic<bool>>(false);
        auto run = [task = std::move(task), finished]() mutable
        {
            task();
            finished->store(true);
        };
        workers.push_back({std::thread(std::move(run)), finished});
        return result;
    }

    // Dispatches everything queued now, without waiting for more.
    static void dispatchPending()
    {
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
    }

    // Runs the message loop until done() holds; false after the time-out.
    static bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = messageTimeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;

        for (;;)
        {
            dispatchPending();

            if (done())
                return true;

            if (std::chrono::steady_clock::now() >= deadline)
                return false;

            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Runs the message loop until the future is ready; false after the time-out.
    template <typename Result>
    static bool runUntilReady(const std::future<Result>& future, std::chrono::milliseconds timeout = messageTimeout)
    {
        return runUntil([&future] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                        timeout);
    }

    // Runs the message loop until every message posted so far has been handled, and whatever those
    // posted in turn (to show that nothing follows from them); false after the time-out.
    static bool runUntilIdle(std::chrono::milliseconds timeout = messageTimeout)
    {
        const auto handled = std::make_shared<std::atomic<bool>>(false);

        if (!juce::MessageManager::callAsync([handled] { handled->store(true); }))
            return false;

        return runUntil([&handled] { return handled->load(); }, timeout);
    }

    // Whether a message waits in the queue, without dispatching it.
    static bool aMessageIsQueued()
    {
        for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        {
            pollfd queue{fd, POLLIN, 0};

            if (::poll(&queue, 1, 0) > 0 && (queue.revents & POLLIN) != 0)
                return true;
        }

        return false;
    }

    // Deletes the message manager before the fixture ends (for tests of a stopped message loop).
    void shutDownMessageManager() { initialiser.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    std::vector<Worker> workers;
};

} // namespace tavrin::test
