#include "dsp/engine/Melvora.h"

#include "dsp/engine/ControlLaws.h"
#include "dsp/engine/InputLimit.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
constexpr int ok = melvoraStatus::ok;
constexpr int rejected = melvoraStatus::rejected;

// Analyser settings that no control changes.
constexpr float f0FloorHz = 20.0f;
constexpr int harmonicCount = 40;
constexpr float harmonicToleranceCents = 25.0f;

// Settings after creation.
constexpr float referenceHz = 440.0f;
constexpr float initialSensitivity = 0.25f;
constexpr float initialTransients = 1.0f;
constexpr float initialSmoothingMs = 46.0f;

// Notes are mapped up to here; the analyser corrects harmonics above through their fundamentals.
constexpr float gridTopHz = 3000.0f;
// Half a semitone, as the exponent of 2: region edges 50 cents either side of the centre.
constexpr float halfSemitone = 0.041666668f;

// The alignment counters stay far from int overflow however long the output waits.
constexpr int counterLimit = 1 << 30;

// Reference frequencies of A, both bounds exclusive.
bool validReference(float hz) noexcept
{
    return hz > 340.0f && hz < 540.0f;
}

// Most samples a CBuffSrc holds per channel (a ring of size S holds S - 1).
int holdLimit(const CBuffSrc& buffer) noexcept
{
    return std::min(buffer.getCapacity(), buffer.getRingSize() - 1);
}

// A frame whose channel 0 is silent has no peaks, and the resynthesis builds its output from peak
// regions only: the side of an out-of-phase pair (or a pure DC offset) would vanish. One region
// over every bin passes every channel through unchanged; as a release region with ratio 1 it
// leaves the resynthesiser's steady history alone.
void passUnpeakedFrame(AnalysisFrame& frame, int bins) noexcept
{
    SpectralPeak whole;
    whole.start = 0;
    whole.bin = 0;
    whole.end = bins - 1;
    whole.state = peakStateRelease;
    frame.peaks.push_back(whole); // within the reserved capacity: no allocation
}
} // namespace

Melvora::Melvora(float sampleRateIn, int channelsIn, int fftSizeIn, int hopSizeIn, int blockSizeIn)
    : sampleRate(sampleRateIn),
      fftSize(fftSizeIn),
      hopSize(hopSizeIn),
      channels(channelsIn),
      blockSize(blockSizeIn)
{
}

int Melvora::init()
{
    if (channels < 1 || channels > maxChannels)
        return rejected;
    const int n = fftSize;
    const int h = hopSize;

    if (!midSide.init(n))
        return rejected;
    if (!frameWindow.init(channels, n, h))
        return rejected;
    hopVectors.reset(new Vector<float>[channels]);
    for (int c = 0; c < channels; ++c)
    {
        hopVectors[c].allocate(h);
        hopPointers[c] = hopVectors[c].getData();
    }

    SpectralAnalyserConfig config;
    config.sampleRate = sampleRate;
    config.fftSize = n;
    config.hopSize = h;
    config.channels = channels;
    config.f0Top = f0Top;
    config.transientWindow = transientWindow;
    config.ringMs = ringMs;
    config.vibratoRate = vibratoRate;
    config.vibratoDepth = vibratoDepth;
    config.regionHalfWidth = regionHalfWidth;
    config.trackLength = trackLength;
    if (!analyser.init(config) || !resynthesiser.init(sampleRate, n, h, channels, ringMs))
        return rejected;
    // A frame is taken every hop, reaches the resynthesiser L hops later and leaves its ring R hops
    // after that: L + R + 1 frames are in use at once, one more than the analysis ring holds.
    const int poolSize = analyser.ringLength() + 1;
    if (analyser.lookAheadFrames() + resynthesiser.getRingSize() + 1 > poolSize ||
        !framePool.init(poolSize, n, analyser.peakCapacity(), channels))
        return rejected;

    analyser.setVibratoRate(vibratoRate);
    analyser.setVibratoDepth(vibratoDepth);
    analyser.setTransientWindow(transientWindow);
    analyser.setF0Floor(f0FloorHz);
    analyser.setF0Top(f0Top);
    analyser.setHarmonics(harmonicCount);
    analyser.setHarmonicTolerance(harmonicToleranceCents);
    setPitchCorrect(0.0f);
    restartAlignment();
    inputReference = referenceHz;
    outputReference = referenceHz;
    setSensitivity(initialSensitivity);
    setTransients(initialTransients);
    setSmoothing(initialSmoothingMs);
    gridDirty = true;

    noteShifts.allocate(1, notes);
    noteEnabled.allocate(1, notes);
    std::fill_n(noteEnabled[0], notes, true);
    silentHop.allocate(channels, h);
    inputBuffer.init(channels, 4 * n, n / 2, true);
    outputBuffer.init(channels, 4 * n, 0, true);
    noteRegions.allocate(1, octaves * notes);
    noteRegionCount = 0;
    display.allocate(notes);
    return ok;
}

void Melvora::restartAlignment() noexcept
{
    aligned = false;
    producedCount = -fftSize / 2;
    alignOffset = -getLatency();
}

int Melvora::process(const float* const* in, int n, float** out) noexcept
{
    updateNoteRegions();

    int taken = 0;
    if (in != nullptr && inputBuffer.setInput(in, n))
        taken = n;

    // A hop goes out only when the output buffer can keep it: a caller that feeds more than it
    // takes out fills the output buffer, and the input waits in the input buffer. Hops are read
    // straight into the frame window.
    while (outputBuffer.getAvailable() + hopSize <= holdLimit(outputBuffer) &&
           inputBuffer.read(frameWindow.hopRows(), hopSize))
    {
        const bool produced = processHop();
        if (!aligned && produced)
            producedCount += hopSize;
        outputBuffer.setInput(produced ? hopPointers : silentHop.getRowTable(), hopSize);
        outputBuffer.commit();
    }
    // What the input buffer cannot keep is dropped, oldest first: it never holds on to the
    // caller's block after returning.
    const int excess = inputBuffer.getAvailable() - holdLimit(inputBuffer);
    if (excess > 0)
        inputBuffer.advance(excess);
    inputBuffer.commit();

    if (!aligned)
    {
        if (producedCount >= blockSize)
        {
            // Drop what lies before the emitted sample that the next output position maps to at
            // the latency (the newest producedCount + N/2 samples of the buffer are emitted ones).
            const long long available = outputBuffer.getAvailable();
            const long long drop =
                -alignOffset > blockSize ? available - producedCount : available + alignOffset - producedCount;
            outputBuffer.advance(static_cast<int>(std::clamp(drop, 0LL, available)));
            aligned = true;
            alignOffset = fftSize / 2;
        }
        else
        {
            const long long fed = static_cast<long long>(alignOffset) + taken;
            alignOffset = static_cast<int>(std::min<long long>(fed, counterLimit));
        }
    }

    const int b = std::max(blockSize, 0);
    if (out == nullptr || std::any_of(out, out + channels, [](const float* p) { return p == nullptr; }))
        return 0;
    const bool ready = outputBuffer.getAvailable() >= b;
    if (ready && aligned)
        return outputBuffer.read(out, b) ? b : 0;
    // Until aligned the block is zeros: with blocks longer than the latency the buffer already
    // holds emitted samples there, ahead of their place.
    if (ready)
        outputBuffer.advance(b);
    for (int c = 0; c < channels; ++c)
        std::fill_n(out[c], b, 0.0f);
    return ready ? b : 0;
}

bool Melvora::processHop() noexcept
{
    for (int c = 0; c < channels; ++c)
    {
        Vector<float>::Section samples = frameWindow.hop(c);
        limitInput(samples.getData(), samples.getSize());
    }
    // Mid and side are sums and differences sample by sample: encoding each hop as it arrives
    // gives the frames the values that encoding each whole frame would, for an eighth of the work.
    if (channels == 2)
    {
        Vector<float>::Section mid = frameWindow.hop(0);
        Vector<float>::Section side = frameWindow.hop(1);
        midSide.encode(mid, side);
    }
    frameWindow.push();
    if (!frameWindow.full())
        return false;
    // The pool cannot run dry (checked at init); a null frame would only skip the analysis.
    AnalysisFrame* const frame = framePool.acquire();
    AnalysisFrame* const older = frame != nullptr ? analyser.analyse(*frame, frameWindow.frame()) : nullptr;
    if (older != nullptr && older->peaks.empty())
        passUnpeakedFrame(*older, fftSize / 2 + 1);
    const AnalysisFrame* const leaving = resynthesiser.synthesize(older, hopVectors.get());
    if (leaving != nullptr)
        framePool.release(leaving);
    if (older != nullptr && channels == 2)
        midSide.decode(hopVectors[0], hopVectors[1]);
    frameWindow.pop();
    return older != nullptr;
}

int Melvora::flush(float** out) noexcept
{
    return process(nullptr, 0, out);
}

int Melvora::reset() noexcept
{
    framePool.reset();
    resynthesiser.reset();
    analyser.clearRing();
    frameWindow.clear();
    // Same sizes as at init: the rings are kept, so nothing is allocated.
    outputBuffer.reset(false);
    inputBuffer.reset(false);
    inputBuffer.init(channels, 4 * fftSize, fftSize / 2, true);
    outputBuffer.init(channels, 4 * fftSize, 0, true);
    restartAlignment();
    return ok;
}

int Melvora::setBlockSize(int blockSizeIn) noexcept
{
    blockSize = blockSizeIn;
    return getOutputDelay();
}

int Melvora::getOutputDelay() const noexcept
{
    const long long x = fftSize / 2 + static_cast<long long>(blockSize) - alignOffset - outputBuffer.getAvailable() -
                        inputBuffer.getAvailable();
    const float delay = std::ceil(static_cast<float>(x) / static_cast<float>(hopSize)) * static_cast<float>(hopSize);
    if (!(delay > 0.0f))
        return 0;
    return delay < static_cast<float>(INT_MAX) ? static_cast<int>(delay) : INT_MAX;
}

int Melvora::getLatency() const noexcept
{
    return resynthesiser.latency() + analyser.latency();
}

int Melvora::setNoteShift(int note, float semitones) noexcept
{
    if (!validNote(note) || !std::isfinite(semitones))
        return rejected;
    if (semitones != noteShifts[0][note])
    {
        noteShifts[0][note] = semitones;
        gridDirty = true;
    }
    return ok;
}

float Melvora::getNoteShift(int note) const noexcept
{
    return validNote(note) ? noteShifts[0][note] : 0.0f;
}

int Melvora::setNoteEnabled(int note, bool enabled) noexcept
{
    if (!validNote(note))
        return rejected;
    if (enabled != noteEnabled[0][note])
    {
        noteEnabled[0][note] = enabled;
        gridDirty = true;
    }
    return ok;
}

bool Melvora::isNoteEnabled(int note) const noexcept
{
    return validNote(note) && noteEnabled[0][note];
}

int Melvora::setInputReference(float hz) noexcept
{
    if (!validReference(hz))
        return rejected;
    inputReference = hz;
    return ok;
}

int Melvora::setOutputReference(float hz) noexcept
{
    if (!validReference(hz))
        return rejected;
    outputReference = hz;
    return ok;
}

int Melvora::setSensitivity(float x) noexcept
{
    if (!(x >= 0.0f && x <= 1.0f))
        return rejected;
    const SensitivitySettings s = sensitivitySettings(x);
    analyser.setThresholdDb(s.thresholdDb);
    analyser.setTrackerTolerance(s.trackerToleranceCents);
    analyser.setTrackerHold(s.trackerHoldMs);
    analyser.setHarmonicLimit(s.harmonicLimitHz);
    sensitivity = x;
    return ok;
}

int Melvora::setTransients(float x) noexcept
{
    if (!(x >= 0.0f && x <= 1.5f))
        return rejected;
    const TransientSettings s = transientSettings(x);
    analyser.setTransientThreshold(s.threshold);
    analyser.setTransientHold(s.holdMs);
    analyser.setReleaseGain(s.releaseGain);
    transients = x;
    return ok;
}

int Melvora::setSmoothing(float ms) noexcept
{
    if (!(ms >= 0.0f && ms <= 300.0f))
        return rejected;
    analyser.setSmoothing(ms);
    smoothing = ms;
    return ok;
}

int Melvora::setPitchCorrect(float x) noexcept
{
    if (!(x >= 0.0f && x <= 1.0f))
        return rejected;
    analyser.setPitchCorrect(x);
    return ok;
}

float Melvora::getPitchCorrect() const noexcept
{
    return analyser.getPitchCorrect();
}

void Melvora::getPitchClassDisplay(float* twelve) noexcept
{
    if (twelve == nullptr)
        return;
    analyser.pitchClassDisplay(display, inputReference);
    std::copy_n(display.getData(), notes, twelve);
}

void Melvora::updateNoteRegions() noexcept
{
    if (!gridDirty)
        return;
    // C three octaves and a sixth below the reference A: 32.70 Hz for 440.
    const float base = static_cast<float>(std::pow(2.0, -3.75)) * inputReference;
    const float below = std::exp2(-halfSemitone);
    const float above = std::exp2(halfSemitone);
    PitchRegion* const regions = noteRegions[0];
    int count = 0;
    for (int j = 0; j < notes; ++j)
    {
        const float d = std::exp2(static_cast<float>(j) / 12.0f);
        const float r = std::exp2(noteShifts[0][j] / 12.0f) * outputReference / inputReference;
        for (int o = 0; o < octaves; ++o)
        {
            const float f = std::exp2(static_cast<float>(o)) * base * d;
            if (f > gridTopHz)
                continue;
            regions[count++] = {f, below * f, above * f, r, noteEnabled[0][j]};
        }
    }
    analyser.setRegions(regions, count);
    noteRegionCount = count;
    gridDirty = false;
}
