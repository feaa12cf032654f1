#pragma once

// The test host's side of one running effect instance: the controller (sample rate, layouts,
// latency, packets), automation, transport and page-table services, all answered by the unknown
// that the effect objects attach to; and a view for the editor. Packets and automation calls may
// come from any thread: what they record is locked.

#include "tests/support/aax-host/HostObject.h"
#include "tests/support/aax-host/IdleControllerSlots.h"
#include "tests/support/aax-host/TestHost.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace aax_test_host
{

struct InstanceHostOptions
{
    int controllerVersion = 3;       // 0: no controller
    int pageTableServiceVersion = 2; // 0: none
    bool automation = true;
    int transportVersion = 2; // 0: no transport
    bool factory = true;      // for page tables
};

// Receives the packets that an instance's controller posts (AlgorithmInstance).
class PacketSink
{
public:
    virtual ~PacketSink() = default;
    virtual AcfResult Deliver(std::uint32_t fieldIndex, const void* data, std::uint32_t size) = 0;
};

class TestController final : public HostObject<IdleControllerSlots<IHostController3>>
{
public:
    explicit TestController(int version);

    AcfResult QuerySampleRate(float* outRate) override;
    AcfResult QueryInputLayout(std::int32_t* outLayout) override;
    AcfResult QueryOutputLayout(std::int32_t* outLayout) override;
    AcfResult ReportLatency(std::int32_t samples) override;
    AcfResult PostPacket(std::uint32_t fieldIndex, const void* data, std::uint32_t size) override;
    // Answers the sum of its values, so that a test sees which values arrived.
    AcfResult Slot20(AcfWord a, AcfWord b, AcfWord c) override { return static_cast<AcfResult>(a + b + c); }
    AcfResult Slot21(AcfWord) override { return 0; }
    AcfResult Slot22(std::uint64_t* outResult) override;
    AcfResult Slot23(AcfWord) override { return 0; }
    AcfResult Slot24(AcfWord) override { return 0; }
    AcfResult QueryControllerFlag(bool* outFlag) override;

    float sampleRate = 48000.0f;
    std::int32_t inputLayout = 2 << 16; // channels in the upper 16 bits
    std::int32_t outputLayout = 2 << 16;
    bool controllerFlag = false;

    void SetSink(PacketSink* sink);
    std::int32_t Latency() const;
    std::size_t PacketsPosted() const;

private:
    mutable std::mutex mLock;
    PacketSink* mSink = nullptr;
    std::int32_t mLatency = -1;
    std::size_t mPackets = 0;
};

struct AutomationCall
{
    enum class Kind
    {
        Register,
        Unregister,
        Request,
        Report,
        BeginTouch,
        EndTouch
    };
    Kind kind;
    std::string parameterId;
    double value = 0.0;
};

class TestAutomation final : public HostObject<IHostAutomation>
{
public:
    TestAutomation();

    AcfResult RegisterParameter(const char* parameterId) override;
    AcfResult UnregisterParameter(const char* parameterId) override;
    AcfResult RequestValueChange(const char* parameterId, double normalised) override;
    AcfResult ReportCurrentValue(const char* parameterId, double normalised) override;
    AcfResult BeginTouch(const char* parameterId) override;
    AcfResult EndTouch(const char* parameterId) override;
    AcfResult Slot9(AcfWord, AcfWord) override { return 0; }

    // Called for every value request after it is recorded, outside the lock (a host commits
    // requested values back to the effect from here).
    void OnRequest(std::function<void(const std::string&, double)> commit);
    std::vector<AutomationCall> Calls() const;
    // The calls so far, forgotten here (a long run would otherwise keep them all).
    std::vector<AutomationCall> TakeCalls();
    std::vector<std::string> Registered() const;

private:
    AcfResult Record(AutomationCall::Kind kind, const char* parameterId, double value = 0.0);

    mutable std::mutex mLock;
    std::vector<AutomationCall> mCalls;
    std::vector<std::string> mRegistered;
    std::function<void(const std::string&, double)> mCommit;
};

class TestTransport final : public HostObject<IHostTransport2>
{
public:
    explicit TestTransport(int version);

    AcfResult QueryTempo(double* outTempo) override
    {
        *outTempo = tempo;
        return 0;
    }
    AcfResult QueryMeter(std::int32_t* outNumerator, std::int32_t* outDenominator) override;
    AcfResult QueryIsPlaying(bool* outPlaying) override
    {
        *outPlaying = playing;
        return 0;
    }
    AcfResult QueryTickPosition(std::int64_t* outTicks) override
    {
        *outTicks = tickPosition;
        return 0;
    }
    AcfResult QueryLoop(bool* outLooping, std::int64_t* outStartTick, std::int64_t* outEndTick) override;
    AcfResult QuerySamplePosition(std::int64_t* outSample) override
    {
        *outSample = samplePosition;
        return 0;
    }
    AcfResult QueryTicksAtSample(std::int64_t* outTicks, std::int64_t sample) override;
    AcfResult Slot10(AcfWord, AcfWord, AcfWord, AcfWord, AcfWord) override { return 0; }
    AcfResult Slot11(AcfWord) override { return 0; }
    AcfResult Slot12(AcfWord) override { return 0; }
    AcfResult QueryStoppedSamplePosition(std::int64_t* outSample) override
    {
        *outSample = samplePosition;
        return 0;
    }
    AcfResult QueryTimeCode(std::int32_t* outFrameRate, std::int64_t* outOffset) override;
    AcfResult Slot15(AcfWord, AcfWord) override { return 0; }
    AcfResult Slot16(AcfWord) override { return 0; }

    // Set before the audio runs; read on the audio thread.
    double tempo = 120.0;
    std::int32_t meterNumerator = 4, meterDenominator = 4;
    bool playing = false;
    std::int64_t samplePosition = 0;
    std::int64_t tickPosition = 0;
};

class TestPageTableService final : public HostObject<IHostPageTableService2>
{
public:
    explicit TestPageTableService(int version);

    AcfResult Slot3(AcfWord a, AcfWord, AcfWord, AcfWord, AcfWord, IACFUnknown* table) override
    {
        return Fill(a, table);
    }
    AcfResult Slot4(AcfWord a, AcfWord, AcfWord, AcfWord, IACFUnknown* table) override { return Fill(a, table); }
    AcfResult Slot5(AcfWord a, AcfWord, AcfWord, AcfWord, AcfWord, AcfWord, AcfWord, IACFUnknown* table) override
    {
        return Fill(a, table);
    }
    AcfResult Slot6(AcfWord a, AcfWord, AcfWord, AcfWord, AcfWord, IACFUnknown* table) override
    {
        return Fill(a, table);
    }

    // A first value of 0 is refused (answers 1), any other fills the table.
    int filled = 0;

private:
    AcfResult Fill(AcfWord first, IACFUnknown* table);
};

struct MouseEvent
{
    enum class Kind
    {
        Down,
        Drag,
        Up
    };
    Kind kind;
    std::string parameterId;
    std::uint32_t modifiers;
};

class TestView final : public HostObject<IHostView2>
{
public:
    TestView(std::int32_t kind, void* nativeHandle);

    std::int32_t Kind() override { return mKind; }
    void* NativeHandle() override { return mHandle; }
    AcfResult QueryModifierKeys(std::uint32_t* outModifiers) override;
    AcfResult SetViewSize(const float* widthHeight) override;
    AcfResult ParameterMouseDown(const char* parameterId, std::uint32_t modifiers) override;
    AcfResult ParameterMouseDrag(const char* parameterId, std::uint32_t modifiers) override;
    AcfResult ParameterMouseUp(const char* parameterId, std::uint32_t modifiers) override;
    AcfResult Slot10(AcfWord, AcfWord, AcfWord) override { return 0; }
    AcfResult Slot11(AcfWord, AcfWord, AcfWord) override { return 0; }
    AcfResult Slot12(AcfWord, AcfWord, AcfWord) override { return 0; }

    std::uint32_t modifiers = 0;
    std::vector<std::pair<float, float>> Sizes() const;
    std::vector<MouseEvent> MouseEvents() const;

private:
    std::int32_t mKind;
    void* mHandle;
    mutable std::mutex mLock;
    std::vector<std::pair<float, float>> mSizes;
    std::vector<MouseEvent> mMouse;
};

// The unknown that an effect-parameters or GUI object attaches to.
class TestInstanceHost final : public HostObject<IACFUnknown>
{
public:
    explicit TestInstanceHost(const InstanceHostOptions& options = {});

    TestController& Controller() { return *mController; }
    TestAutomation& Automation() { return *mAutomation; }
    TestTransport& Transport() { return *mTransport; }
    TestPageTableService& PageTableService() { return *mPageTableService; }
    TestComponentFactory& Factory() { return *mFactory; }

private:
    HostRef<TestController> mController;
    HostRef<TestAutomation> mAutomation;
    HostRef<TestTransport> mTransport;
    HostRef<TestPageTableService> mPageTableService;
    HostRef<TestComponentFactory> mFactory;
};

// The unknown that a GUI object attaches to: the instance's controller and transport, and the
// effect-parameters object the host hands out (null: the host refuses it).
class TestGuiHost final : public HostObject<IACFUnknown>
{
public:
    TestGuiHost(TestInstanceHost& instance, IACFUnknown* effectParameters);
};

} // namespace aax_test_host
