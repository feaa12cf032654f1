/*
 * Implements the engine interface's factory and its allocation hooks. CreateInstance checks the
 * configuration, picks an FFT size from the sample rate, builds a Melvora with a hop of one eighth
 * of that size, and runs its init. On any failure the engine is destroyed and out is left null.
 * Engines take their memory from engineMemory and return it through tvrfFree.
 */
#include "dsp/engine/MelvoraIf.h"

#include "dsp/engine/containers/EngineMemory.h"
#include "dsp/engine/Melvora.h"

#include <new>

namespace
{
// About 93 ms of audio per frame at every rate band (4096 points at 44.1 kHz).
int fftSizeFor(float sampleRate) noexcept
{
    if (sampleRate < 32000.0f)
        return 2048;
    if (sampleRate < 64000.0f)
        return 4096;
    if (sampleRate < 128000.0f)
        return 8192;
    if (sampleRate < 256000.0f)
        return 16384;
    return 32768;
}
} // namespace

// Melvora is created through this class's operator new, so the hook's alignment must cover it.
static_assert(alignof(Melvora) <= engineMemory::recordAlignment);

void* MelvoraIf::operator new(std::size_t bytes)
{
    return engineMemory::allocateBytes(bytes);
}

void MelvoraIf::operator delete(void* block) noexcept
{
    tvrfFree(block);
}

int MelvoraIf::CreateInstance(MelvoraIf*& out, int blockSize, float sampleRate, int channels)
{
    out = nullptr;
    // Written as a negated range test so that a NaN rate, which fails both comparisons, is refused
    // too.
    if (!(sampleRate >= lowestSampleRate && sampleRate <= highestSampleRate) || channels < 1)
        return melvoraStatus::rejected;
    const int fftSize = fftSizeFor(sampleRate);
    try
    {
        // For example, 48000 Hz falls in the second band, giving fftSize 4096 and a hop of 512.
        Melvora* const engine = new Melvora(sampleRate, channels, fftSize, fftSize / 8, blockSize);
        // out is set before init so that a bad_alloc thrown from init still reaches the catch with
        // the engine to destroy.
        out = engine;
        const int status = engine->init();
        if (status != melvoraStatus::ok)
            DestroyInstance(out);
        return status;
    }
    catch (const std::bad_alloc&)
    {
        if (out != nullptr)
            DestroyInstance(out);
        return melvoraStatus::outOfMemory;
    }
}

int MelvoraIf::DestroyInstance(MelvoraIf*& p)
{
    if (p == nullptr)
        return melvoraStatus::rejected;
    delete p;
    p = nullptr;
    return melvoraStatus::ok;
}
