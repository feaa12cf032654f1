/*
 * Runs one effect of the loaded module as a host would. The module and its registered descriptor
 * are made once per process through function-local statics. Each instance builds its
 * effect-parameters object from the descriptor's creator, attaches it to its own instance host and
 * drives an algorithm instance of the first component. Chunks travel in records sized exactly to
 * their data.
 */
#include "tests/hosts/aax/melvora/AaxMelvoraInstance.h"

#include "tests/hosts/aax/effect/ChunkRecordBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace melvora::test
{
using namespace aax_test_host;

AaxModuleLoader& aaxModule()
{
    static AaxModuleLoader module(MELVORA_AAX_BUNDLE);
    return module;
}

const TestEffectDescriptor& aaxEffectDescriptor()
{
    static const TestEffectDescriptor* descriptor = []
    {
        // Static as well, so the collection that the returned descriptor pointer comes from
        // outlives the lambda.
        static auto registrationHost = MakeHostObject<TestHost>();
        IACFUnknown* definition = nullptr;
        EXPECT_EQ(aaxModule().registerPlugin(registrationHost.Get(), &definition), 0);
        if (definition != nullptr)
            definition->Release();
        return registrationHost->LastCollection()->Effects().at(0).descriptor.Get();
    }();
    return *descriptor;
}

AaxMelvoraInstance::AaxMelvoraInstance() : instanceHost(MakeHostObject<TestInstanceHost>())
{
    IACFUnknown* created = aaxEffectDescriptor().Creator(aaxCreatorEffectParameters)();
    void* answer = nullptr;
    if (created == nullptr || created->QueryInterface(aax_effect_id::effectParameters, &answer) != 0)
        throw std::runtime_error("no effect-parameters object");
    parameters = static_cast<AAX_IACFEffectParameters*>(answer);
    // Set before AttachHost, so requests made while attaching are already committed back into the
    // effect.
    instanceHost->Automation().OnRequest([this](const std::string& id, double value)
                                         { parameters->ApplyNormalizedValue(id.c_str(), value, 0); });
    if (parameters->AttachHost(instanceHost.Get()) != 0)
        throw std::runtime_error("attach refused");
    algorithm =
        std::make_unique<AlgorithmInstance>(*aaxEffectDescriptor().Components().at(0), instanceHost->Controller());
    parameters->PostParameterPackets();
}

AaxMelvoraInstance::~AaxMelvoraInstance()
{
    // The algorithm goes first, while the effect is still attached; the reference taken by
    // QueryInterface is released last.
    algorithm.reset();
    parameters->DetachHost();
    parameters->Release();
}

std::vector<std::vector<float>> AaxMelvoraInstance::process(const std::vector<std::vector<float>>& input, int blockSize)
{
    const auto samples = static_cast<int>(input.at(0).size());
    std::vector<std::vector<float>> output(input.size(), std::vector<float>(static_cast<std::size_t>(samples)));
    for (int start = 0; start < samples; start += blockSize)
    {
        parameters->PostParameterPackets();
        // The last block may be short: 1000 samples in blocks of 256 give three of 256 and one of
        // 232.
        const int length = std::min(blockSize, samples - start);
        const float* in[] = {input[0].data() + start, input[1].data() + start};
        float* out[] = {output[0].data() + start, output[1].data() + start};
        algorithm->Process(in, out, length);
    }
    return output;
}

std::vector<unsigned char> AaxMelvoraInstance::saveChunk(std::uint32_t chunkId) const
{
    std::uint32_t size = 0;
    if (parameters->ChunkSize(chunkId, &size) != 0)
        return {};
    ChunkRecordBuffer buffer(size);
    buffer.record()->chunkId = chunkId;
    if (parameters->WriteChunk(chunkId, buffer.record()) != 0)
        return {};
    return buffer.data();
}

AcfResult AaxMelvoraInstance::restoreChunk(std::uint32_t chunkId, const std::vector<unsigned char>& data) const
{
    auto buffer = ChunkRecordBuffer::withData(data);
    buffer.record()->chunkId = chunkId;
    return parameters->ReadChunk(chunkId, buffer.record());
}
} // namespace melvora::test
