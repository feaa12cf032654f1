#pragma once

// The capabilities that let a thread pass file permissions by, in the calling thread's effective set.
// The kernel takes them out when a thread's file-system user stops being root, but not in a process
// that inherited SECBIT_NO_SETUID_FIXUP: a thread acting for a user takes them out itself, and puts
// back what it had afterwards.
//
// Threads: any; each call reads or changes the calling thread's sets alone. Allocates nothing.

#include <cstdint>
#include <optional>

namespace tavrin::melvora
{

// The calling thread's capability sets, as the kernel keeps them (two words each).
struct ThreadCapabilities
{
    std::uint32_t effective[2];
    std::uint32_t permitted[2];
    std::uint32_t inheritable[2];
};

std::optional<ThreadCapabilities> threadCapabilities();

// Whether `capability` (a CAP_ number) is in the effective set.
bool inEffect(const ThreadCapabilities& capabilities, int capability);

// Every capability that passes file permissions by (those the kernel itself drops with the file-system
// user) is out of the calling thread's effective set; false when one is left.
bool dropFileCapabilities();

// Checked: false when the thread's sets are not `capabilities` afterwards, with errno the kernel's
// refusal, or 0 where it took other sets than these.
bool setThreadCapabilities(const ThreadCapabilities& capabilities);

} // namespace tavrin::melvora
