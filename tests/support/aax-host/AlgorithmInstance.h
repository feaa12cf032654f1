#pragma once

// One instance of a registered algorithm component, run as a host runs it: a context laid out
// from the component's fields, its initialisation procedure called when the instance is added and
// removed, packets that its controller posts held until the next block, and the native process
// procedure called once per block. Process runs on one audio thread; packets may arrive from any.

#include "hosts/aax/acf/HostProcessing.h"
#include "tests/support/aax-host/DescriptionObjects.h"
#include "tests/support/aax-host/InstanceHost.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace aax_test_host
{

class AlgorithmInstance final : public PacketSink
{
public:
    // The component's first native process procedure; the controller's packets come here until
    // the instance goes.
    AlgorithmInstance(const TestComponentDescriptor& component, TestController& controller);
    ~AlgorithmInstance() override;

    AlgorithmInstance(const AlgorithmInstance&) = delete;
    AlgorithmInstance& operator=(const AlgorithmInstance&) = delete;

    // False when the component has no native procedure or its initialisation refused the instance.
    bool Ready() const { return mReady; }

    // One block: channels as the controller's layouts say.
    void Process(const float* const* inputs, float* const* outputs, std::int32_t samples,
                 const AcfMidiBuffer& midi = {nullptr, 0});

    AcfResult Deliver(std::uint32_t fieldIndex, const void* data, std::uint32_t size) override;

    // A field's storage (private data, ports, meters) as the algorithm sees it.
    const void* FieldData(std::uint32_t fieldIndex) const;

private:
    struct Port
    {
        std::vector<std::uint8_t> current; // what the algorithm reads
        std::vector<std::uint8_t> pending; // the newest packet since the last block
        bool havePending = false;
    };

    void ApplyPendingPackets();

    TestController& mController;
    AcfNativeProcessProcedure mProcess = nullptr;
    AcfInstanceInitProcedure mInitialise = nullptr;
    std::vector<void*> mContext;
    std::map<std::uint32_t, std::vector<std::uint8_t>> mBlocks; // private data and meters
    std::map<std::uint32_t, Port> mPorts;
    std::uint32_t mAudioIn = UINT32_MAX, mAudioOut = UINT32_MAX, mBufferLength = UINT32_MAX, mSampleRate = UINT32_MAX,
                  mMidi = UINT32_MAX;
    std::int32_t mSamples = 0;
    float mRate = 0.0f;
    std::mutex mPacketLock;
    bool mReady = false;
};

} // namespace aax_test_host
