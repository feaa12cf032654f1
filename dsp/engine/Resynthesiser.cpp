/*
 * Turns each analysed frame into one output hop per channel. synthesize checks the frame, pushes
 * it into the ring and lets PlainRegions hold back its plain regions. Each remaining peak is then
 * scaled by its gain and handled by its state; the held regions are passed, and emit
 * inverse-transforms and overlap-adds the sum. Every write to the sum goes through add, subtract
 * or oldestSteady, which first call passPlainBelow, so held regions of earlier peaks enter before
 * it. current and synthSlot carry the peak and the ring slot being worked on into those steps.
 */
#include "dsp/engine/Resynthesiser.h"

#include "dsp/vector/FftInterface.h"
#include "dsp/vector/VectorTable.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float twoPi = 6.2831855f;

bool isPowerOfTwo(int n) noexcept
{
    // n & (n - 1) clears the lowest set bit, so it is 0 only with a single bit: 8 & 7 = 0, but 12
    // & 11 = 8.
    return n > 0 && (n & (n - 1)) == 0;
}
} // namespace

Resynthesiser::~Resynthesiser()
{
    releaseFft();
}

void Resynthesiser::releaseFft() noexcept
{
    if (fft != nullptr)
        destroyFft(fft);
    fft = nullptr;
}

bool Resynthesiser::init(float sampleRateIn, int fftSizeIn, int hopSizeIn, int channelsIn, float ringMsIn)
{
    // The checks are negated so that a NaN sample rate or ring time fails them.
    if (!(std::isfinite(sampleRateIn) && sampleRateIn > 0.0f) || fftSizeIn < 4 || !isPowerOfTwo(fftSizeIn) ||
        hopSizeIn < 1 || hopSizeIn > fftSizeIn || channelsIn < 1 || !(std::isfinite(ringMsIn) && ringMsIn >= 0.0f))
        return false;
    // Frames kept for rebuilding attacks: the ring time plus one frame length of hops, plus one.
    const float ringHops = std::ceil(ringMsIn / 1000.0f * sampleRateIn / static_cast<float>(hopSizeIn));
    // At 44100 Hz, H 512 and 300 ms: ceil(25.84) = 26 ring hops, plus 4096 / 512 + 1 = 9, gives 35
    // frames.
    const float ringFrames = ringHops + static_cast<float>(fftSizeIn / hopSizeIn + 1);
    // Checked as a float before the int cast further down; an infinite or NaN count also fails
    // here.
    if (!(ringFrames <= static_cast<float>(1 << 24)))
        return false;

    // Cleared before anything is resized, so a failure later in init leaves synthesize handing
    // frames straight back.
    initialised = false;
    releaseFft();
    sampleRate = sampleRateIn;
    fftSize = fftSizeIn;
    hopSize = hopSizeIn;
    channels = channelsIn;
    ringMs = ringMsIn;
    bins = fftSize / 2 + 1;
    sections = {channels, bins};

    rotation.resize(bins);
    sections.allocate(scratch);
    lastSteady.init(bins);
    shifter.init(sampleRate, fftSize, hopSize, channels);
    out.init(channels, bins);
    plain.init(bins);
    packed.allocate(fftSize);
    emitter.init(fftSize, hopSize, channels);

    const tvrfVectorTable& table = tvrfTable();
    // Either a nonzero status or a null result counts as failure; fft is left null so releaseFft
    // destroys nothing.
    if (table.createFft(fft, fftSize, 1, 2) != 0 || fft == nullptr)
    {
        fft = nullptr;
        return false;
    }
    // Kept from the same table that created fft, for releaseFft.
    destroyFft = table.destroyFft;
    ring.init(static_cast<int>(ringFrames));
    emitter.computeNorm(fft->getWindow());

    // Same single-precision angles as the analyser's rotation, so the two cancel exactly.
    const float p = static_cast<float>(fftSize - 1) * 0.5f * twoPi / static_cast<float>(fftSize);
    for (int k = 0; k < bins; ++k)
    {
        // Bin k gets e^(-ik p) with p = (N - 1) / 2 * 2π / N; at N = 4, p is 1.5 * π / 2, about
        // 2.356 rad.
        const float kp = static_cast<float>(k) * p;
        const ComplexVector::Element e = rotation.element(k);
        *e.re = std::cos(-kp);
        *e.im = std::sin(-kp);
    }
    initialised = true;
    return true;
}

void Resynthesiser::reset() noexcept
{
    ring.clear();
    emitter.reset();
}

AnalysisFrame* Resynthesiser::synthesize(AnalysisFrame* f, Vector<float>* hop) noexcept
{
    if (!initialised)
        return f;
    if (f == nullptr || !fits(*f))
    {
        for (int c = 0; c < channels; ++c)
            hop[c].fill(0.0f);
        // Nothing enters, so nothing leaves: a frame is handed back only when its slot is taken.
        return f;
    }

    // Read before the push, which stores f in this slot and so ends the old frame's stay.
    AnalysisFrame* leaving = ring.empty() ? nullptr : ring.at(ring.newestIndex() + 1);
    synthSlot = ring.push(*f);
    // Stored so that oldestSteady measures ages from this frame's slot.
    f->synthIndex = synthSlot;
    out.begin(f->spectra.get());

    // When hold fails it holds nothing, so every peak goes through synthesizePeak in order and
    // passAll below passes nothing.
    if (plain.hold(*f, shifter))
    {
        for (int j = 0; j < plain.otherCount(); ++j)
            synthesizePeak(*f, plain.other(j));
    }
    else
    {
        for (int i = 0; i < static_cast<int>(f->peaks.size()); ++i)
            synthesizePeak(*f, i);
    }
    // Must come after every peak and before emit, so the held regions are in the sum that emit
    // packs.
    plain.passAll(synthSlot, out, lastSteady);
    emit(hop);
    // The next frame locks its phases to this one's output.
    shifter.keepOutput(out.channel(0));
    return leaving;
}

bool Resynthesiser::fits(const AnalysisFrame& f) const noexcept
{
    if (f.channels < channels || f.spectra == nullptr || f.frequency.getSize() != bins)
        return false;
    for (int c = 0; c < channels; ++c)
    {
        if (f.spectra[c].getSize() != bins)
            return false;
    }
    return true;
}

void Resynthesiser::synthesizePeak(AnalysisFrame& f, int index) noexcept
{
    // passPlainBelow compares held regions' peak indices with this one.
    current = index;
    SpectralPeak& p = f.peaks[index];
    if (p.gain != 1.0f && sections.inRange(p.start, p.end))
    {
        // Held regions on these bins are passed before the scale, so they add the frame's unscaled
        // bins.
        passPlainBelow(p.start, p.end);
        out.settle(p.start, p.end);
        for (int c = 0; c < channels; ++c)
            f.spectra[c].section(p.start, p.end - p.start + 1).scale(p.gain);
    }
    switch (p.state)
    {
    case peakStateSteady:
        synthesizeSteady(p, f);
        break;
    case peakStateAttack:
        synthesizeAttack(p, f);
        break;
    case peakStateRelease:
        synthesizeRelease(p, f);
        break;
    default:
        break;
    }
}

void Resynthesiser::synthesizeSteady(SpectralPeak& p, AnalysisFrame& f) noexcept
{
    const int first = std::max(p.start, 0);
    const int last = std::min(p.end, bins - 1);
    // Marked whether the region then stays in place or is shifted.
    if (first <= last)
        lastSteady.mark(first, last, synthSlot);
    if (shifter.staysInPlace(p))
    {
        if (sections.inRange(p.start, p.end))
            out.pass(p.start, p.end);
        return;
    }
    const Span span = shifter.shiftRegion(f.spectra.get(), p);
    add(shifter.shiftedSpectra(), span.first, span.last);
}

void Resynthesiser::synthesizeAttack(SpectralPeak& p, const AnalysisFrame& f) noexcept
{
    // Besides the lookup, this passes the held regions on these bins that come earlier, before
    // their history is read.
    const OldestSteady old = oldestSteady(p.start, p.end, f.synthIndex);
    // Nothing to predict from: the region was steady in this very slot R frames ago (age 0), or
    // that slot was emptied by a reset. The onset then passes as it is.
    if (old.age <= 0 || old.frame == nullptr)
    {
        add(f.spectra.get(), p.start, p.end);
        return;
    }
    AnalysisFrame& g = *old.frame;
    const float n = static_cast<float>(fftSize);
    const float low = static_cast<float>(p.start) * sampleRate / n;
    const float high = static_cast<float>(p.end + 1) * sampleRate / n;
    // Times a frequency, this gives the phase turned over age hops: age 2, H 512, 1000 Hz at 44100
    // Hz gives 2π * 1000 * 1024 / 44100, about 145.9 rad.
    const float advance = (twoPi / sampleRate) * static_cast<float>(old.age) * static_cast<float>(hopSize);
    for (const SpectralPeak& q : g.peaks)
    {
        // Only old peaks whose frequency falls within this region's bin edges, start .. end + 1,
        // are rebuilt.
        if (!(low <= q.frequency && q.frequency <= high))
            continue;
        // One bin below the region's start, as shiftRegion reads it.
        const int s1 = std::max(q.start - 1, 0);
        sections.copy(scratch.get(), g.spectra.get(), s1, q.end);
        sections.rotate(scratch.get(), s1, q.end, advance * q.frequency);
        if (shifter.staysInPlace(q))
        {
            add(scratch.get(), s1, q.end);
        }
        else
        {
            // The attack peak takes the old peak's ratio.
            p.ratio = q.ratio;
            const Span s = shifter.shiftRegion(scratch.get(), q);
            add(shifter.shiftedSpectra(), s.first, s.last);
        }
    }
}

void Resynthesiser::synthesizeRelease(const SpectralPeak& p, const AnalysisFrame& f) noexcept
{
    if (shifter.staysInPlace(p))
    {
        add(f.spectra.get(), p.start, p.end);
        return;
    }
    const OldestSteady old = oldestSteady(p.start, p.end, f.synthIndex);
    // No steady prediction to move (its slot was emptied by a reset): pass as with ratio 1.
    if (old.frame == nullptr)
    {
        add(f.spectra.get(), p.start, p.end);
        return;
    }
    AnalysisFrame& g = *old.frame;
    const int s1 = std::max(p.start - 1, 0);
    // The peak's bin is clamped into the spectrum before indexing the old frame's frequencies.
    const float steadyHz = g.frequency[std::clamp(p.bin, 0, bins - 1)];
    sections.copy(scratch.get(), g.spectra.get(), s1, p.end);
    sections.rotate(scratch.get(), s1, p.end,
                    steadyHz * (twoPi / sampleRate) * static_cast<float>(old.age) * static_cast<float>(hopSize));
    // The current bins go in and the advanced steady part comes out, leaving the non-steady part
    // in place; the steady part is then shifted and added.
    add(f.spectra.get(), s1, p.end);
    subtract(scratch.get(), s1, p.end);
    const Span s = shifter.shiftRegion(scratch.get(), p);
    add(shifter.shiftedSpectra(), s.first, s.last);
}

Resynthesiser::OldestSteady Resynthesiser::oldestSteady(int first, int last, int slot) noexcept
{
    passPlainBelow(std::max(first, 0), std::min(last, bins - 1));
    // The history is read with ring.size() alongside this frame's slot; the returned slot indexes
    // the ring.
    const SteadyHistory::Oldest oldest = lastSteady.oldest(first, last, slot, ring.size());
    return {oldest.age, ring.at(oldest.slot)};
}

void Resynthesiser::add(const ComplexVector* src, int a, int b) noexcept
{
    // A span with last < first, or one outside 0 .. bins - 1, adds nothing.
    if (!sections.inRange(a, b))
        return;
    passPlainBelow(a, b);
    out.add(src, a, b);
}

void Resynthesiser::subtract(const ComplexVector* src, int a, int b) noexcept
{
    if (!sections.inRange(a, b))
        return;
    passPlainBelow(a, b);
    out.subtract(src, a, b);
}

void Resynthesiser::passPlainBelow(int a, int b) noexcept
{
    plain.passBelow(a, b, current, synthSlot, out, lastSteady);
}

void Resynthesiser::emit(Vector<float>* hop) noexcept
{
    float* x = packed.getData();
    for (int c = 0; c < channels; ++c)
    {
        // The rotation restores the time origin; packed is reused for each channel, and the
        // emitter advances once after all of them.
        out.packRotated(c, rotation, x);
        emitter.emit(*fft, c, x, hop[c]);
    }
    emitter.advance();
}
