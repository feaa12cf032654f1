/*
 * Builds the module's host-services wrapper. One factory over the host's unknown creates all three
 * interfaces, and each method forwards to its interface or answers a code when the host gave none.
 */
#include "hosts/aax/results/AAX_VHostServices.h"

#include "hosts/aax/acf/HostIdentifiers.h"
#include "hosts/aax/acf/HostFactory.h"

AAX_VHostServices::AAX_VHostServices(IACFUnknown* hostUnknown)
{
    HostFactory factory(hostUnknown); // may throw acfNullFactory; nothing is held yet
    mTrace = factory.Create<IHostTrace>(aax_host_id::hostServicesClass, aax_host_id::trace);
    mFurther = factory.Create<IHostFurtherServices>(aax_host_id::hostServicesClass, aax_host_id::furtherServices);
    mAssertion = factory.Create<IHostAssertion>(aax_host_id::hostServicesClass, aax_host_id::assertion);
}

AAX_Result AAX_VHostServices::Assert(const char* file, std::int32_t line, const char* message, std::int32_t flags)
{
    // A missing assertion or trace interface answers AAX_ERROR_NULL_OBJECT; a missing
    // further-services one answers AAX_ERROR_UNIMPLEMENTED.
    return !mAssertion ? AAX_ERROR_NULL_OBJECT : mAssertion->Assert(file, line, message, flags);
}

AAX_Result AAX_VHostServices::Trace(std::int32_t priority, const char* text)
{
    return !mTrace ? AAX_ERROR_NULL_OBJECT : mTrace->Trace(priority, text);
}

AAX_Result AAX_VHostServices::FurtherService(AcfWord a, AcfWord b, AcfWord c)
{
    // The wrapper's three words go unchanged to host slot 5.
    return !mFurther ? AAX_ERROR_UNIMPLEMENTED : mFurther->Slot5(a, b, c);
}
