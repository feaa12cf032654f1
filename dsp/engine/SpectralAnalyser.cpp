/*
 * Turns each hop's input into an analysis frame and drives the sub-analysers that fill it. init
 * checks the config, turns millisecond times into hop counts, sizes the ring from look-ahead,
 * frame length and ring time, creates the FFT, and initialises the sub-analysers in an order where
 * later capacities come from earlier ones. analyse runs a fixed pipeline on each frame: an FFT per
 * channel, channel-0 magnitude, time reassignment and frequency, peaks, transient states, regions,
 * fundamentals, tracking and smoothing. It then returns the frame L0 hops older. Setters either
 * store a value that applyParameters or analyse reads later, or pass it straight to a
 * sub-analyser.
 */
#include "dsp/engine/SpectralAnalyser.h"

#include "dsp/engine/ControlLaws.h"
#include "dsp/engine/FloatOrder.h"
#include "dsp/vector/FftInterface.h"
#include "dsp/vector/VectorTable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <span>

namespace
{
constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;
constexpr int hannWindow = 2;
constexpr int peakHalfWidth = 1;
// Room for more regions than the engine's note grid holds (7 octaves of 12 notes), so that a new
// grid never reallocates on the audio thread.
constexpr int regionCapacity = 128;
// No hop count the analyser sizes anything by may exceed this (over an hour at any rate).
constexpr int maxHops = 1 << 20;

bool isPowerOfTwo(int n) noexcept
{
    // n & (n - 1) clears the lowest set bit, so it is zero only when one bit is set: 4096 passes
    // and 4095 fails. Testing n > 0 first excludes zero and negatives, and keeps n - 1 from
    // overflowing at INT_MIN.
    return n > 0 && (n & (n - 1)) == 0;
}

void sortByCentre(std::vector<PitchRegion>& regions) noexcept
{
    // Orders the regions by isBelow on their centres rather than by operator<. mapRegions relies
    // on this ascending order so that its cursor only moves forward.
    std::sort(regions.begin(), regions.end(),
              [](const PitchRegion& a, const PitchRegion& b) { return isBelow(a.centre, b.centre); });
}
} // namespace

float lookAheadMs(float halfWidthCents, float depthCents, float rateHz) noexcept
{
    // When the half width reaches the vibrato depth, the pitch never leaves the region and no
    // look-ahead is needed. With the defaults (h 50, d 98, r 5.9 Hz), the half period is 84.75 ms
    // and asin(0.510) / (5.9 pi) is 28.89 ms, which leaves about 55.9 ms.
    if (halfWidthCents >= depthCents)
        return 0.0f;
    // Of each half period of a sinusoidal vibrato, the time it spends beyond the region's half width.
    return (1.0f / (2.0f * rateHz) - std::asin(halfWidthCents / depthCents) * (1.0f / (rateHz * pi))) * 1000.0f;
}

SpectralAnalyser::SpectralAnalyser() noexcept = default;

SpectralAnalyser::~SpectralAnalyser()
{
    releaseFft();
}

void SpectralAnalyser::releaseFft() noexcept
{
    // destroyFft is the function recorded from the same table that created fft, so the object is
    // released by its own creator.
    if (fft != nullptr)
        destroyFft(fft);
    fft = nullptr;
}

int SpectralAnalyser::framesFor(float ms) const noexcept
{
    // Before init, hopSize is 0, so every time maps to 0 frames instead of dividing by zero.
    if (hopSize < 1)
        return 0;
    // For example, 23 ms at 44100 Hz with H = 512 is 1014.3 samples, or 1.98 hops, which rounds up
    // to 2.
    const float hops = std::ceil(ms / 1000.0f * sampleRate / static_cast<float>(hopSize));
    // Written as !(hops > 0) so that NaN, zero and negative times all give 0 frames.
    if (!(hops > 0.0f))
        return 0;
    // The count is capped before the int cast, which would overflow for huge or infinite times.
    // init treats a result equal to maxHops as a refusal.
    return hops < static_cast<float>(maxHops) ? static_cast<int>(hops) : maxHops;
}

bool SpectralAnalyser::init(const SpectralAnalyserConfig& config)
{
    // Cleared first, so a failing init leaves analyse refusing every frame, even after an earlier
    // success.
    initialised = false;
    const bool finiteTimes = std::isfinite(config.ringMs) && config.ringMs >= 0.0f &&
                             std::isfinite(config.trackLength) && config.trackLength >= 0.0f &&
                             std::isfinite(config.f0Top);
    // Every check runs before any field is overwritten, so a refused config keeps the previous
    // settings and sub-analysers.
    if (!(std::isfinite(config.sampleRate) && config.sampleRate > 0.0f) || config.fftSize < 4 ||
        !isPowerOfTwo(config.fftSize) || config.hopSize < 1 || config.hopSize > config.fftSize || config.channels < 1 ||
        config.transientWindow < 2 || !finiteTimes)
        return false;

    sampleRate = config.sampleRate;
    fftSize = config.fftSize;
    hopSize = config.hopSize;
    channels = config.channels;
    // A real N-point spectrum has bins from DC to Nyquist: 2049 for N = 4096.
    bins = fftSize / 2 + 1;
    f0Top = config.f0Top;
    transientWindow = config.transientWindow;
    ringMs = config.ringMs;
    // The config seeds both the init-time vibrato values and the live ones that the vibrato
    // setters change later.
    vibratoRate = vibratoRateSet = config.vibratoRate;
    vibratoDepth = vibratoDepthSet = config.vibratoDepth;
    regionHalfWidth = config.regionHalfWidth;
    trackLength = config.trackLength;

    lookAheadTimeMs = lookAheadMs(regionHalfWidth, vibratoDepth, vibratoRate);
    // With the defaults, 55.9 ms at 44100 Hz and H = 512 is 4.81 hops, rounded up to 5. That 5
    // becomes both L0 and the starting L.
    initialLookAhead = lookAhead = framesFor(lookAheadTimeMs);
    // With the defaults, 300 ms is ceil(25.8) = 26 hops, so the ring holds 5 + 4096 / 512 + 26 + 1
    // = 40 frames.
    const int ringHops = framesFor(ringMs);
    const int trackHops = framesFor(trackLength);
    // A count pinned at maxHops means a time too long to size anything by, so init refuses instead
    // of allocating for it.
    if (initialLookAhead == maxHops || ringHops == maxHops || trackHops == maxHops)
        return false;
    // The look-ahead, one frame length of hops and the resynthesis ring time, plus the newest frame.
    const int ringSize = initialLookAhead + fftSize / hopSize + ringHops + 1;

    // Reserves the larger of the fixed capacity and the config's count before assigning.
    // setRegions can then copy up to that many regions without reallocating.
    regions.reserve(std::max(static_cast<std::size_t>(regionCapacity), config.regions.size()));
    regions.assign(config.regions.begin(), config.regions.end());
    sortByCentre(regions);

    const tvrfVectorTable& table = tvrfTable();
    CtvrfFFT_If* created = nullptr;
    // The new FFT goes into a local and is swapped in only on success, so a refused size keeps the
    // previous FFT.
    if (table.createFft(created, fftSize, 1, hannWindow) != 0 || created == nullptr)
        return false;
    releaseFft();
    fft = created;
    destroyFft = table.destroyFft;

    // Each sub-analyser is sized from the values fixed above. A false from any of them returns
    // with initialised still false.
    if (!ring.init(ringSize) || !peakPicker.init(peakHalfWidth, fftSize) ||
        !frequencyEstimator.init(sampleRate, fftSize, hopSize))
        return false;
    // The picker's peak capacity sizes every later stage that keeps per-peak data.
    const int peaks = peakPicker.getCapacity();
    if (!fundamentalDetector.init(sampleRate, peaks, f0Top) ||
        !transientDetector.init(bins, peaks, ringSize, transientWindow))
        return false;
    const int candidateCapacity = fundamentalDetector.candidateCapacity();
    // Track capacity is the candidate capacity times (L0 plus the track-length hops), which is 7
    // times with the defaults. It is computed in long long so the product cannot overflow before
    // the INT_MAX check.
    const long long trackCapacity = static_cast<long long>(candidateCapacity) * (initialLookAhead + trackHops);
    if (trackCapacity > INT_MAX)
        return false;
    const int tracks = static_cast<int>(trackCapacity);
    if (!tracker.init({candidateCapacity, peaks, tracks}, ring) || !smoother.init(peaks, tracks, ringSize) ||
        !timeReassignment.init(fftSize))
        return false;

    // Candidates and phases are sized to their maximum here, so analyse never allocates.
    candidates.allocate(candidateCapacity);
    candidateCount = 0;
    phase.allocate(bins);
    rotation.resize(bins);
    // The resynthesiser undoes this with the same single-precision angles.
    const float p = static_cast<float>(fftSize - 1) * 0.5f * twoPi / static_cast<float>(fftSize);
    // Bin k is turned by k times P, where P = (N - 1) / 2 times 2 pi / N. This is a shift of (N -
    // 1) / 2 samples, which places the time origin at the frame centre. For N = 4, P = 1.5 times
    // pi / 2 = 3 pi / 4.
    for (int k = 0; k < bins; ++k)
    {
        const float kp = static_cast<float>(k) * p;
        const ComplexVector::Element e = rotation.element(k);
        *e.re = std::cos(kp);
        *e.im = std::sin(kp);
    }

    // Pushes the stored settings into the freshly initialised sub-analysers, turning hold times
    // into frames with the new rate and hop.
    applyParameters();
    // Set only after every creation and sub-analyser init has succeeded.
    initialised = true;
    return true;
}

// The sub-analysers start from their own defaults at init; the settings made so far carry over.
void SpectralAnalyser::applyParameters() noexcept
{
    // At this point lookAhead equals L0, because init has just reset it.
    tracker.setLookAheadFrames(lookAhead);
    tracker.setTopHz(f0Top);
    tracker.setToleranceCents(trackerToleranceCents);
    // Hold times are kept in milliseconds and turned into frames only when they are applied, so
    // they follow a new rate or hop after init.
    tracker.setHoldFrames(framesFor(trackerHoldMs));
    transientDetector.setThreshold(transientThreshold);
    transientDetector.setHoldFrames(framesFor(transientHoldMs));
}

bool SpectralAnalyser::fits(const AnalysisFrame& frame, const Vector<float>* input) const noexcept
{
    // Checks every buffer that analyse reads or writes against the sizes fixed at init. A frame
    // with more channels than configured is accepted; one with fewer is not.
    if (input == nullptr || !frame.initialised || frame.spectra == nullptr || frame.channels < channels ||
        frame.magnitude.getSize() != bins || frame.frequency.getSize() != bins || frame.binStates.getSize() != bins ||
        frame.peaks.capacity() < static_cast<std::size_t>(peakPicker.getCapacity()))
        return false;
    // Each input channel needs at least N samples; only the configured channels are checked.
    for (int c = 0; c < channels; ++c)
        if (frame.spectra[c].getSize() != bins || input[c].getSize() < fftSize)
            return false;
    return true;
}

AnalysisFrame* SpectralAnalyser::analyse(AnalysisFrame& frame, const Vector<float>* input) noexcept
{
    // A refused frame returns before ring.push, so neither the ring nor any sub-analyser changes.
    if (!initialised || !fits(frame, input))
        return nullptr;

    // The frame joins the ring first, so the look-ups below find it as the newest and find its
    // predecessor at index - 1.
    frame.index = ring.push(frame);

    // Only channel 0 is read before the move of the origin to the frame centre; the others move
    // as they are unpacked.
    for (int c = 0; c < channels; ++c)
    {
        // The transform writes straight into the frame's spectrum, which is unpacked in place.
        float* const packed = frame.spectra[c].getRe();
        fft->forward(packed, input[c].getData());
        // Channel 0 stays unrotated for now, because the magnitude, time reassignment and phase
        // steps below read its raw spectrum.
        if (c == 0)
            frame.spectra[c].fromPacked(packed);
        else
            frame.spectra[c].fromPackedTimes(packed, rotation);
    }
    frame.spectra[0].magnitude(frame.magnitude);
    // TimeReassignment keeps a pointer to channel 0 and reads it during transient classification.
    // The in-place rotation therefore has to wait until after classify.
    timeReassignment.transform(input[0], frame.spectra[0]);
    frame.spectra[0].phase(phase);
    // The phases come from channel 0 before rotation, into the analyser's own buffer that the
    // estimator reads.
    frequencyEstimator.estimate(phase, frame.frequency);

    // fits() made sure the frame has room for every peak the picker can find.
    peakPicker.pick(frame.magnitude);
    peakPicker.fillPeaks(frame);

    // After an empty ring the frame has no predecessor, so its bins are marked instead of
    // classified against one.
    if (const AnalysisFrame* previous = ring.at(frame.index - 1))
        transientDetector.classify(frame, *previous, timeReassignment);
    else
        frame.binStates.fill(peakStateRelease); // the next frame's regions start in release
    // A select, not a branch: the states of neighbouring peaks follow no pattern to predict.
    for (SpectralPeak& peak : frame.peaks)
        peak.gain = peak.state == peakStateRelease ? releaseGain : peak.gain;

    // Channel 0 is turned to the centred origin only now, after every read that needed its raw
    // spectrum. From here all channels share one origin.
    frame.spectra[0].multiply(rotation);

    // Ratios are first set from the regions. The smoother later overwrites those of tracked
    // fundamentals and their harmonics in the look-ahead frame.
    mapRegions(frame);
    selectCandidates(frame);

    tracker.update(frame, candidates, candidateCount);
    // The settings are gathered afresh on every call, so setter changes take effect at the next
    // hop.
    SmoothingSettings settings;
    settings.lookAheadFrames = lookAhead;
    settings.sampleRate = sampleRate;
    settings.hopSize = hopSize;
    settings.pitchCorrect = pitchCorrect;
    settings.smoothingMs = smoothingMs;
    settings.harmonics = harmonics;
    settings.harmonicLimitHz = harmonicLimitHz;
    settings.harmonicToleranceCents = harmonicTolerance;
    smoother.smoothAndApply(ring, tracker, std::span<const PitchRegion>(regions), settings);

    // The returned frame is always L0 hops back, even when the vibrato setters have lowered L, so
    // latency stays fixed. The result is null while the ring holds no frame that old.
    return ring.at(frame.index - initialLookAhead);
}

void SpectralAnalyser::mapRegions(AnalysisFrame& frame) const noexcept
{
    const int n = static_cast<int>(regions.size());
    // With no regions, every peak keeps the ratio it already has.
    if (n == 0)
        return;
    // The high bound of the last region by centre ends the scan. Peaks come in rising order, so no
    // later peak can fall below it.
    const float top = regions[static_cast<std::size_t>(n - 1)].high;
    int k = 0; // peaks come in frequency order, so the cursor never moves back
    for (SpectralPeak& peak : frame.peaks)
    {
        const float f = peak.frequency;
        if (f > top)
            return;
        // k keeps its place from one peak to the next. With regions [100, 110) and [110, 120), a
        // peak at 105 stops at k = 0, and a peak at 115 moves k to 1 and matches there.
        for (; k < n; ++k)
        {
            const PitchRegion& region = regions[static_cast<std::size_t>(k)];
            if (f < region.low)
                break;
            if (f < region.high)
            {
                // A NaN frequency fails every comparison and runs k to the end. Because NaN peaks
                // come last, no valid peak is skipped.
                peak.ratio = correctedRatio(region, f, pitchCorrect);
                break;
            }
        }
    }
}

void SpectralAnalyser::selectCandidates(const AnalysisFrame& frame) noexcept
{
    // The detector fills candidates with peak indices and a count. The two passes below compact
    // that array in place and keep its order.
    fundamentalDetector.detect(frame, candidates, candidateCount);
    int kept = 0;
    float strongest = 0.0f;
    for (int i = 0; i < candidateCount; ++i)
    {
        const int p = candidates[i];
        // Fundamentals below f0Floor are dropped. The strongest salience is then taken from the
        // survivors only.
        if (frame.peaks[static_cast<std::size_t>(p)].frequency < f0Floor)
            continue;
        candidates[kept++] = p;
        strongest = std::max(strongest, fundamentalDetector.salienceOf(p));
    }
    candidateCount = kept;

    // thresholdDb becomes an amplitude factor: -10 dB gives 10^-0.5, about 0.316, so any candidate
    // below 31.6 % of the strongest salience goes.
    const float limit = std::pow(10.0f, thresholdDb / 20.0f) * strongest;
    kept = 0;
    // The test !(s < limit) keeps a salience equal to the limit. With no survivors, the count is 0
    // and nothing is tested.
    for (int i = 0; i < candidateCount; ++i)
        if (!(fundamentalDetector.salienceOf(candidates[i]) < limit))
            candidates[kept++] = candidates[i];
    candidateCount = kept;
}

void SpectralAnalyser::clearRing() noexcept
{
    ring.clear();
}

int SpectralAnalyser::latency() const noexcept
{
    // Half a frame for the window centre plus L0 hops. With the defaults that is 2048 + 5 times
    // 512 = 4608 samples, unaffected by the vibrato setters.
    return fftSize / 2 + initialLookAhead * hopSize;
}

int SpectralAnalyser::ringLength() const noexcept
{
    return ring.size();
}

int SpectralAnalyser::lookAheadFrames() const noexcept
{
    return lookAhead;
}

int SpectralAnalyser::peakCapacity() const noexcept
{
    return peakPicker.getCapacity();
}

void SpectralAnalyser::setRegions(const PitchRegion* r, int count) noexcept
{
    // The count is clamped to the room reserved at init, so assign never reallocates. A null
    // pointer or a negative count empties the list.
    const int n = r == nullptr ? 0 : std::clamp(count, 0, static_cast<int>(regions.capacity()));
    regions.assign(r, r + n);
    sortByCentre(regions);
}

void SpectralAnalyser::pitchClassDisplay(Vector<float>& twelve, float reference) const noexcept
{
    twelve.fill(0.0f);
    // candidates belong to the newest frame, so that is the frame whose peaks are read.
    const AnalysisFrame* newest = ring.empty() ? nullptr : ring.at(ring.newestIndex());
    if (newest == nullptr || twelve.getSize() < 12)
        return;
    for (int i = 0; i < candidateCount; ++i)
    {
        const SpectralPeak& peak = newest->peaks[static_cast<std::size_t>(candidates[i])];
        // ln over ln 2 gives octaves, times 12 gives semitones, with the reference at note 69. For
        // example, reference 440 and a 261.63 Hz peak give about 60.0, which is class 0.
        const float note = std::log(peak.frequency / reference) * 12.0f / 0.6931472f + 69.0f;
        const float nearest = std::round(note); // half away from zero
        // A zero or negative frequency or reference gives an infinite or NaN note, which is
        // skipped.
        if (!std::isfinite(nearest))
            continue;
        // fmod keeps the sign of a negative note, so 12 is added back: note -3 gives -3, then
        // class 9.
        float pitchClass = std::fmod(nearest, 12.0f);
        if (pitchClass < 0.0f)
            pitchClass += 12.0f;
        twelve[static_cast<int>(pitchClass)] += peak.magnitude;
    }
    // Normalised by the sum of absolute values in double. An all-zero result stays zero instead of
    // dividing by 0.
    double sum = 0.0;
    for (int c = 0; c < 12; ++c)
        sum += std::fabs(static_cast<double>(twelve[c]));
    if (sum > 0.0)
        for (int c = 0; c < 12; ++c)
            twelve[c] = static_cast<float>(twelve[c] / sum);
}

void SpectralAnalyser::updateLookAhead() noexcept
{
    // Uses the live vibrato values, but the region half width that init stored.
    lookAheadTimeMs = lookAheadMs(regionHalfWidth, vibratoDepthSet, vibratoRateSet);
    // Frames are handed on L0 hops old, so their ratios must be decided by then.
    lookAhead = std::min(framesFor(lookAheadTimeMs), initialLookAhead);
    // Only the tracker is told now. analyse hands the new L to the smoother on its next call.
    tracker.setLookAheadFrames(lookAhead);
}

void SpectralAnalyser::setVibratoRate(float hz) noexcept
{
    vibratoRateSet = hz;
    updateLookAhead();
}

void SpectralAnalyser::setVibratoDepth(float cents) noexcept
{
    vibratoDepthSet = cents;
    updateLookAhead();
}

void SpectralAnalyser::setTransientWindow(int n) noexcept
{
    // Not stored, so a later init applies the config's transientWindow instead.
    transientDetector.setTransientWindow(n);
}

void SpectralAnalyser::setF0Floor(float hz) noexcept
{
    // Read by selectCandidates from the next analysed frame on.
    f0Floor = hz;
}

void SpectralAnalyser::setF0Top(float hz) noexcept
{
    // The stored f0Top is left alone, so after a later init, applyParameters sends the config's
    // value instead.
    tracker.setTopHz(hz);
    fundamentalDetector.setF0Top(hz);
}

void SpectralAnalyser::setHarmonics(int n) noexcept
{
    harmonics = n;
}

void SpectralAnalyser::setHarmonicTolerance(float cents) noexcept
{
    harmonicTolerance = cents;
}

void SpectralAnalyser::setThresholdDb(float db) noexcept
{
    thresholdDb = db;
}

void SpectralAnalyser::setTrackerTolerance(float cents) noexcept
{
    trackerToleranceCents = cents;
    // Stored as well as passed on, so applyParameters restores it after a later init.
    tracker.setToleranceCents(cents);
}

void SpectralAnalyser::setTrackerHold(float ms) noexcept
{
    trackerHoldMs = ms;
    // Stored in milliseconds so that a later init can convert it again with the new rate and hop.
    tracker.setHoldFrames(framesFor(ms));
}

void SpectralAnalyser::setHarmonicLimit(float hz) noexcept
{
    harmonicLimitHz = hz;
}

void SpectralAnalyser::setTransientThreshold(float t) noexcept
{
    transientThreshold = t;
    // Stored as well as passed on, so applyParameters restores it after a later init.
    transientDetector.setThreshold(t);
}

void SpectralAnalyser::setTransientHold(float ms) noexcept
{
    transientHoldMs = ms;
    // Stored in milliseconds so that a later init can convert it again with the new rate and hop.
    transientDetector.setHoldFrames(framesFor(ms));
}

void SpectralAnalyser::setReleaseGain(float g) noexcept
{
    // analyse gives this gain to every peak whose state is release.
    releaseGain = g;
}

void SpectralAnalyser::setSmoothing(float ms) noexcept
{
    smoothingMs = ms;
}

void SpectralAnalyser::setPitchCorrect(float x) noexcept
{
    // Read by mapRegions and by the smoother through the settings built in analyse.
    pitchCorrect = x;
}

float SpectralAnalyser::getPitchCorrect() const noexcept
{
    return pitchCorrect;
}
