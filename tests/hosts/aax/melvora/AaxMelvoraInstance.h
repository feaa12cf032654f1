#pragma once

// One Melvora effect of the built Melvora.aaxplugin as the test host runs it: the module loaded and
// registered, an effect-parameters object made by its creator and attached to an instance host
// whose automation commits every requested value back (as a host does), and an algorithm instance
// of its component that plays audio in host blocks.

#include "hosts/aax/description/AAX_DescriptionInterfaces.h"
#include "hosts/aax/effect/AAX_ChunkRecord.h"
#include "hosts/aax/effect/AAX_IACFEffectParameters.h"
#include "tests/support/aax-host/AaxModuleLoader.h"
#include "tests/support/aax-host/AlgorithmInstance.h"
#include "tests/support/aax-host/InstanceHost.h"
#include "tests/support/aax-host/TestHost.h"

#include <memory>
#include <string>
#include <vector>

namespace melvora::test
{
// The module stays loaded for the whole test process: JUCE inside it is set up once per load.
aax_test_host::AaxModuleLoader& aaxModule();
const aax_test_host::TestEffectDescriptor& aaxEffectDescriptor();

class AaxMelvoraInstance
{
public:
    AaxMelvoraInstance();
    ~AaxMelvoraInstance();

    AAX_IACFEffectParameters& effect() const { return *parameters; }
    aax_test_host::TestInstanceHost& host() const { return *instanceHost.Get(); }

    // `channels` (two) of `samples` through the algorithm in blocks of `blockSize`, packets posted
    // before each block as a host does.
    std::vector<std::vector<float>> process(const std::vector<std::vector<float>>& input, int blockSize);

    // The chunk's bytes as the host saves them (size query, then write), or empty on failure.
    std::vector<unsigned char> saveChunk(std::uint32_t chunkId) const;
    AcfResult restoreChunk(std::uint32_t chunkId, const std::vector<unsigned char>& data) const;

    // The effect object's own interface pointer, as a GUI host hands it over.
    IACFUnknown* unknown() const { return parameters; }

private:
    aax_test_host::HostRef<aax_test_host::TestInstanceHost> instanceHost;
    AAX_IACFEffectParameters* parameters = nullptr;
    std::unique_ptr<aax_test_host::AlgorithmInstance> algorithm;
};
} // namespace melvora::test
