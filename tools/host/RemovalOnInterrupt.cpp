/*
 * Keeps the guarded path in a static buffer that the signal handler reads, and inUse lets only one
 * guard per process be armed. The constructor saves each signal's previous action and installs
 * removeThenEnd only where the default stood. The destructor restores exactly those actions, then
 * frees the slot.
 */
#include "tools/host/RemovalOnInterrupt.h"

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace melvora::host
{
namespace
{
constexpr std::array<int, 2> interrupts{SIGINT, SIGTERM};

std::atomic<bool> inUse{false};
char pendingPath[PATH_MAX];
std::array<struct sigaction, interrupts.size()> previousActions;
std::array<bool, interrupts.size()> takenOver;

extern "C" void removeThenEnd(int signal)
{
    ::unlink(pendingPath);
    struct sigaction standard
    {
    };
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    // Blocked until this handler returns, then delivered with the default action.
    ::raise(signal);
}
} // namespace

RemovalOnInterrupt::RemovalOnInterrupt(const std::string& path)
{
    // A path that does not fit with its terminating null, or a guard already armed elsewhere,
    // leaves this one unarmed, and its destructor then does nothing.
    if (path.size() >= sizeof pendingPath || inUse.exchange(true))
        return;
    armed = true;
    std::memcpy(pendingPath, path.c_str(), path.size() + 1);

    struct sigaction removal
    {
    };
    removal.sa_handler = removeThenEnd;
    // Both blocked while one is handled: the file is removed once and the first signal decides.
    sigemptyset(&removal.sa_mask);
    for (const int signal : interrupts)
        sigaddset(&removal.sa_mask, signal);
    for (std::size_t k = 0; k < interrupts.size(); ++k)
    {
        ::sigaction(interrupts[k], nullptr, &previousActions[k]);
        // A SA_SIGINFO handler is held in sa_sigaction, which may share storage with sa_handler,
        // so the flag is checked before sa_handler is read.
        takenOver[k] = (previousActions[k].sa_flags & SA_SIGINFO) == 0 && previousActions[k].sa_handler == SIG_DFL;
        if (takenOver[k])
            ::sigaction(interrupts[k], &removal, nullptr);
    }
}

RemovalOnInterrupt::~RemovalOnInterrupt()
{
    if (!armed)
        return;
    for (std::size_t k = 0; k < interrupts.size(); ++k)
        if (takenOver[k])
            ::sigaction(interrupts[k], &previousActions[k], nullptr);
    inUse.store(false);
}
} // namespace melvora::host
