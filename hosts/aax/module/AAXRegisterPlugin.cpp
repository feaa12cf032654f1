/*
 * Entry points the AAX host calls into the module. AAXRegisterPlugin builds the effect description
 * through a collection wrapping the host's object and hands back the host's plug-in definition.
 * Every exception becomes a traced failure code. AAX_SetHostServices installs or removes the
 * host-services wrapper.
 */
#include "hosts/aax/module/AAXRegisterPlugin.h"

#include "hosts/aax/acf/HostIdentifiers.h"
#include "hosts/aax/description/AAX_VCollection.h"
#include "hosts/aax/module/DescribeEffects.h"
#include "hosts/aax/results/AAX_CheckedResult.h"
#include "hosts/aax/results/AAX_Exception.h"
#include "hosts/aax/results/AAX_HostReporting.h"
#include "hosts/aax/results/AAX_VHostServices.h"

#include <exception>
#include <memory>

namespace
{
constexpr const char* registrationFailure = "AAXRegisterPlugin exception caught: %s";

void describeAndHandOver(IACFUnknown* hostUnknown, IACFUnknown** outDefinition)
{
    AAX_VCollection collection(hostUnknown);
    // A failing result, here or assigned below, is raised as a ResultError, which
    // AAXRegisterPlugin turns back into its code.
    AAX_CheckedResult result(DescribeEffects(&collection));
    if (outDefinition == nullptr)
    {
        result = AAX_ERROR_NULL_ARGUMENT;
        return;
    }
    *outDefinition = nullptr;
    IACFUnknown* hostCollection = collection.HostCollection();
    void* definition = nullptr;
    if (hostCollection == nullptr || hostCollection->QueryInterface(aax_host_id::pluginDefinition, &definition) != 0)
    {
        result = AAX_ERROR_NULL_OBJECT;
        return;
    }
    *outDefinition = static_cast<IACFUnknown*>(definition);
}
} // namespace

AAX_Result AAXRegisterPlugin(IACFUnknown* hostUnknown, IACFUnknown** outDefinition) noexcept
{
    try
    {
        describeAndHandOver(hostUnknown, outDefinition);
        return AAX_SUCCESS;
    }
    catch (const AAX::Exception::ResultError& error)
    {
        AAX_TraceToHost(aaxTracePriorityFailure, registrationFailure, error.What().c_str());
        return error.Result();
    }
    catch (const AAX::Exception::Any& error)
    {
        AAX_TraceToHost(aaxTracePriorityFailure, registrationFailure, error.What().c_str());
    }
    catch (const std::exception& error)
    {
        AAX_TraceToHost(aaxTracePriorityFailure, registrationFailure, error.what());
    }
    catch (...)
    {
        AAX_TraceToHost(aaxTracePriorityFailure, registrationFailure, "unknown");
    }
    return AAX_ERROR_UNKNOWN_EXCEPTION;
}

void AAX_SetHostServices(IACFUnknown* hostUnknown)
{
    AAX_VHostServices* installed = AAX_InstalledHostServices();
    // Only a non-null host object with nothing installed installs services. A null host object
    // removes and deletes the installed ones, and any other case does nothing.
    if (hostUnknown != nullptr && installed == nullptr)
        AAX_InstallHostServices(std::make_unique<AAX_VHostServices>(hostUnknown).release()); // a throw installs nothing
    else if (hostUnknown == nullptr && installed != nullptr)
    {
        AAX_InstallHostServices(nullptr);
        delete installed;
    }
}
