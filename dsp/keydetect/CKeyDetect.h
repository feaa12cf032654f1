#pragma once

// The key detector behind CtKeRoN_If: pre-processing to 8192 Hz into a ring, then every complete
// block of 4096 samples through the chroma analysis and the key recognition.

#include "dsp/engine/containers/CRingBuffer.h"
#include "dsp/engine/containers/Vector.h"
#include "dsp/keydetect/CKeyAnalysisV2.h"
#include "dsp/keydetect/CKeyPreProcess.h"
#include "dsp/keydetect/CKeyRecognition.h"
#include "dsp/keydetect/CtKeRoN_If.h"
#include "dsp/keydetect/HookAllocated.h"

namespace tvrtKeRoN
{
class CKeyDetect final : public CtKeRoN_If, public HookAllocated
{
public:
    static constexpr int analysisRate = 8192;
    static constexpr int ringCapacity = 16384;
    static constexpr int largestBlock = 16384;
    static constexpr int octaves = 4;

    using HookAllocated::operator new;
    using HookAllocated::operator delete;

    // Builds every stage: 0, or the status of the first stage that refuses (the analysis when the
    // processor level's FFT refuses its frame), out null and nothing kept. std::bad_alloc propagates
    // after what was built is released.
    static int create(CKeyDetect*& out, int sampleRate, int channels, float tuningHz, bool fastResampler);
    ~CKeyDetect() override;

    int process(float** channels, int frames) noexcept override;
    int processInterleaved(float* samples, int frames) noexcept override;
    int getKey(KeyResult* result, float* chroma) noexcept override;
    int getOverallKey(KeyResult* result, float* chroma, float* keyScores) noexcept override;
    int fillResult(CtKeRoNResult* result) noexcept override;

private:
    CKeyDetect();
    int createStages(int sampleRate, int channels, float tuningHz, bool fastResampler);
    bool accepts(int frames) const noexcept;
    void feedBlocks() noexcept;
    void releaseStages() noexcept;

    CKeyPreProcess* preProcess = nullptr;
    CKeyAnalysisV2* analysis = nullptr;
    CKeyRecognition* recognition = nullptr;
    CRingBuffer* ring = nullptr;
    float tuningFrequency = 0.0f;
    Vector<float> blockBuffer;
    int blockSize;
};
} // namespace tvrtKeRoN
