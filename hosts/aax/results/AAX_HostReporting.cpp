#include "hosts/aax/results/AAX_HostReporting.h"

#include "hosts/aax/results/AAX_VHostServices.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace
{
// Atomic so that a trace from the audio thread and a shut-down never race on the pointer itself.
std::atomic<AAX_VHostServices*> installedHostServices{nullptr};
} // namespace

AAX_VHostServices* AAX_InstalledHostServices() noexcept
{
    return installedHostServices.load(std::memory_order_acquire);
}

void AAX_InstallHostServices(AAX_VHostServices* services) noexcept
{
    installedHostServices.store(services, std::memory_order_release);
}

AAX_Result AAX_ReportAssertToHost(const char* file, std::int32_t line, const char* message, std::int32_t flags) noexcept
{
    AAX_VHostServices* services = AAX_InstalledHostServices();
    return services == nullptr ? AAX_SUCCESS : services->Assert(file, line, message, flags);
}

AAX_Result AAX_TraceToHost(std::int32_t priority, const char* format, ...) noexcept
{
    AAX_VHostServices* services = AAX_InstalledHostServices();
    if (services == nullptr)
        return AAX_SUCCESS;
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments); // cuts a longer text, always terminates
    va_end(arguments);
    return services->Trace(priority, text);
}
