/*
 * Runs one algorithm instance against a context vector of void pointers, one slot per field index.
 * The constructor picks the first procedure that has a native process pointer and points each slot
 * at a member or an owned byte block by field kind. It then registers as the controller's sink and
 * calls initialisation with acfInstanceAdded. The destructor unregisters and sends
 * acfInstanceRemoved only after a successful add. Deliver stores packets as pending under a lock;
 * Process copies them into place, sets the per-block slots and calls the process procedure.
 */
#include "tests/support/aax-host/AlgorithmInstance.h"

#include <algorithm>
#include <cstring>

namespace aax_test_host
{

AlgorithmInstance::AlgorithmInstance(const TestComponentDescriptor& component, TestController& controller)
    : mController(controller)
{
    for (const ProcessProcRecord& procedure : component.ProcessProcs())
        if (procedure.process != nullptr)
        {
            mProcess = reinterpret_cast<AcfNativeProcessProcedure>(procedure.process);
            mInitialise = reinterpret_cast<AcfInstanceInitProcedure>(procedure.initialisation);
            break;
        }
    // Without a native procedure mReady stays false, so Process does nothing.
    if (mProcess == nullptr)
        return;

    std::uint32_t fieldCount = 0;
    // Slots reach the highest index: fields 0, 3 and 5 give six slots, and the slots no field
    // names stay null.
    for (const FieldRecord& field : component.Fields())
        fieldCount = std::max(fieldCount, field.field + 1);
    mContext.assign(fieldCount, nullptr);

    for (const FieldRecord& field : component.Fields())
        switch (field.kind)
        {
        case FieldRecord::Kind::AudioIn:
            mAudioIn = field.field;
            break;
        case FieldRecord::Kind::AudioOut:
            mAudioOut = field.field;
            break;
        case FieldRecord::Kind::BufferLength:
            mBufferLength = field.field;
            // These slots point at members, so later changes to mSamples and mRate reach the
            // algorithm without touching the context.
            mContext[field.field] = &mSamples;
            break;
        case FieldRecord::Kind::SampleRate:
            mSampleRate = field.field;
            mContext[field.field] = &mRate;
            break;
        case FieldRecord::Kind::MidiNode:
            mMidi = field.field;
            break;
        case FieldRecord::Kind::PrivateData:
            mBlocks[field.field].assign(field.size, 0);
            mContext[field.field] = mBlocks[field.field].data();
            break;
        case FieldRecord::Kind::Meters:
            // Meter size counts floats, so size 4 gives 4 * sizeof(float) bytes.
            mBlocks[field.field].assign(field.size * sizeof(float), 0);
            mContext[field.field] = mBlocks[field.field].data();
            break;
        case FieldRecord::Kind::DataInPort:
        {
            Port& port = mPorts[field.field];
            port.current.assign(field.size, 0);
            port.pending.assign(field.size, 0);
            mContext[field.field] = port.current.data();
            break;
        }
        }

    // Queried before initialisation, so the algorithm's add call already sees the rate.
    controller.QuerySampleRate(&mRate);
    controller.SetSink(this);
    // No initialisation procedure counts as accepted; any nonzero result refuses the instance.
    mReady = mInitialise == nullptr || mInitialise(mContext.data(), acfInstanceAdded) == 0;
}

AlgorithmInstance::~AlgorithmInstance()
{
    mController.SetSink(nullptr);
    if (mReady && mInitialise != nullptr)
        mInitialise(mContext.data(), acfInstanceRemoved);
}

AcfResult AlgorithmInstance::Deliver(std::uint32_t fieldIndex, const void* data, std::uint32_t size)
{
    // Deliver may run on any thread while the audio thread applies packets, so both take
    // mPacketLock.
    std::lock_guard lock(mPacketLock);
    const auto found = mPorts.find(fieldIndex);
    if (found == mPorts.end())
        return -20025; // no such port
    Port& port = found->second;
    // A packet must match the port's size exactly. A later packet that arrives before the next
    // block overwrites the earlier one.
    if (data == nullptr || size != port.pending.size())
        return -20021;
    std::memcpy(port.pending.data(), data, size);
    port.havePending = true;
    return 0;
}

void AlgorithmInstance::ApplyPendingPackets()
{
    std::lock_guard lock(mPacketLock);
    for (auto& [field, port] : mPorts)
        if (port.havePending)
        {
            std::memcpy(port.current.data(), port.pending.data(),
                        port.current.size()); // the context keeps pointing at it
            port.havePending = false;
        }
}

void AlgorithmInstance::Process(const float* const* inputs, float* const* outputs, std::int32_t samples,
                                const AcfMidiBuffer& midi)
{
    if (!mReady)
        return;
    // Called before the process call, so a packet delivered between blocks is seen by the very
    // next block.
    ApplyPendingPackets();
    mSamples = samples;
    // UINT32_MAX marks a kind the component did not declare, whose slot is then left as it is.
    if (mAudioIn != UINT32_MAX)
        mContext[mAudioIn] = const_cast<float**>(inputs);
    if (mAudioOut != UINT32_MAX)
        mContext[mAudioOut] = const_cast<float**>(outputs);
    if (mMidi != UINT32_MAX)
        mContext[mMidi] = const_cast<AcfMidiBuffer*>(&midi);
    // A range of one instance context: begin and one past its end.
    void* const instances[] = {mContext.data()};
    mProcess(instances, instances + 1);
}

const void* AlgorithmInstance::FieldData(std::uint32_t fieldIndex) const
{
    return fieldIndex < mContext.size() ? mContext[fieldIndex] : nullptr;
}

} // namespace aax_test_host
