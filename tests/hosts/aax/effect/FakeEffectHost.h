#pragma once

// A host for one effect instance, as small as the effect side needs: a controller (sample rate,
// latency, posted packets) and an automation delegate that records every call and, like a real
// host, answers a value request by committing it through the effect. Every reference it hands out
// is counted, so a test can check that the effect gave each one back.

#include "hosts/aax/acf/HostIdentifiers.h"
#include "hosts/aax/acf/HostInterfaces.h"
#include "hosts/aax/effect/AAX_IACFEffectParameters.h"
#include "tests/support/aax-host/IdleControllerSlots.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace melvora::test
{
struct PostedPacket
{
    std::uint32_t field;
    std::vector<unsigned char> data;
};

class FakeEffectHost final : private aax_test_host::IdleControllerSlots<IHostController1>, private IHostAutomation
{
public:
    // The effect that committed values go to; null records requests only.
    AAX_IACFEffectParameters* committer = nullptr;
    float sampleRate = 48000.0f;

    IACFUnknown* unknown() noexcept { return static_cast<IHostController1*>(this); }
    std::int32_t references() const noexcept { return referenceCount.load(); }

    std::vector<std::string> calls() const
    {
        std::lock_guard lock(mutex);
        return log;
    }
    std::vector<PostedPacket> packets() const
    {
        std::lock_guard lock(mutex);
        return posted;
    }
    std::int32_t latency() const noexcept { return reportedLatency.load(); }
    void clear()
    {
        std::lock_guard lock(mutex);
        log.clear();
        posted.clear();
    }

private:
    void record(std::string call)
    {
        std::lock_guard lock(mutex);
        log.push_back(std::move(call));
    }

    AcfResult QueryInterface(const AcfUid& iid, void** out) override
    {
        *out = nullptr;
        if (iid == aax_host_id::controller1)
            *out = static_cast<IHostController1*>(this);
        else if (iid == aax_host_id::automation)
            *out = static_cast<IHostAutomation*>(this);
        else
            return static_cast<AcfResult>(0x80000004u);
        ++referenceCount;
        return 0;
    }
    std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++referenceCount); }
    std::uint32_t Release() override { return static_cast<std::uint32_t>(--referenceCount); }

    // Controller.
    AcfResult QuerySampleRate(float* rate) override
    {
        *rate = sampleRate;
        return 0;
    }
    AcfResult QueryInputLayout(std::int32_t*) override { return 0; }
    AcfResult QueryOutputLayout(std::int32_t*) override { return 0; }
    AcfResult ReportLatency(std::int32_t samples) override
    {
        reportedLatency = samples;
        return 0;
    }
    AcfResult PostPacket(std::uint32_t field, const void* data, std::uint32_t size) override
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        std::lock_guard lock(mutex);
        posted.push_back({field, {bytes, bytes + size}});
        return 0;
    }

    // Automation.
    AcfResult RegisterParameter(const char* id) override
    {
        record(std::string("register ") + id);
        return 0;
    }
    AcfResult UnregisterParameter(const char* id) override
    {
        record(std::string("unregister ") + id);
        return 0;
    }
    AcfResult RequestValueChange(const char* id, double value) override
    {
        record(std::string("request ") + id + " " + std::to_string(value));
        return committer != nullptr ? committer->ApplyNormalizedValue(id, value, 0) : 0;
    }
    AcfResult ReportCurrentValue(const char* id, double value) override
    {
        record(std::string("report ") + id + " " + std::to_string(value));
        return 0;
    }
    AcfResult BeginTouch(const char* id) override
    {
        record(std::string("touch ") + id);
        return 0;
    }
    AcfResult EndTouch(const char* id) override
    {
        record(std::string("release ") + id);
        return 0;
    }
    AcfResult Slot9(AcfWord, AcfWord) override { return 0; }

    std::atomic<std::int32_t> referenceCount{0};
    std::atomic<std::int32_t> reportedLatency{-1};
    mutable std::mutex mutex;
    std::vector<std::string> log;
    std::vector<PostedPacket> posted;
};
} // namespace melvora::test
