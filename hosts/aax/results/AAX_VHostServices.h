#pragma once

// The host's services as the module reaches them: trace, a further services interface and
// assertions, each created through the host's component factory and null when the host has none.
// The module holds at most one, installed at start-up (AAX_HostReporting.h).

#include "hosts/aax/acf/AcfRef.h"
#include "hosts/aax/acf/HostInterfaces.h"
#include "hosts/aax/results/AAX_Results.h"

class AAX_IHostServices
{
public:
    virtual ~AAX_IHostServices() = default;
    virtual AAX_Result Assert(const char* file, std::int32_t line, const char* message, std::int32_t flags) = 0;
    virtual AAX_Result Trace(std::int32_t priority, const char* text) = 0;
    virtual AAX_Result FurtherService(AcfWord, AcfWord, AcfWord) = 0;
};

class AAX_VHostServices final : public AAX_IHostServices
{
public:
    // Throws acfNullFactory (a plain 32-bit value) when the host answers its factory query with
    // success and a null factory; a null unknown or a refused query gives a wrapper holding nothing.
    explicit AAX_VHostServices(IACFUnknown* hostUnknown);

    AAX_VHostServices(const AAX_VHostServices&) = delete;
    AAX_VHostServices& operator=(const AAX_VHostServices&) = delete;

    AAX_Result Assert(const char* file, std::int32_t line, const char* message, std::int32_t flags) override;
    AAX_Result Trace(std::int32_t priority, const char* text) override;
    AAX_Result FurtherService(AcfWord, AcfWord, AcfWord) override;

private:
    // Released in reverse order when the wrapper goes.
    AcfRef<IHostTrace> mTrace;
    AcfRef<IHostFurtherServices> mFurther;
    AcfRef<IHostAssertion> mAssertion;
};
