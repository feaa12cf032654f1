#pragma once

// Runs audio through a whole engine the way the processor does: an engine made by the factory and
// destroyed with the handle, fed whole blocks of one size, one process call each.

#include "dsp/engine/Melvora.h"

#include <vector>

namespace engineRun
{
using Audio = std::vector<std::vector<float>>; // per channel

class EngineHandle
{
public:
    EngineHandle(int blockSize, float sampleRate, int channels)
    {
        status = MelvoraIf::CreateInstance(engine, blockSize, sampleRate, channels);
    }
    ~EngineHandle()
    {
        if (engine != nullptr)
            MelvoraIf::DestroyInstance(engine);
    }
    EngineHandle(const EngineHandle&) = delete;
    EngineHandle& operator=(const EngineHandle&) = delete;

    MelvoraIf& operator*() const { return *engine; }
    MelvoraIf* operator->() const { return engine; }
    Melvora& concrete() const { return dynamic_cast<Melvora&>(*engine); }

    MelvoraIf* engine = nullptr;
    int status = -1;
};

struct Processed
{
    Audio out;                 // every sample returned, zero blocks included
    std::vector<int> returned; // per call
};

// Feeds whole blocks of blockSize samples per channel; a shorter tail is left out.
inline Processed run(MelvoraIf& engine, const Audio& in, int blockSize)
{
    const int channels = static_cast<int>(in.size());
    const int total = static_cast<int>(in[0].size()) / blockSize * blockSize;
    Processed r;
    r.out.assign(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(total)));
    std::vector<const float*> inPointers(static_cast<std::size_t>(channels));
    std::vector<float*> outPointers(static_cast<std::size_t>(channels));
    for (int position = 0; position < total; position += blockSize)
    {
        for (int c = 0; c < channels; ++c)
        {
            inPointers[c] = in[c].data() + position;
            outPointers[c] = r.out[c].data() + position;
        }
        r.returned.push_back(engine.process(inPointers.data(), blockSize, outPointers.data()));
    }
    return r;
}
} // namespace engineRun
