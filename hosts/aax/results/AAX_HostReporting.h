#pragma once

// Assertion reports and printf-style traces to the host's services. They never stop or fail the
// caller; while the module has no host services (before start-up, after shut-down) they do nothing
// and answer 0. Any thread may report: the text is formatted into a buffer on the caller's stack.

#include "hosts/aax/results/AAX_Results.h"

#include <cstdint>

inline constexpr std::int32_t aaxTracePriorityFailure = 0x8000000;
inline constexpr std::int32_t aaxTracePriorityCheckedResult = 0x4000000;

class AAX_VHostServices;

// The module's host-services slot, filled at start-up and cleared at shut-down (module entry points).
AAX_VHostServices* AAX_InstalledHostServices() noexcept;
void AAX_InstallHostServices(AAX_VHostServices* services) noexcept;

AAX_Result AAX_ReportAssertToHost(const char* file, std::int32_t line, const char* message,
                                  std::int32_t flags = 1) noexcept;

// Texts longer than 511 bytes are cut to 511.
AAX_Result AAX_TraceToHost(std::int32_t priority, const char* format, ...) noexcept
    __attribute__((format(printf, 2, 3)));
