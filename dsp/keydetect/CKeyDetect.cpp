/*
 * Turns incoming audio into key estimates through four stages: pre-processing, a ring of
 * analysis-rate samples, chroma analysis and key recognition. create builds the stages in a fixed
 * order and hands out the detector only when every stage exists. Each process call checks the
 * block with accepts, lets the pre-processor mix, resample and filter it into the ring, then
 * drains every complete block through the analysis and into the recognition's histories. getKey
 * scores the analysis's recent chroma, getOverallKey scores its overall chroma without touching
 * the histories, and fillResult packs the latter; all three read tuningFrequency as left by the
 * latest block.
 */
#include "dsp/keydetect/CKeyDetect.h"

#include "dsp/keydetect/KeyMath.h"
#include "dsp/keydetect/KeyNames.h"
#include "dsp/vector/Dispatch.h"
#include "dsp/vector/platform/PowerOfTwo.h"
#include "dsp/vector/platform/Status.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace tvrtKeRoN
{
namespace
{
constexpr int scoringSet = 1; // the probe-tone profiles name the recent key

// index is -1 whenever no key was found, so keyName must give a name for -1 as well as for 0 ..
// 23.
void writeName(char* field, int index)
{
    std::strcpy(field, keyName(index));
}
} // namespace

// blockSize is both the length of each block drained from the ring and the frame passed to
// CKeyAnalysisV2::create.
CKeyDetect::CKeyDetect() : blockSize(nextPowerOfTwo(4096))
{
}

int CKeyDetect::create(CKeyDetect*& out, int sampleRate, int channels, float tuningHz, bool fastResampler)
{
    out = nullptr;
    // The destructor releases whatever stages were built, on a refusal and on std::bad_alloc alike.
    std::unique_ptr<CKeyDetect> made(new CKeyDetect());
    // A refusal returns while made still owns the detector, so the partly built stages are
    // released and out stays null.
    if (const int refused = made->createStages(sampleRate, channels, tuningHz, fastResampler))
        return refused;
    // out is set only after every stage exists, so a caller never sees a half-built detector.
    out = made.release();
    return tvrfStatus::ok;
}

int CKeyDetect::createStages(int sampleRate, int channels, float tuningHz, bool fastResampler)
{
    // Dispatch is set up first, before any stage that may use the vector routines is built.
    tvrfInitDispatch(-1);
    CRingBuffer::create(ring, ringCapacity);
    blockBuffer.allocate(blockSize);
    // The pre-processor is sized for largestBlock so that its resampler can take any block that
    // accepts lets through.
    if (const int refused =
            CKeyPreProcess::create(preProcess, sampleRate, analysisRate, channels, largestBlock, fastResampler))
        return refused;
    if (const int refused = CKeyAnalysisV2::create(analysis, analysisRate, blockSize, octaves, tuningHz))
        return refused;
    // Recognition is built last and its status becomes the result of the whole build.
    return CKeyRecognition::create(recognition);
}

CKeyDetect::~CKeyDetect()
{
    releaseStages();
}

// The pre-processor and recognition releases null their own pointers and the ring is nulled here,
// so the checks make a second call harmless.
void CKeyDetect::releaseStages() noexcept
{
    if (preProcess != nullptr)
        CKeyPreProcess::release(preProcess);
    if (analysis != nullptr)
        CKeyAnalysisV2::release(analysis);
    if (recognition != nullptr)
        CKeyRecognition::release(recognition);
    if (ring != nullptr)
        ring->destroy(CRingBuffer::destroyRecord);
    ring = nullptr;
}

// The ring keeps at most ringCapacity - 1 samples and at most blockSize - 1 between calls; a block
// that would overfill it, or whose resampled length would outgrow the caller's buffer (in place),
// is refused before anything is touched.
bool CKeyDetect::accepts(int frames) const noexcept
{
    if (frames < 1 || frames > largestBlock)
        return false;
    // Resampling runs in place in the caller's buffer, so the output may not be longer than the
    // input; a source below the analysis rate would upsample and be refused. At 44100 Hz, 4410
    // frames give about 819 samples. With 4095 samples left in the ring, at most 12288 more fit
    // under ringCapacity - 1.
    const int produced = preProcess->outputLength(frames);
    return produced <= frames && ring->getFill() + produced <= ringCapacity - 1;
}

int CKeyDetect::process(float** channels, int frames) noexcept
{
    if (channels == nullptr || !accepts(frames))
        return tvrfStatus::invalidArgument;
    // Only the first getChannels entries are read, so channels must hold at least that many
    // pointers; channels[0] is overwritten with the mono mix.
    for (int c = 0; c < preProcess->getChannels(); ++c)
        if (channels[c] == nullptr)
            return tvrfStatus::invalidArgument;
    // frames becomes the number of samples appended; nothing reads it afterwards, because
    // feedBlocks goes by the ring's fill.
    preProcess->processPlanar(channels, ring, &frames);
    feedBlocks();
    return tvrfStatus::ok;
}

int CKeyDetect::processInterleaved(float* samples, int frames) noexcept
{
    if (samples == nullptr || !accepts(frames))
        return tvrfStatus::invalidArgument;
    preProcess->processInterleaved(samples, ring, &frames);
    feedBlocks();
    return tvrfStatus::ok;
}

void CKeyDetect::feedBlocks() noexcept
{
    // Blocks do not overlap: with 9000 samples in the ring and blocks of 4096, two blocks are
    // analysed and 808 samples wait for the next call.
    while (ring->getFill() >= blockSize)
    {
        ring->peek(blockBuffer.getData(), blockSize);
        ring->advance(blockSize);
        float chroma[12];
        // Every block replaces the tuning estimate, so the reported tuning is always the latest
        // block's.
        tuningFrequency = analysis->processBlock(blockBuffer.getData(), blockSize, chroma);
        // noHistory 0: the block's scores enter both the latest scores and the histories that
        // overallKey averages and votes on.
        recognition->accumulate(chroma, 0);
    }
}

int CKeyDetect::getKey(KeyResult* result, float* chroma) noexcept
{
    if (result == nullptr)
        return tvrfStatus::invalidArgument;
    float recent[12];
    analysis->getChroma(recent);
    float scores[CKeyRecognition::keyCount];
    // scoreChroma normalises recent in place, so the chroma handed back below is the normalised
    // vector.
    recognition->scoreChroma(recent, scores, scoringSet);
    int index = -1;
    // A negative index means argMax found no key; its score is then reported as 0.
    const float best = argMax(scores, &index, CKeyRecognition::keyCount);
    result->keyIndex = index;
    result->keyScore = index >= 0 ? best : 0.0f;
    result->tuningFrequency = tuningFrequency;
    writeName(result->keyName, index);
    if (chroma != nullptr)
        std::copy_n(recent, 12, chroma);

    int candidates[CKeyRecognition::candidateCount];
    float confidences[CKeyRecognition::candidateCount];
    // overallKey refuses until a block has entered the histories; the overall fields then read -1
    // and 0.
    const bool voted = recognition->overallKey(candidates, confidences, nullptr) == tvrfStatus::ok;
    result->overallKeyIndex = voted ? candidates[0] : -1;
    result->overallKeyScore = voted ? confidences[0] : 0.0f;
    writeName(result->overallKeyName, result->overallKeyIndex);
    return tvrfStatus::ok;
}

int CKeyDetect::getOverallKey(KeyResult* result, float* chroma, float* keyScores) noexcept
{
    if (result == nullptr)
        return tvrfStatus::invalidArgument;
    float overall[12];
    analysis->getOverallChroma(overall);
    // noHistory 1 replaces only the latest scores, which also changes candidates 1 .. 3 of the
    // vote below, and leaves the histories as they were.
    recognition->accumulate(overall, 1);
    int candidates[CKeyRecognition::candidateCount];
    float confidences[CKeyRecognition::candidateCount];
    // keyScores is written only when the vote succeeds; otherwise it keeps whatever the caller put
    // there.
    const bool voted = recognition->overallKey(candidates, confidences, keyScores) == tvrfStatus::ok;
    result->keyIndex = voted ? candidates[0] : -1;
    result->keyScore = voted ? confidences[0] : 0.0f;
    result->tuningFrequency = tuningFrequency;
    writeName(result->keyName, result->keyIndex);
    if (chroma != nullptr)
        std::copy_n(overall, 12, chroma);
    return tvrfStatus::ok;
}

int CKeyDetect::fillResult(CtKeRoNResult* result) noexcept
{
    if (result == nullptr)
        return tvrfStatus::invalidArgument;
    // keyScores starts at zero so that a result taken before any analysed block reports zeros
    // rather than stack contents.
    KeyResult record{};
    float chroma[12] = {};
    float keyScores[CKeyRecognition::keyCount] = {};
    // The status is not checked because getOverallKey refuses only a null result, which this call
    // never passes.
    getOverallKey(&record, chroma, keyScores);
    result->setKey(0, record.keyIndex, record.keyScore);
    result->setKey(1, -1, 0.0f);
    result->setChroma(chroma);
    result->setKeyScores(keyScores);
    result->setTuning(record.tuningFrequency);
    result->setNumEntries(0); // the detector keeps no key entries
    return tvrfStatus::ok;
}
} // namespace tvrtKeRoN
