/*
 * Implements the instance host's objects: each constructor registers the identifiers its object
 * answers, and the Query methods copy public fields into out-parameters. Values that the module
 * reports from other threads are stored under each object's mutex and read back through locked
 * getters. TestInstanceHost builds every service object and answers only the identifiers its
 * options allow. TestGuiHost answers with objects that an instance host owns.
 */
#include "tests/support/aax-host/InstanceHost.h"

#include "hosts/aax/acf/HostIdentifiers.h"
#include "hosts/aax/effect/AAX_IACFEffectParameters.h"

#include <memory>
#include <utility>

namespace aax_test_host
{

namespace id = aax_host_id;

// Answers the first version identifiers, capped at three. Version 2 answers controller1 and
// controller2, and version 0 answers none.
TestController::TestController(int version)
{
    const AcfUid versions[] = {id::controller1, id::controller2, id::controller3};
    for (int i = 0; i < version && i < 3; ++i)
        Answer(versions[i]);
}

// Reads the public field without the lock and does not check outRate for null.
AcfResult TestController::QuerySampleRate(float* outRate)
{
    *outRate = sampleRate;
    return 0;
}

AcfResult TestController::QueryInputLayout(std::int32_t* outLayout)
{
    *outLayout = inputLayout;
    return 0;
}

AcfResult TestController::QueryOutputLayout(std::int32_t* outLayout)
{
    *outLayout = outputLayout;
    return 0;
}

// Locked because latency can be reported from any thread. Latency() stays -1 until the first
// report.
AcfResult TestController::ReportLatency(std::int32_t samples)
{
    std::lock_guard lock(mLock);
    mLatency = samples;
    return 0;
}

// Every packet is counted, even when no sink is set; in that case the answer is 0, and otherwise
// it is the sink's result. Deliver runs while mLock is held, so a sink must not call SetSink,
// Latency, PacketsPosted, ReportLatency or PostPacket on the same controller: std::mutex is not
// recursive.
AcfResult TestController::PostPacket(std::uint32_t fieldIndex, const void* data, std::uint32_t size)
{
    std::lock_guard lock(mLock);
    ++mPackets;
    return mSink == nullptr ? 0 : mSink->Deliver(fieldIndex, data, size);
}

AcfResult TestController::Slot22(std::uint64_t* outResult)
{
    *outResult = 0x0102030405060708ull;
    return 0;
}

AcfResult TestController::QueryControllerFlag(bool* outFlag)
{
    *outFlag = controllerFlag;
    return 0;
}

// The sink is not owned; null detaches it. Because it is set under the same lock, it cannot change
// while a delivery is in progress.
void TestController::SetSink(PacketSink* sink)
{
    std::lock_guard lock(mLock);
    mSink = sink;
}

std::int32_t TestController::Latency() const
{
    std::lock_guard lock(mLock);
    return mLatency;
}

std::size_t TestController::PacketsPosted() const
{
    std::lock_guard lock(mLock);
    return mPackets;
}

// Answers only id::automation, whatever the instance options say.
TestAutomation::TestAutomation()
{
    Answer(id::automation);
}

// A null id is refused with -20001 before locking, and nothing is recorded. Register appends
// without checking for duplicates, while Unregister erases every equal entry: registering "gain"
// twice and then unregistering it once leaves Registered() empty. Every call with a non-null id is
// logged, including an Unregister of an unknown id.
AcfResult TestAutomation::Record(AutomationCall::Kind kind, const char* parameterId, double value)
{
    if (parameterId == nullptr)
        return -20001;
    std::lock_guard lock(mLock);
    mCalls.push_back({kind, parameterId, value});
    if (kind == AutomationCall::Kind::Register)
        mRegistered.emplace_back(parameterId);
    if (kind == AutomationCall::Kind::Unregister)
        std::erase(mRegistered, std::string(parameterId));
    return 0;
}

AcfResult TestAutomation::RegisterParameter(const char* parameterId)
{
    return Record(AutomationCall::Kind::Register, parameterId);
}
AcfResult TestAutomation::UnregisterParameter(const char* parameterId)
{
    return Record(AutomationCall::Kind::Unregister, parameterId);
}
AcfResult TestAutomation::ReportCurrentValue(const char* parameterId, double normalised)
{
    return Record(AutomationCall::Kind::Report, parameterId, normalised);
}
AcfResult TestAutomation::BeginTouch(const char* parameterId)
{
    return Record(AutomationCall::Kind::BeginTouch, parameterId);
}
AcfResult TestAutomation::EndTouch(const char* parameterId)
{
    return Record(AutomationCall::Kind::EndTouch, parameterId);
}

// Records first, then copies mCommit under the lock and calls the copy outside it. This lets the
// callback call back into this object without deadlocking, and lets OnRequest replace the callback
// while it runs. The commit is skipped when the id was null or no callback is set.
AcfResult TestAutomation::RequestValueChange(const char* parameterId, double normalised)
{
    const AcfResult result = Record(AutomationCall::Kind::Request, parameterId, normalised);
    std::function<void(const std::string&, double)> commit;
    {
        std::lock_guard lock(mLock);
        commit = mCommit;
    }
    if (result == 0 && commit)
        commit(parameterId, normalised);
    return result;
}

// Replaces any earlier callback; an empty function turns committing off.
void TestAutomation::OnRequest(std::function<void(const std::string&, double)> commit)
{
    std::lock_guard lock(mLock);
    mCommit = std::move(commit);
}

std::vector<AutomationCall> TestAutomation::Calls() const
{
    std::lock_guard lock(mLock);
    return mCalls;
}

// Moves the log out and leaves it empty, whereas Calls copies it and keeps it.
std::vector<AutomationCall> TestAutomation::TakeCalls()
{
    std::lock_guard lock(mLock);
    return std::exchange(mCalls, {});
}

std::vector<std::string> TestAutomation::Registered() const
{
    std::lock_guard lock(mLock);
    return mRegistered;
}

// Always answers transport1, even for version 0; 2 or more also answers transport2.
TestTransport::TestTransport(int version)
{
    Answer(id::transport1);
    if (version >= 2)
        Answer(id::transport2);
}

AcfResult TestTransport::QueryMeter(std::int32_t* outNumerator, std::int32_t* outDenominator)
{
    *outNumerator = meterNumerator;
    *outDenominator = meterDenominator;
    return 0;
}

AcfResult TestTransport::QueryLoop(bool* outLooping, std::int64_t* outStartTick, std::int64_t* outEndTick)
{
    *outLooping = false;
    *outStartTick = 0;
    *outEndTick = 0;
    return 0;
}

// At tempo 120, sample 48000 gives 48000/48000 × 120/60 × 960000 = 1920000 ticks, truncated toward
// zero by the cast. The controller's sampleRate does not affect the result.
AcfResult TestTransport::QueryTicksAtSample(std::int64_t* outTicks, std::int64_t sample)
{
    // 960000 ticks per quarter note at the set tempo and the controller's usual 48 kHz.
    *outTicks = static_cast<std::int64_t>(static_cast<double>(sample) / 48000.0 * tempo / 60.0 * 960000.0);
    return 0;
}

AcfResult TestTransport::QueryTimeCode(std::int32_t* outFrameRate, std::int64_t* outOffset)
{
    *outFrameRate = 0;
    *outOffset = 0;
    return 0;
}

TestPageTableService::TestPageTableService(int version)
{
    Answer(id::pageTableService1);
    if (version >= 2)
        Answer(id::pageTableService2);
}

// A null table is refused just like a zero first value. A refusal leaves filled unchanged, and the
// table itself is never touched.
AcfResult TestPageTableService::Fill(AcfWord first, IACFUnknown* table)
{
    if (first == 0 || table == nullptr)
        return 1;
    ++filled;
    return 0;
}

// Both view identifiers are answered unconditionally.
TestView::TestView(std::int32_t kind, void* nativeHandle) : mKind(kind), mHandle(nativeHandle)
{
    Answer(id::view1);
    Answer(id::view2);
}

AcfResult TestView::QueryModifierKeys(std::uint32_t* outModifiers)
{
    *outModifiers = modifiers;
    return 0;
}

// widthHeight must point to at least two floats, width first.
AcfResult TestView::SetViewSize(const float* widthHeight)
{
    std::lock_guard lock(mLock);
    mSizes.emplace_back(widthHeight[0], widthHeight[1]);
    return 0;
}

// parameterId must not be null: it is copied into a std::string.
AcfResult TestView::ParameterMouseDown(const char* parameterId, std::uint32_t modifiers)
{
    std::lock_guard lock(mLock);
    mMouse.push_back({MouseEvent::Kind::Down, parameterId, modifiers});
    return 0;
}

AcfResult TestView::ParameterMouseDrag(const char* parameterId, std::uint32_t modifiers)
{
    std::lock_guard lock(mLock);
    mMouse.push_back({MouseEvent::Kind::Drag, parameterId, modifiers});
    return 0;
}

AcfResult TestView::ParameterMouseUp(const char* parameterId, std::uint32_t modifiers)
{
    std::lock_guard lock(mLock);
    mMouse.push_back({MouseEvent::Kind::Up, parameterId, modifiers});
    return 0;
}

std::vector<std::pair<float, float>> TestView::Sizes() const
{
    std::lock_guard lock(mLock);
    return mSizes;
}

std::vector<MouseEvent> TestView::MouseEvents() const
{
    std::lock_guard lock(mLock);
    return mMouse;
}

// All five objects are created whatever the options say; the options only decide which identifiers
// this host answers. The host holds one reference to each object, and each successful query adds
// another. The factory gets default HostOptions and a HostLog of its own.
TestInstanceHost::TestInstanceHost(const InstanceHostOptions& options)
    : mController(MakeHostObject<TestController>(options.controllerVersion)),
      mAutomation(MakeHostObject<TestAutomation>()),
      mTransport(MakeHostObject<TestTransport>(options.transportVersion)),
      mPageTableService(MakeHostObject<TestPageTableService>(options.pageTableServiceVersion)),
      mFactory(MakeHostObject<TestComponentFactory>(HostOptions{}, std::make_shared<HostLog>()))
{
    // controllerVersion 2 answers controller1 and controller2 with the same object.
    const AcfUid controllers[] = {id::controller1, id::controller2, id::controller3};
    for (int i = 0; i < options.controllerVersion && i < 3; ++i)
        AnswerWith(controllers[i], mController.Get());
    const AcfUid services[] = {id::pageTableService1, id::pageTableService2};
    for (int i = 0; i < options.pageTableServiceVersion && i < 2; ++i)
        AnswerWith(services[i], mPageTableService.Get());
    // With automation off, a query for id::automation fails with acfNoInterface.
    if (options.automation)
        AnswerWith(id::automation, mAutomation.Get());
    const AcfUid transports[] = {id::transport1, id::transport2};
    for (int i = 0; i < options.transportVersion && i < 2; ++i)
        AnswerWith(transports[i], mTransport.Get());
    if (options.factory)
        AnswerWith(id::componentFactory, mFactory.Get());
}

// Answers only the version 1 controller and transport identifiers, whatever the instance's options
// are. It stores raw pointers without adding references, so the instance must outlive this host. A
// null effectParameters is skipped rather than passed to AnswerWith, which would have answered
// success with null.
TestGuiHost::TestGuiHost(TestInstanceHost& instance, IACFUnknown* effectParameters)
{
    AnswerWith(id::controller1, &instance.Controller());
    AnswerWith(id::transport1, &instance.Transport());
    if (effectParameters != nullptr)
        AnswerWith(aax_effect_id::effectParameters, effectParameters);
}

} // namespace aax_test_host
