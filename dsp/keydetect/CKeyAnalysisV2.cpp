/*
 * A chroma analysis built on the resonator tuning tracker. Each processBlock takes half a frame:
 * the resonators update the tuning, and the two halves form one FFT frame whose peak-scaled log
 * magnitudes are summed into 12 pitch classes on the current semitone grid. The result enters a
 * moving average of the last historyFrames frames. create checks the octave range and attaches the
 * FFT, and the destructor releases the FFT through the destroy function of the level that made it.
 */
#include "dsp/keydetect/CKeyAnalysisV2.h"

#include "dsp/keydetect/KeyMath.h"
#include "dsp/vector/Dispatch.h"
#include "dsp/vector/FftInterface.h"
#include "dsp/vector/platform/Status.h"
#include "dsp/vector/VectorTable.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace tvrtKeRoN
{
namespace
{
constexpr int hannWindow = 2;
constexpr float semitone = 1.0594631f;
constexpr float quarterTone = 1.0293022f; // sqrt of a semitone
constexpr float silentFrame = 1e-8f;      // mean square
constexpr float peakLevel = 15.0f;
} // namespace

CKeyAnalysisV2::CKeyAnalysisV2(int rate, int requestedBlockSize, int octaves, float tuningHz)
    : CKeyAnalysisIf(rate, requestedBlockSize, octaves, tuningHz)
{
    tvrfInitDispatch(-1);
    frameLength = 2 * blockSize;
    frame.allocate(frameLength);
    spectrum.allocate(frameLength);
    binFrequencies.allocate(binCount);
    // Last: nothing after it throws, so the destructor alone releases it.
    chromaHistory = new CMovingAverage(historyFrames, 12, CMovingAverage::uniform);
    updateBinFrequencies();
}

CKeyAnalysisV2::~CKeyAnalysisV2()
{
    if (fft != nullptr)
        destroyFft(fft);
    delete chromaHistory;
}

int CKeyAnalysisV2::create(CKeyAnalysisV2*& out, int sampleRate, int blockSize, int octaves, float tuningHz)
{
    out = nullptr;
    // The top note must fit under half the rate: at 8192 Hz, four octaves reach 1760 Hz and pass,
    // while six reach 7040 Hz and are refused.
    if (octaves < 1 || octaves > 20 || 110.0 * std::ldexp(1.0, octaves) > 0.5 * sampleRate)
        return tvrfStatus::invalidArgument;
    // The unique_ptr deletes the analysis when the FFT factory refuses, and out is set only on
    // success.
    std::unique_ptr<CKeyAnalysisV2> made(new CKeyAnalysisV2(sampleRate, blockSize, octaves, tuningHz));
    const tvrfVectorTable& table = tvrfTable();
    if (const int refused = table.createFft(made->fft, made->frameLength, 1, hannWindow))
        return refused;
    made->destroyFft = table.destroyFft;
    out = made.release();
    return tvrfStatus::ok;
}

int CKeyAnalysisV2::release(CKeyAnalysisV2*& p) noexcept
{
    if (p == nullptr)
        return tvrfStatus::invalidArgument;
    delete p;
    p = nullptr;
    return tvrfStatus::ok;
}

void CKeyAnalysisV2::updateBinFrequencies() noexcept
{
    // Positions are in FFT bins, the A2 frequency times frameLength / rate: at 8192 Hz with a
    // frame of 8192 and a tuning of 440, the first is bin 110.
    float f = tuningFrequency * 110.0f / 440.0f / static_cast<float>(sampleRate) * static_cast<float>(frameLength);
    for (int i = 0; i < binCount; ++i)
    {
        binFrequencies[i] = f;
        f *= semitone;
    }
}

float CKeyAnalysisV2::getAnalysisDelay() const noexcept
{
    // Half the history plus one frame, each a hop of half a frame: 8 x 4096 / 8192 = 4 seconds at
    // those settings.
    return static_cast<float>(historyFrames / 2 + 1) * static_cast<float>(frameLength / 2) /
           static_cast<float>(sampleRate);
}

float CKeyAnalysisV2::processBlock(const float* block, int length, float* chroma) noexcept
{
    const int half = frameLength / 2;
    // A block of any other length is ignored, and the tuning is returned unchanged.
    if (length != half)
        return tuningFrequency;

    runResonatorBank(block, length);

    // The new block fills the second half for this frame, then moves into the first half so that
    // the next frame overlaps it by half.
    std::copy_n(block, half, frame.getData() + half);
    float frameChromaValues[12] = {};
    frameChroma(frameChromaValues);
    chromaHistory->push(frameChromaValues);
    chromaHistory->weightedAverage(chroma);
    std::copy_n(block, half, frame.getData());
    return tuningFrequency;
}

void CKeyAnalysisV2::frameChroma(float* chroma) noexcept
{
    const auto& table = tvrfTable();
    float energy = 0.0f;
    table.dotProduct(frame.getData(), frame.getData(), &energy, frameLength);
    // A silent frame leaves chroma at the zeros processBlock gave it, so the history still
    // receives a frame.
    if (energy / static_cast<float>(frameLength) < silentFrame)
        return;

    float* magnitudes = spectrum.getData();
    fft->forward(magnitudes, frame.getData());
    table.magnitude(magnitudes, magnitudes, frameLength / 2); // [0] |DC|; the Nyquist value drops out
    float largest = 0.0f;
    int where = 0;
    table.maxIndex(magnitudes, &largest, &where, frameLength / 2);
    if (largest <= 1e-37f)
        table.zero(magnitudes, frameLength / 2);
    else
        table.mulConst(magnitudes, peakLevel / largest, frameLength / 2);
    table.lnFloor(magnitudes, 1.0f, 1.0f, frameLength / 2);
    chromaFromSpectrum(magnitudes, chroma);
    normaliseSum(chroma, 12);
}

void CKeyAnalysisV2::chromaFromSpectrum(float* s, float* chroma) const noexcept
{
    const int bins = frameLength / 2;
    for (int i = 0; i < binCount; ++i)
    {
        const float b = binFrequencies[i];
        const float lo = b / quarterTone;
        const float hi = b * quarterTone;
        // The whole bins from lo to hi, kept within 1 .. bins - 2 so that the edge test below
        // stays in range. Example: b = 110 gives lo 106.87 and hi 113.22, so bins 107 .. 113.
        const int first = std::max(1, static_cast<int>(std::floor(std::ceil(lo) + 0.1f)));
        const int last = std::min(bins - 2, static_cast<int>(std::floor(std::floor(hi) + 0.1f)));
        if (first > last)
            continue;

        // Triangular weights around the bin centre; they stay in the spectrum for the next bins.
        for (int j = first; j <= last; ++j)
            s[j] *= static_cast<float>(j) <= b ? (static_cast<float>(j) - lo) / (b - lo)
                                               : (hi - static_cast<float>(j)) / (hi - b);

        int peak = first;
        for (int j = first + 1; j <= last; ++j)
            if (s[j] > s[peak])
                peak = j;

        // A maximum at the edge of the range belongs to a neighbour's peak.
        const bool notAPeak = (peak == first && s[first - 1] > s[first]) || (peak == last && s[last + 1] > s[last]);
        if (!notAPeak)
            chroma[i % 12] += s[peak];
    }
}

int CKeyAnalysisV2::getChroma(float* chroma) const noexcept
{
    chromaHistory->weightedAverage(chroma);
    normaliseSum(chroma, 12);
    return tvrfStatus::ok;
}

int CKeyAnalysisV2::getOverallChroma(float* chroma) const noexcept
{
    // These means cover every frame pushed so far, not only the recent ones that getChroma
    // averages.
    std::copy_n(chromaHistory->getMeans(), 12, chroma);
    normaliseSum(chroma, 12);
    return tvrfStatus::ok;
}
} // namespace tvrtKeRoN
