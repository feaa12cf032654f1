#include "dsp/engine/Resynthesiser.h"

#include "dsp/vector/ComplexDispatch.h"
#include "dsp/vector/FftInterface.h"
#include "dsp/vector/VectorTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float twoPi = 6.2831855f;
// Bounds for bin arithmetic on floats: far outside any spectrum, far inside int.
constexpr float farBin = 1.0e9f;

// Whole-valued x as an int; NaN counts as far below every bin.
int toBin(float x) noexcept
{
    if (!(x > -farBin))
        return -static_cast<int>(farBin);
    return x > farBin ? static_cast<int>(farBin) : static_cast<int>(x);
}

struct Phasor
{
    float re;
    float im;
};

// e^(i arg z); a zero takes the angle atan2 gives it (0 or pi by the sign of its real part).
Phasor unitPhasor(float x, float y) noexcept
{
    const float m = std::hypot(x, y);
    if (m > 0.0f)
        return {x / m, y / m};
    return {std::copysign(1.0f, x), 0.0f};
}

bool isPowerOfTwo(int n) noexcept
{
    return n > 0 && (n & (n - 1)) == 0;
}

void allocateSpectra(std::unique_ptr<ComplexVector[]>& spectra, int count, int bins)
{
    spectra.reset(new ComplexVector[count]);
    for (int c = 0; c < count; ++c)
        spectra[c].resize(bins);
}

void allocateVectors(std::unique_ptr<Vector<float>[]>& vectors, int count, int size)
{
    vectors.reset(new Vector<float>[count]);
    for (int c = 0; c < count; ++c)
        vectors[c].allocate(size);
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
    if (!(std::isfinite(sampleRateIn) && sampleRateIn > 0.0f) || fftSizeIn < 4 || !isPowerOfTwo(fftSizeIn)
        || hopSizeIn < 1 || hopSizeIn > fftSizeIn || channelsIn < 1
        || !(std::isfinite(ringMsIn) && ringMsIn >= 0.0f))
        return false;
    // Frames kept for rebuilding attacks: the ring time plus one frame length of hops, plus one.
    const float ringHops = std::ceil(ringMsIn / 1000.0f * sampleRateIn / static_cast<float>(hopSizeIn));
    const float ringFrames = ringHops + static_cast<float>(fftSizeIn / hopSizeIn + 1);
    if (!(ringFrames <= static_cast<float>(1 << 24)))
        return false;

    initialised = false;
    releaseFft();
    sampleRate = sampleRateIn;
    fftSize = fftSizeIn;
    hopSize = hopSizeIn;
    channels = channelsIn;
    ringMs = ringMsIn;
    bins = fftSize / 2 + 1;

    rotation.resize(bins);
    allocateSpectra(shifted, channels, bins);
    allocateSpectra(scratch, channels, bins);
    lastSteady.allocate(bins);
    previousOut.resize(bins);
    packed.allocate(fftSize);
    allocateSpectra(out, channels, bins);
    norm.allocate(fftSize);
    frameOut.allocate(fftSize);
    allocateVectors(overlap, channels, fftSize);
    overlapStart = 0;

    const tvrfVectorTable& table = tvrfTable();
    if (table.createFft(fft, fftSize, 1, 2) != 0 || fft == nullptr)
    {
        fft = nullptr;
        return false;
    }
    destroyFft = table.destroyFft;
    ring.init(static_cast<int>(ringFrames));
    computeNorm();

    // Same single-precision angles as the analyser's rotation, so the two cancel exactly.
    const float p = static_cast<float>(fftSize - 1) * 0.5f * twoPi / static_cast<float>(fftSize);
    for (int k = 0; k < bins; ++k)
    {
        const float kp = static_cast<float>(k) * p;
        const ComplexVector::Element e = rotation.element(k);
        *e.re = std::cos(-kp);
        *e.im = std::sin(-kp);
    }
    initialised = true;
    return true;
}

void Resynthesiser::computeNorm()
{
    const tvrfVectorTable& t = tvrfTable();
    const int n = fftSize;
    const int h = hopSize;
    float* w2 = frameOut.getData();
    std::copy_n(fft->getWindow(), n, w2);
    t.mul(w2, w2, n);
    norm.fill(0.0f);
    // After ceil(N/H) rounds, entry i < H holds the window squares of the frames that started 1 ..
    // ceil(N/H) - 1 hops earlier (7 at H = N/8): every frame in the overlap but the newest.
    for (int round = 0; round < (n + h - 1) / h; ++round)
    {
        t.add(norm.getData(), w2, n);
        std::memmove(norm.getData(), norm.getData() + h, static_cast<std::size_t>(n - h) * sizeof(float));
        t.zero(norm.getData() + (n - h), h);
    }
    for (int i = 0; i < n; ++i)
    {
        // The tail entries are 0 and never used; they stay 0 rather than infinite.
        const double sum = norm[i];
        norm[i] = sum == 0.0 ? 0.0f : static_cast<float>(1.0 / sum);
    }
    frameOut.fill(0.0f);
}

void Resynthesiser::reset() noexcept
{
    ring.clear();
    for (int c = 0; c < channels; ++c)
        overlap[c].fill(0.0f);
    overlapStart = 0;
}

void Resynthesiser::add(ComplexVector* dst, ComplexVector* src, int a, int b) noexcept
{
    if (!inRange(a, b))
        return;
    for (int c = 0; c < channels; ++c)
        dst[c].section(a, b - a + 1).add(src[c].section(a, b - a + 1));
}

void Resynthesiser::copy(ComplexVector* dst, ComplexVector* src, int a, int b) noexcept
{
    if (!inRange(a, b))
        return;
    for (int c = 0; c < channels; ++c)
        dst[c].section(a, b - a + 1).copyFrom(src[c].section(a, b - a + 1));
}

void Resynthesiser::rotate(ComplexVector* dst, int a, int b, float theta) noexcept
{
    if (!inRange(a, b))
        return;
    for (int c = 0; c < channels; ++c)
        dst[c].section(a, b - a + 1).rotate(theta);
}

void Resynthesiser::addRun(ComplexVector* src, int a, int b) noexcept
{
    if (!inRange(a, b))
        return;
    for (int c = 0; c < channels; ++c)
        dispatchComplexAdd(src[c].getRe() + 2 * a, out[c].getRe() + 2 * a, out[c].getRe() + 2 * a, b - a + 1);
}

Resynthesiser::Span Resynthesiser::shiftRegion(ComplexVector* src, const SpectralPeak& p) noexcept
{
    const float binHz = sampleRate / static_cast<float>(fftSize);
    float centre = p.frequency / binHz;
    if (!(centre >= 0.0f))
        centre = 0.0f;
    const float d = (p.ratio - 1.0f) * centre; // the shift in bins
    const int s0 = std::max(p.start - 1, 0);
    const float lowEdge = static_cast<float>(s0) + d;
    const float topEdge = static_cast<float>(p.end) + d;
    const int a = std::max(toBin(std::ceil(lowEdge)), 0);
    int b = std::min(toBin(std::floor(topEdge)), bins - 1);

    if (inRange(a, b))
    {
        // Bin j takes the source at j - d, between bins i = j - u and i + 1.
        const int u = toBin(std::ceil(d));
        const float w = static_cast<float>(u) - d;
        for (int c = 0; c < channels; ++c)
        {
            const float* s = src[c].getRe();
            float* dst = shifted[c].getRe();
            for (int i = a - u; i + u <= b; ++i)
            {
                const bool here = i >= 0 && i < bins;
                const bool next = i + 1 >= 0 && i + 1 < bins;
                const float re0 = here ? s[2 * i] : 0.0f;
                const float im0 = here ? s[2 * i + 1] : 0.0f;
                const float re1 = next ? s[2 * i + 2] : 0.0f;
                const float im1 = next ? s[2 * i + 3] : 0.0f;
                dst[2 * (i + u)] = (1.0f - w) * re0 + w * re1;
                dst[2 * (i + u) + 1] = (1.0f - w) * im0 + w * im1;
            }
        }
    }

    // One more bin above when the stretched region overshoots the last whole bin by enough:
    // extrapolated from the top two source bins.
    const float width = static_cast<float>(p.end - p.start + 1);
    if (1.0f - width * (p.ratio - 1.0f) < topEdge - static_cast<float>(b) && b < bins - 1)
    {
        b += 1;
        const int top = std::clamp(p.end, 0, bins - 1);
        const int below = std::clamp(p.end - 1, 0, bins - 1);
        const float t = std::ceil(lowEdge) - lowEdge;
        for (int c = 0; b >= 0 && c < channels; ++c)
        {
            const float* s = src[c].getRe();
            const float m1 = std::hypot(s[2 * top], s[2 * top + 1]);
            const float phi1 = std::atan2(s[2 * top + 1], s[2 * top]);
            const float m0 = std::hypot(s[2 * below], s[2 * below + 1]);
            const float phi0 = std::atan2(s[2 * below + 1], s[2 * below]);
            const float m = (m1 - m0) * t + m1;
            const float phi = (phi1 - phi0) * t + phi1;
            const ComplexVector::Element e = shifted[c].element(b);
            *e.re = m * std::cos(phi);
            *e.im = m * std::sin(phi);
        }
    }

    const float h = static_cast<float>(hopSize);
    if (p.state == peakStateSteady && p.stateChanged)
    {
        // A region just become steady keeps its own phases, advanced by the shift over one hop.
        rotate(shifted.get(), a, b, d * (twoPi / static_cast<float>(fftSize)) * h);
    }
    else if (inRange(a, b))
    {
        // Phase locking: the whole region continues the previous output's phase at the shifted
        // peak, advanced by the shifted frequency over one hop; other channels keep their phase
        // difference to channel 0.
        const int k = std::clamp(toBin(std::round(static_cast<float>(p.bin) * p.ratio)), 0, bins - 1);
        float previousPhase = 0.0f;
        dispatchComplexPhase(previousOut.getRe() + 2 * k, &previousPhase, 1);
        const float theta = h * (p.ratio * p.frequency / sampleRate) * twoPi + previousPhase;
        shifted[0].section(a, b - a + 1).setPhase(theta);
        // Rotating by the unit phasor of s_c conj(s_0) keeps the channels' phase difference
        // without computing either angle.
        const float cosTheta = std::cos(theta);
        const float sinTheta = std::sin(theta);
        const int offset = k - p.bin;
        const float* s0re = src[0].getRe();
        for (int c = 1; c < channels; ++c)
        {
            const float* s = src[c].getRe();
            for (int j = a; j <= b; ++j)
            {
                const int q = std::clamp(j - offset, 0, bins - 1);
                const Phasor u = unitPhasor(s[2 * q], s[2 * q + 1]);
                const Phasor v = unitPhasor(s0re[2 * q], s0re[2 * q + 1]);
                const float dRe = u.re * v.re + u.im * v.im;
                const float dIm = u.im * v.re - u.re * v.im;
                const ComplexVector::Element e = shifted[c].element(j);
                const float m = std::hypot(*e.re, *e.im);
                *e.re = m * (cosTheta * dRe - sinTheta * dIm);
                *e.im = m * (sinTheta * dRe + cosTheta * dIm);
            }
        }
    }
    return {a, b};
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

Resynthesiser::OldestSteady Resynthesiser::oldestSteady(int first, int last, int slot) const noexcept
{
    const int r = ring.size();
    int bestAge = -1;
    int bestSlot = 0;
    for (int b = std::max(first, 0); b <= std::min(last, bins - 1); ++b)
    {
        int age = slot - lastSteady[b];
        if (age < 0)
            age += r;
        if (age > bestAge)
        {
            bestAge = age;
            bestSlot = lastSteady[b];
        }
    }
    return {bestAge, ring.at(bestSlot)};
}

void Resynthesiser::synthesizeAttack(SpectralPeak& p, const AnalysisFrame& f) noexcept
{
    const OldestSteady old = oldestSteady(p.start, p.end, f.synthIndex);
    // Nothing to predict from: the region was steady in this very slot R frames ago (age 0), or
    // that slot was emptied by a reset. The onset then passes as it is.
    if (old.age <= 0 || old.frame == nullptr)
    {
        add(out.get(), f.spectra.get(), p.start, p.end);
        return;
    }
    AnalysisFrame& g = *old.frame;
    const float n = static_cast<float>(fftSize);
    const float low = static_cast<float>(p.start) * sampleRate / n;
    const float high = static_cast<float>(p.end + 1) * sampleRate / n;
    const float advance = (twoPi / sampleRate) * static_cast<float>(old.age) * static_cast<float>(hopSize);
    for (const SpectralPeak& q : g.peaks)
    {
        if (!(low <= q.frequency && q.frequency <= high))
            continue;
        const int s1 = std::max(q.start - 1, 0);
        copy(scratch.get(), g.spectra.get(), s1, q.end);
        rotate(scratch.get(), s1, q.end, advance * q.frequency);
        if (q.ratio == 1.0f)
        {
            add(out.get(), scratch.get(), s1, q.end);
        }
        else
        {
            p.ratio = q.ratio;
            const Span s = shiftRegion(scratch.get(), q);
            add(out.get(), shifted.get(), s.first, s.last);
        }
    }
}

void Resynthesiser::synthesizeRelease(const SpectralPeak& p, const AnalysisFrame& f) noexcept
{
    if (p.ratio == 1.0f)
    {
        add(out.get(), f.spectra.get(), p.start, p.end);
        return;
    }
    const OldestSteady old = oldestSteady(p.start, p.end, f.synthIndex);
    // No steady prediction to move (its slot was emptied by a reset): pass as with ratio 1.
    if (old.frame == nullptr)
    {
        add(out.get(), f.spectra.get(), p.start, p.end);
        return;
    }
    AnalysisFrame& g = *old.frame;
    const int s1 = std::max(p.start - 1, 0);
    const float steadyHz = g.frequency[std::clamp(p.bin, 0, bins - 1)];
    copy(scratch.get(), g.spectra.get(), s1, p.end);
    rotate(scratch.get(), s1, p.end,
           steadyHz * (twoPi / sampleRate) * static_cast<float>(old.age) * static_cast<float>(hopSize));
    add(out.get(), f.spectra.get(), s1, p.end);
    if (inRange(s1, p.end))
    {
        for (int c = 0; c < channels; ++c)
            out[c].section(s1, p.end - s1 + 1).subtract(scratch[c].section(s1, p.end - s1 + 1));
    }
    const Span s = shiftRegion(scratch.get(), p);
    add(out.get(), shifted.get(), s.first, s.last);
}

AnalysisFrame* Resynthesiser::synthesize(AnalysisFrame* f, Vector<float>* hop) noexcept
{
    if (!initialised)
        return f;
    for (int c = 0; c < channels; ++c)
        out[c].zero();
    if (f != nullptr && !fits(*f))
    {
        for (int c = 0; c < channels; ++c)
            hop[c].fill(0.0f);
        return f;
    }
    if (f == nullptr)
    {
        // Nothing enters, so nothing leaves: a frame is handed back only when its slot is taken.
        for (int c = 0; c < channels; ++c)
            hop[c].fill(0.0f);
        return nullptr;
    }

    AnalysisFrame* leaving = ring.empty() ? nullptr : ring.at(ring.newestIndex() + 1);
    const int s = ring.push(*f);
    f->synthIndex = s;

    // Neighbouring steady regions at ratio 1 join one run, added in one pass when the run breaks;
    // every other region is added after the runs before it, as when each is added on its own.
    Span run{0, -1};
    auto flushRun = [&] {
        addRun(f->spectra.get(), run.first, run.last);
        run = {0, -1};
    };
    for (SpectralPeak& p : f->peaks)
    {
        if (p.gain != 1.0f && inRange(p.start, p.end))
        {
            for (int c = 0; c < channels; ++c)
                f->spectra[c].section(p.start, p.end - p.start + 1).scale(p.gain);
        }
        const bool passes = p.state == peakStateSteady && p.ratio == 1.0f && inRange(p.start, p.end);
        if (passes && run.last >= run.first && p.start == run.last + 1)
        {
            run.last = p.end;
        }
        else
        {
            flushRun();
            if (passes)
                run = {p.start, p.end};
        }
        switch (p.state)
        {
        case peakStateSteady:
            for (int b = std::max(p.start, 0); b <= std::min(p.end, bins - 1); ++b)
                lastSteady[b] = s;
            if (p.ratio != 1.0f)
            {
                const Span span = shiftRegion(f->spectra.get(), p);
                add(out.get(), shifted.get(), span.first, span.last);
            }
            break;
        case peakStateAttack:
            synthesizeAttack(p, *f);
            break;
        case peakStateRelease:
            synthesizeRelease(p, *f);
            break;
        default:
            break;
        }
    }
    flushRun();

    const int n = fftSize;
    const int h = hopSize;
    const float* window = fft->getWindow();
    const float inverseScale = 1.0f / static_cast<float>(n); // the inverse does not scale
    for (int c = 0; c < channels; ++c)
    {
        out[c].toPackedTimes(rotation, packed.getData());
        fft->inverse(frameOut.getData(), packed.getData());
        const float* y = frameOut.getData();
        // The overlap is a ring starting at overlapStart: nothing moves between hops.
        float* acc = overlap[c].getData();
        const int wrap = n - overlapStart;
        for (int i = 0; i < wrap; ++i)
            acc[overlapStart + i] += (y[i] * inverseScale) * window[i];
        for (int i = wrap; i < n; ++i)
            acc[i - wrap] += (y[i] * inverseScale) * window[i];
        const int emitted = std::min(h, hop[c].getSize());
        float* dst = hop[c].getData();
        for (int i = 0; i < emitted; ++i)
            dst[i] = acc[(overlapStart + i) & (n - 1)] * norm[i];
        for (int i = 0; i < h; ++i)
            acc[(overlapStart + i) & (n - 1)] = 0.0f;
    }
    overlapStart = (overlapStart + h) & (n - 1);
    // The next frame locks its phases to this one's output.
    previousOut.swap(out[0]);
    return leaving;
}
