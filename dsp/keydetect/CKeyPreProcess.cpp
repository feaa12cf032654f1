/*
 * Turns each incoming block into a mono, resampled, high-pass-filtered signal and appends it to
 * the detector's ring. create picks one of two resamplers, either the Hermite fast one or the sinc
 * one, sizes it for the largest block, and adds a high-pass equaliser running at the output rate.
 * Both process methods first sum the channels into the front of the caller's buffer and then share
 * resampleAndFilter, which resamples and filters in that buffer and writes the result to the ring.
 * outputLength asks the active resampler for the exact count beforehand, so callers can check ring
 * space and buffer length first.
 */
#include "dsp/keydetect/CKeyPreProcess.h"

#include "dsp/keydetect/ResamplerFactory.h"
#include "dsp/vector/platform/Status.h"

#include <new>

namespace tvrtKeRoN
{
CKeyPreProcess::CKeyPreProcess(int inRate, int outRate, int channelCount, bool fastMode)
    : channels(channelCount),
      inputRate(inRate),
      outputRate(outRate),
      fast(fastMode)
{
}

CKeyPreProcess::~CKeyPreProcess()
{
    delete fastResampler;
    releaseResampler(sincResampler);
    CEQ::release(equaliser);
}

int CKeyPreProcess::create(CKeyPreProcess*& out, int inputRate, int outputRate, int channels, int largestBlock,
                           bool fast)
{
    out = nullptr;
    // This allocation sits outside the try block: if it throws, nothing has been made yet.
    auto* p = new CKeyPreProcess(inputRate, outputRate, channels, fast);
    try
    {
        if (fast)
        {
            // One channel is enough because the input is mixed to mono before resampling.
            p->fastResampler = new CFastResample(1, largestBlock, CFastResample::hermite);
            p->fastResampler->allocate();
        }
        else if (createResampler(p->sincResampler, sincQuality, largestBlock, 1, resampleFloatType, false) != 0)
        {
            // No sinc resampler could be made: the partly built object is deleted and out stays
            // null.
            delete p;
            return tvrfStatus::memoryExhausted;
        }
        // The equaliser runs at the output rate because it filters the already resampled signal.
        CEQ::create(p->equaliser, outputRate, 1, CEQ::highPass);
        p->equaliser->setParams(equaliserHz, 0.0f, 1.0f);
    }
    catch (const std::bad_alloc&)
    {
        // The destructor frees whichever of the resamplers and the equaliser already exist, then
        // the exception continues.
        delete p;
        throw;
    }
    out = p;
    return tvrfStatus::ok;
}

int CKeyPreProcess::release(CKeyPreProcess*& p) noexcept
{
    if (p == nullptr)
        return tvrfStatus::invalidArgument;
    delete p;
    p = nullptr;
    return tvrfStatus::ok;
}

int CKeyPreProcess::outputLength(int frames) const noexcept
{
    // step counts input frames per output sample; 44100 Hz into 8192 Hz gives about 5.38.
    const float step = static_cast<float>(inputRate) / static_cast<float>(outputRate);
    return fast ? fastResampler->outputCount(frames, step)
                : sincResampler->getOutputLength(frames, static_cast<float>(inputRate), static_cast<float>(outputRate));
}

void CKeyPreProcess::resampleAndFilter(float* mono, CRingBuffer* ring, int* frames) noexcept
{
    if (fast)
    {
        // The same buffer is both input and output, so the resampled signal replaces the mono mix.
        float* io[1] = {mono};
        *frames =
            fastResampler->process(io, *frames, io, static_cast<float>(inputRate) / static_cast<float>(outputRate));
    }
    else
    {
        *frames = sincResampler->process(mono, mono, static_cast<float>(inputRate), static_cast<float>(outputRate), 1,
                                         *frames);
    }
    // The filter runs only over the new count, not the original frame count.
    equaliser->processInterleaved(mono, mono, *frames);
    // The ring is not checked for space here; accepts in the detector has checked it beforehand.
    ring->write(mono, *frames);
}

int CKeyPreProcess::processPlanar(float** channelBuffers, CRingBuffer* ring, int* frames) noexcept
{
    float* mono = channelBuffers[0];
    // Channel 0 already holds its own samples, so summing starts at channel 1; the sum is not
    // scaled.
    for (int c = 1; c < channels; ++c)
        for (int j = 0; j < *frames; ++j)
            mono[j] += channelBuffers[c][j];
    resampleAndFilter(mono, ring, frames);
    return tvrfStatus::ok;
}

int CKeyPreProcess::processInterleaved(float* samples, CRingBuffer* ring, int* frames) noexcept
{
    // Front to back in place: frame j is read at j * channels >= j before it is overwritten.
    for (int j = 0; j < *frames; ++j)
    {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c)
            sum += samples[j * channels + c];
        samples[j] = sum;
    }
    resampleAndFilter(samples, ring, frames);
    return tvrfStatus::ok;
}
} // namespace tvrtKeRoN
