/*
 * Carries out the module's C exports for the host. Each export puts its work in a lambda and runs
 * it through answerWithoutThrowing, so an exception that would cross into the host becomes
 * acfUnexpected instead. Start-up installs host services over the host's unknown and shut-down
 * removes them, which decides whether traces and assertions reach the host. Registration is passed
 * on to AAXRegisterPlugin, and unload readiness is read from CACFUnknown's live-object count.
 */
#include "hosts/aax/module/ModuleEntryPoints.h"

#include "hosts/aax/acf/CACFUnknown.h"
#include "hosts/aax/module/AAXRegisterPlugin.h"
#include "hosts/aax/results/AAX_Results.h"

#include <new>

namespace
{
// The host is no C++ caller: nothing may be thrown back into it.
template <typename Body>
AcfResult answerWithoutThrowing(Body body) noexcept
{
    try
    {
        return body();
    }
    catch (...)
    {
        // catch (...) also takes thrown values that are not of class type, such as a bare 32-bit
        // result.
        return acfUnexpected;
    }
}
} // namespace

extern "C"
{
    AcfResult ACFRegisterPlugin(IACFUnknown* hostUnknown, IACFUnknown** outDefinition)
    {
        return answerWithoutThrowing([&] { return AAXRegisterPlugin(hostUnknown, outDefinition); });
    }

    AcfResult ACFRegisterComponent(IACFUnknown*, const AcfUid*, std::int32_t* outResult)
    {
        return answerWithoutThrowing(
            [&]
            {
                // A null out-pointer is accepted; only the write is skipped.
                if (outResult != nullptr)
                    *outResult = 0;
                return AcfResult{AAX_SUCCESS};
            });
    }

    AcfResult ACFGetClassFactory(IACFUnknown*, const AcfUid*, const AcfUid*, void** outFactory)
    {
        return answerWithoutThrowing(
            [&]
            {
                if (outFactory != nullptr)
                    *outFactory = nullptr;
                return AcfResult{AAX_ERROR_UNIMPLEMENTED};
            });
    }

    AcfResult ACFCanUnloadNow(IACFUnknown*)
    {
        return answerWithoutThrowing([] { return AcfResult{CACFUnknown::LiveObjectCount()}; });
    }

    AcfResult ACFStartup(IACFUnknown* hostUnknown)
    {
        return answerWithoutThrowing(
            [&]
            {
                AAX_SetHostServices(hostUnknown);
                return AcfResult{AAX_SUCCESS};
            });
    }

    AcfResult ACFShutdown(IACFUnknown*)
    {
        return answerWithoutThrowing(
            []
            {
                // After this, traces and assertion reports answer 0 without reaching the host.
                AAX_SetHostServices(nullptr);
                return AcfResult{AAX_SUCCESS};
            });
    }

    AcfResult ACFGetSDKVersion(std::uint64_t* outVersion)
    {
        return answerWithoutThrowing(
            [&]
            {
                if (outVersion != nullptr)
                    *outVersion = aaxInterfaceVersion;
                return AcfResult{AAX_SUCCESS};
            });
    }
}
