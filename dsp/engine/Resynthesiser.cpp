#include "dsp/engine/Resynthesiser.h"

#include "dsp/vector/ComplexDispatch.h"
#include "dsp/vector/FftInterface.h"
#include "dsp/vector/VectorTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr float twoPi = 6.2831855f;
// Bounds for bin arithmetic on floats: far outside any spectrum, far inside int.
constexpr float farBin = 1.0e9f;
// A move within this many bins of a whole number is that whole number. A clean steady tone's
// frequency, and so its ratio, wavers by about 1e-5 bins from frame to frame; a move hovering at a
// whole number would otherwise put the region's edge bins one way in one frame and the other way
// in the next, and a move of 0 would switch an in-tune tone between its own phases (ratio 1) and
// the single locked phase of a shifted region. A move of 0 leaves the region in place, passed as
// with ratio 1. Kept this small so that a tone that only passes through its target (vibrato) is
// rarely caught on the way.
constexpr float wholeBinTolerance = 1.0f / 16384.0f;

// Whole-valued x as an int; NaN counts as far below every bin.
int toBin(float x) noexcept
{
    if (!(x > -farBin))
        return -static_cast<int>(farBin);
    return x > farBin ? static_cast<int>(farBin) : static_cast<int>(x);
}

// std::hypot of two finite floats without the library call. Their squares are exact in double, and
// the library (glibc's hypotf) rounds the double sum's square root to float just so: the same bits
// for every finite pair (none differed among 2e8 random pairs).
float finiteHypot(float x, float y) noexcept
{
    return static_cast<float>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
}

// Infinities and NaN go to the library.
float hypotOf(float x, float y) noexcept
{
    if (!(std::isfinite(x) && std::isfinite(y)))
        return std::hypot(x, y);
    return finiteHypot(x, y);
}

struct Phasor
{
    float re;
    float im;
};

// e^(i arg z); a zero takes the angle atan2 gives it (0 or pi by the sign of its real part).
Phasor unitPhasor(float x, float y) noexcept
{
    const float m = hypotOf(x, y);
    if (m > 0.0f)
        return {x / m, y / m};
    return {std::copysign(1.0f, x), 0.0f};
}

// Re((a + ib)(c + id)), the real part as the complex product forms it.
float realOfProduct(float a, float b, const float* w) noexcept
{
    return a * w[0] - b * w[1];
}

// Rotating by the unit phasor of s_c conj(s_0) keeps the phase difference between a channel and
// channel 0 without computing either angle: e keeps its magnitude and takes the locked phase
// plus that difference.
void lockBin(float* e, const float* sc, const float* s0, Phasor locked) noexcept
{
    const Phasor u = unitPhasor(sc[0], sc[1]);
    const Phasor v = unitPhasor(s0[0], s0[1]);
    const float dRe = u.re * v.re + u.im * v.im;
    const float dIm = u.im * v.re - u.re * v.im;
    const float m = hypotOf(e[0], e[1]);
    e[0] = m * (locked.re * dRe - locked.im * dIm);
    e[1] = m * (locked.im * dRe + locked.re * dIm);
}

// lockBin over count bins into locked[0 .. 2 count), without its branches: hypotOf as for finite
// values, unitPhasor always dividing. Where every value is finite and no source is 0 that is the
// same arithmetic; otherwise the result is not finite: a zero or non-finite source gives a NaN phasor,
// a non-finite e an infinite or NaN magnitude. The loop vectorises (this file is built without errno
// for sqrt). True when every result is finite: then they are lockBin's.
bool lockRun(float* lockedOut, const float* e, const float* sc, const float* s0, int count, Phasor locked) noexcept
{
    for (int j = 0; j < 2 * count; j += 2)
    {
        const float mc = finiteHypot(sc[j], sc[j + 1]);
        const float m0 = finiteHypot(s0[j], s0[j + 1]);
        const float uRe = sc[j] / mc;
        const float uIm = sc[j + 1] / mc;
        const float vRe = s0[j] / m0;
        const float vIm = s0[j + 1] / m0;
        const float dRe = uRe * vRe + uIm * vIm;
        const float dIm = uIm * vRe - uRe * vIm;
        const float m = finiteHypot(e[j], e[j + 1]);
        lockedOut[j] = m * (locked.re * dRe - locked.im * dIm);
        lockedOut[j + 1] = m * (locked.im * dRe + locked.re * dIm);
    }
    // An all-ones exponent marks infinities and NaN.
    std::uint32_t exponents = 0;
    for (int i = 0; i < 2 * count; ++i)
    {
        std::uint32_t bits;
        std::memcpy(&bits, lockedOut + i, sizeof bits);
        exponents |= (bits & 0x7f800000u) == 0x7f800000u ? 1u : 0u;
    }
    return exponents == 0;
}

// True when x holds the bits of 1.0f, which is when x == 1.0f: one integer compare in place of the
// float compare's unordered check.
bool isOne(float x) noexcept
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits == 0x3f800000u;
}

// A steady region that stays in place with gain 1 inside the spectrum: passed as it is. Not
// short-circuited: the flags mix without branching. As unsigned, a negative start or end is past
// every bin.
bool isPlain(const SpectralPeak& p, bool staysInPlace, int bins) noexcept
{
    return (p.state == peakStateSteady) & staysInPlace & isOne(p.gain)
        & (static_cast<unsigned>(p.start) <= static_cast<unsigned>(p.end))
        & (static_cast<unsigned>(p.end) < static_cast<unsigned>(bins));
}

// x[k] = z[k] w[k] for bins from .. to - 1, each product and sum rounded as the table's packed
// spectrum multiply rounds them, so that gathering and rotating in one pass changes no bit. With
// kept, also kept[k] = z[k] + 0 (z's bins settled as sums) in the same pass.
template <bool keep>
void rotatedInto(float* x, const float* z, const float* w, int from, int to, float* kept = nullptr) noexcept
{
    for (int i = 2 * from; i < 2 * to; i += 2)
    {
        const float re = z[i];
        const float im = z[i + 1];
        x[i] = re * w[i] - im * w[i + 1];
        x[i + 1] = re * w[i + 1] + im * w[i];
        if constexpr (keep)
        {
            kept[i] = re + 0.0f;
            kept[i + 1] = im + 0.0f;
        }
    }
}

// The end of the run of equal entries from k: eight bytes compared at a time.
template <typename Byte>
int sameUntil(const Byte* v, int k, int size) noexcept
{
    static_assert(sizeof(Byte) == 1);
    std::uint64_t pattern = 0;
    std::memset(&pattern, static_cast<int>(v[k]), sizeof pattern);
    int end = k + 1;
    for (; end + 8 <= size; end += 8)
    {
        std::uint64_t eight;
        std::memcpy(&eight, v + end, sizeof eight);
        if (eight != pattern)
            break;
    }
    while (end < size && v[end] == v[k])
        ++end;
    return end;
}

// Inserts x, a region that starts at or before the end of r[count - 1], at its place in the start
// order of r[0 .. count); false when it overlaps a neighbour there (the list is then of no use).
// The few regions it passes move up one by one: a library call for them would cost more.
template <typename Region>
bool insertHeld(Region* r, int& count, Region x) noexcept
{
    int j = count;
    for (; j > 0 && r[j - 1].start > x.start; --j)
        r[j] = r[j - 1];
    if ((j > 0 && r[j - 1].end >= x.start) || (j < count && x.end >= r[j + 1].start))
        return false;
    r[j] = x;
    ++count;
    return true;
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
    binSum.allocate(bins);
    plain.allocate(bins + 1); // disjoint regions: at most one per bin, and a spare entry
    others.allocate(bins + 1);
    lockScratch.allocate(2 * bins);
    sumRunEnds.allocate(bins);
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

void Resynthesiser::addToOut(ComplexVector* src, int a, int b) noexcept
{
    if (!inRange(a, b))
        return;
    passPlainBelow(a, b);
    BinSum* sum = binSum.getData();
    for (int k = a; k <= b;)
    {
        const BinSum kind = sum[k];
        int end = k + 1;
        while (end <= b && sum[end] == kind)
            ++end;
        for (int c = 0; c < channels; ++c)
        {
            const float* x = src[c].getRe();
            const float* f = frameSpectra[c].getRe();
            float* o = out[c].getRe();
            // Each as the add kernel would give it on out: x + (what out would hold).
            switch (kind)
            {
            case BinSum::none:
                for (int i = 2 * k; i < 2 * end; ++i)
                    o[i] = x[i] + 0.0f;
                break;
            case BinSum::inOut:
                dispatchComplexAdd(x + 2 * k, o + 2 * k, o + 2 * k, end - k);
                break;
            case BinSum::frameOnly:
                for (int i = 2 * k; i < 2 * end; ++i)
                    o[i] = x[i] + (f[i] + 0.0f);
                break;
            }
        }
        std::fill(sum + k, sum + end, BinSum::inOut);
        k = end;
    }
}

void Resynthesiser::subtractFromOut(ComplexVector* src, int a, int b) noexcept
{
    if (!inRange(a, b))
        return;
    passPlainBelow(a, b);
    for (int c = 0; c < channels; ++c)
    {
        float* o = out[c].getRe() + 2 * a;
        dispatchComplexSub(src[c].getRe() + 2 * a, o, o, b - a + 1);
    }
}

void Resynthesiser::passThrough(int a, int b) noexcept
{
    BinSum* sum = binSum.getData();
    for (int k = a; k <= b;)
    {
        const int end = sameUntil(sum, k, b + 1);
        const BinSum kind = sum[k];
        // Where something already landed (or the bin was passed before), add as the kernel would.
        for (int c = 0; c < channels && kind != BinSum::none; ++c)
        {
            const float* f = frameSpectra[c].getRe();
            float* o = out[c].getRe();
            if (kind == BinSum::frameOnly)
            {
                for (int i = 2 * k; i < 2 * end; ++i)
                    o[i] = f[i] + (f[i] + 0.0f);
            }
            else
            {
                for (int i = 2 * k; i < 2 * end; ++i)
                    o[i] = f[i] + o[i];
            }
        }
        std::fill(sum + k, sum + end, kind == BinSum::none ? BinSum::frameOnly : BinSum::inOut);
        k = end;
    }
}

bool Resynthesiser::holdPlainRegions(const AnalysisFrame& f) noexcept
{
    plainCount = 0;
    otherCount = 0;
    const int n = static_cast<int>(f.peaks.size());
    if (n >= others.getSize())
        return false;
    PlainRegion* r = plain.getData();
    int* other = others.getData();
    // Frequency order is nearly bin order: a plain region that starts past the end of the last one
    // is appended, which keeps the list in start order and disjoint; the others (about one in five)
    // are inserted further down. Branch-free lists otherwise: each peak is written to both, and kept
    // by the one it belongs to (each has a spare entry).
    // Read once: the stores to the lists could otherwise alias them.
    const SpectralPeak* const peaks = f.peaks.data();
    const int binCount = bins;
    int held = 0;
    int listed = 0;
    int lastEnd = -1;
    for (int i = 0; i < n; ++i)
    {
        const SpectralPeak& p = peaks[i];
        const bool plainPeak = isPlain(p, staysInPlace(p), binCount);
        const PlainRegion x{p.start, p.end, i, false};
        r[held] = x;
        other[listed] = i;
        const bool appended = plainPeak & (p.start > lastEnd);
        lastEnd = appended ? p.end : lastEnd;
        held += appended ? 1 : 0;
        listed += plainPeak ? 0 : 1;
        if (plainPeak && !appended && !insertHeld(r, held, x))
            return false;
    }
    plainCount = held;
    otherCount = listed;
    return true;
}

void Resynthesiser::passPlainBelow(int a, int b) noexcept
{
    PlainRegion* const r = plain.getData();
    PlainRegion* const rEnd = r + plainCount;
    // Disjoint and in start order, so their ends are in order too.
    for (PlainRegion* x = std::partition_point(r, rEnd, [a](const PlainRegion& y) { return y.end < a; });
         x != rEnd && x->start <= b; ++x)
    {
        if (x->passed || x->order >= current)
            continue;
        std::fill(lastSteady.getData() + x->start, lastSteady.getData() + x->end + 1, synthSlot);
        passThrough(x->start, x->end);
        x->passed = true;
    }
}

void Resynthesiser::passHeldRegions() noexcept
{
    const PlainRegion* const r = plain.getData();
    // Neighbours merge into one run; a region passed early needs only its steady history again.
    for (int j = 0; j < plainCount;)
    {
        int e = j + 1;
        while (e < plainCount && r[e].start == r[e - 1].end + 1)
            ++e;
        std::fill(lastSteady.getData() + r[j].start, lastSteady.getData() + r[e - 1].end + 1, synthSlot);
        for (int x = j; x < e;)
        {
            if (r[x].passed)
            {
                ++x;
                continue;
            }
            int y = x + 1;
            while (y < e && !r[y].passed)
                ++y;
            passThrough(r[x].start, r[y - 1].end);
            x = y;
        }
        j = e;
    }
    plainCount = 0;
}

void Resynthesiser::settleFrameOnly(int a, int b) noexcept
{
    BinSum* sum = binSum.getData();
    for (int k = a; k <= b; ++k)
    {
        if (sum[k] != BinSum::frameOnly)
            continue;
        for (int c = 0; c < channels; ++c)
        {
            const float* f = frameSpectra[c].getRe();
            float* o = out[c].getRe();
            o[2 * k] = f[2 * k] + 0.0f;
            o[2 * k + 1] = f[2 * k + 1] + 0.0f;
        }
        sum[k] = BinSum::inOut;
    }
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

float Resynthesiser::binShift(const SpectralPeak& p) const noexcept
{
    const float binHz = sampleRate / static_cast<float>(fftSize);
    float centre = p.frequency / binHz;
    if (!(centre >= 0.0f))
        centre = 0.0f;
    const float d = (p.ratio - 1.0f) * centre;
    const float whole = std::round(d);
    return std::fabs(d - whole) <= wholeBinTolerance ? whole : d;
}

bool Resynthesiser::staysInPlace(const SpectralPeak& p) const noexcept
{
    // Ratio 1 first: a peak at an infinite frequency would make its move NaN.
    return isOne(p.ratio) || binShift(p) == 0.0f;
}

Resynthesiser::Span Resynthesiser::shiftRegion(ComplexVector* src, const SpectralPeak& p) noexcept
{
    const float d = binShift(p);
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
        // Sources outside the spectrum count as 0; between them neither bin needs the check.
        const int first = a - u;
        const int last = b - u;
        const int innerFirst = std::min(std::max(first, 0), last + 1);
        const int innerLast = std::max(std::min(last, bins - 2), innerFirst - 1);
        for (int c = 0; c < channels; ++c)
        {
            const float* s = src[c].getRe();
            float* dst = shifted[c].getRe() + 2 * u;
            const auto checked = [&](int from, int to) {
                for (int i = from; i <= to; ++i)
                {
                    const bool here = i >= 0 && i < bins;
                    const bool next = i + 1 >= 0 && i + 1 < bins;
                    const float re0 = here ? s[2 * i] : 0.0f;
                    const float im0 = here ? s[2 * i + 1] : 0.0f;
                    const float re1 = next ? s[2 * i + 2] : 0.0f;
                    const float im1 = next ? s[2 * i + 3] : 0.0f;
                    dst[2 * i] = (1.0f - w) * re0 + w * re1;
                    dst[2 * i + 1] = (1.0f - w) * im0 + w * im1;
                }
            };
            checked(first, innerFirst - 1);
            for (int i = 2 * innerFirst; i < 2 * (innerLast + 1); ++i)
                dst[i] = (1.0f - w) * s[i] + w * s[i + 2];
            checked(innerLast + 1, last);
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
            const float m1 = hypotOf(s[2 * top], s[2 * top + 1]);
            const float phi1 = std::atan2(s[2 * top + 1], s[2 * top]);
            const float m0 = hypotOf(s[2 * below], s[2 * below + 1]);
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
        const float cosTheta = std::cos(theta);
        const float sinTheta = std::sin(theta);
        shifted[0].section(a, b - a + 1).setPhase(cosTheta, sinTheta);
        const Phasor locked{cosTheta, sinTheta};
        const int offset = k - p.bin;
        // Bins whose source q = j - offset lies in the spectrum need no clamp.
        const int innerFirst = std::clamp(offset, a, b + 1);
        const int innerLast = std::max(std::min(b, bins - 1 + offset), innerFirst - 1);
        const float* s0 = src[0].getRe();
        for (int c = 1; c < channels; ++c)
        {
            const float* sc = src[c].getRe();
            float* e = shifted[c].getRe();
            const auto lockClamped = [&](int from, int to) {
                for (int j = from; j <= to; ++j)
                {
                    const int q = std::clamp(j - offset, 0, bins - 1);
                    lockBin(e + 2 * j, sc + 2 * q, s0 + 2 * q, locked);
                }
            };
            lockClamped(a, innerFirst - 1);
            const int count = innerLast - innerFirst + 1;
            const int q0 = innerFirst - offset;
            float* const run = lockScratch.getData();
            if (count > 0 && lockRun(run, e + 2 * innerFirst, sc + 2 * q0, s0 + 2 * q0, count, locked))
                std::copy_n(run, 2 * count, e + 2 * innerFirst);
            else
                lockClamped(innerFirst, innerLast);
            lockClamped(innerLast + 1, b);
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

Resynthesiser::OldestSteady Resynthesiser::oldestSteady(int first, int last, int slot) noexcept
{
    passPlainBelow(std::max(first, 0), std::min(last, bins - 1));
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
        addToOut(f.spectra.get(), p.start, p.end);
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
        if (staysInPlace(q))
        {
            addToOut(scratch.get(), s1, q.end);
        }
        else
        {
            p.ratio = q.ratio;
            const Span s = shiftRegion(scratch.get(), q);
            addToOut(shifted.get(), s.first, s.last);
        }
    }
}

void Resynthesiser::synthesizeRelease(const SpectralPeak& p, const AnalysisFrame& f) noexcept
{
    if (staysInPlace(p))
    {
        addToOut(f.spectra.get(), p.start, p.end);
        return;
    }
    const OldestSteady old = oldestSteady(p.start, p.end, f.synthIndex);
    // No steady prediction to move (its slot was emptied by a reset): pass as with ratio 1.
    if (old.frame == nullptr)
    {
        addToOut(f.spectra.get(), p.start, p.end);
        return;
    }
    AnalysisFrame& g = *old.frame;
    const int s1 = std::max(p.start - 1, 0);
    const float steadyHz = g.frequency[std::clamp(p.bin, 0, bins - 1)];
    copy(scratch.get(), g.spectra.get(), s1, p.end);
    rotate(scratch.get(), s1, p.end,
           steadyHz * (twoPi / sampleRate) * static_cast<float>(old.age) * static_cast<float>(hopSize));
    addToOut(f.spectra.get(), s1, p.end);
    subtractFromOut(scratch.get(), s1, p.end);
    const Span s = shiftRegion(scratch.get(), p);
    addToOut(shifted.get(), s.first, s.last);
}

void Resynthesiser::synthesizePeak(AnalysisFrame& f, int index) noexcept
{
    current = index;
    SpectralPeak& p = f.peaks[index];
    const bool inside = inRange(p.start, p.end);
    if (p.gain != 1.0f && inside)
    {
        passPlainBelow(p.start, p.end);
        settleFrameOnly(p.start, p.end);
        for (int c = 0; c < channels; ++c)
            f.spectra[c].section(p.start, p.end - p.start + 1).scale(p.gain);
    }
    switch (p.state)
    {
    case peakStateSteady:
    {
        const int first = std::max(p.start, 0);
        const int last = std::min(p.end, bins - 1);
        if (first <= last)
            std::fill(lastSteady.getData() + first, lastSteady.getData() + last + 1, synthSlot);
        if (staysInPlace(p))
        {
            if (inside)
                passThrough(p.start, p.end);
        }
        else
        {
            const Span span = shiftRegion(f.spectra.get(), p);
            addToOut(shifted.get(), span.first, span.last);
        }
        break;
    }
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

    AnalysisFrame* leaving = ring.empty() ? nullptr : ring.at(ring.newestIndex() + 1);
    synthSlot = ring.push(*f);
    f->synthIndex = synthSlot;
    frameSpectra = f->spectra.get();
    binSum.fill(BinSum::none);

    if (holdPlainRegions(*f))
    {
        for (int j = 0; j < otherCount; ++j)
            synthesizePeak(*f, others[j]);
    }
    else
    {
        for (int i = 0; i < static_cast<int>(f->peaks.size()); ++i)
            synthesizePeak(*f, i);
    }
    passHeldRegions();
    emit(hop);
    // The next frame locks its phases to this one's output.
    previousOut.swap(out[0]);
    return leaving;
}

void Resynthesiser::emit(Vector<float>* hop) noexcept
{
    const int n = fftSize;
    const int h = hopSize;
    const float* window = fft->getWindow();
    const float* w = rotation.getRe();
    const BinSum* sum = binSum.getData();
    const float inverseScale = 1.0f / static_cast<float>(n); // the inverse does not scale
    for (int c = 0; c < channels; ++c)
    {
        float* o = out[c].getRe();
        const float* f = frameSpectra[c].getRe();
        float* x = packed.getData();
        // Bins 1 .. N/2 - 1 go into the packed layout already multiplied by the rotation, read
        // from wherever their sum lies. A passed bin goes in as x rather than 0 + x, and a bin with
        // nothing as 0 rather than 0 times the rotation: they differ at most in the sign of a zero,
        // which leaves every nonzero value of the inverse transform as it was and is lost in the
        // overlap-add (its sums start at +0).
        // Channel 0's output is kept exact and whole: the next frame reads its phases.
        const int last = bins - 1;
        // The runs of equal sums are found for channel 0 and kept for the others.
        int* const runEnd = sumRunEnds.getData();
        for (int k = 0, run = 0; k < bins; ++run)
        {
            if (c == 0)
                runEnd[run] = sameUntil(sum, k, bins);
            const int end = runEnd[run];
            const int from = std::max(k, 1);
            const int to = std::min(end, last);
            switch (sum[k])
            {
            case BinSum::none:
                if (from < to)
                    std::fill(x + 2 * from, x + 2 * to, 0.0f);
                if (c == 0)
                    std::fill(o + 2 * k, o + 2 * end, 0.0f);
                break;
            case BinSum::inOut:
                rotatedInto<false>(x, o, w, from, to);
                break;
            case BinSum::frameOnly:
                if (c == 0)
                {
                    rotatedInto<true>(x, f, w, from, to, o);
                    // DC and Nyquist lie outside the packed pairs.
                    for (const int edge : {k, end - 1})
                    {
                        if (edge < from || edge >= to)
                        {
                            o[2 * edge] = f[2 * edge] + 0.0f;
                            o[2 * edge + 1] = f[2 * edge + 1] + 0.0f;
                        }
                    }
                }
                else
                {
                    rotatedInto<false>(x, f, w, from, to);
                }
                break;
            }
            k = end;
        }
        const auto binValue = [&](int k, int part) {
            switch (sum[k])
            {
            case BinSum::inOut:
                return o[2 * k + part];
            case BinSum::frameOnly:
                return f[2 * k + part] + 0.0f;
            case BinSum::none:
                break;
            }
            return 0.0f;
        };
        x[0] = realOfProduct(binValue(0, 0), binValue(0, 1), w);
        x[1] = realOfProduct(binValue(last, 0), binValue(last, 1), w + 2 * last);
        fft->inverse(frameOut.getData(), x);
        const float* y = frameOut.getData();
        // The overlap is a ring starting at overlapStart: nothing moves between hops. body(from, to,
        // offset) runs over the pieces of from .. to - 1 that lie in one stretch of it, sample i at
        // position i + offset.
        float* acc = overlap[c].getData();
        const int wrap = n - overlapStart;
        const auto inRing = [&](int from, int to, auto body) {
            if (from >= to)
                return;
            const int split = std::clamp(wrap, from, to);
            body(from, split, overlapStart);
            body(split, to, -wrap);
        };
        const auto windowed = [&](int i) { return (y[i] * inverseScale) * window[i]; };
        // The hop leaves from overlapStart. Its positions take the last H samples of the next frame,
        // whose sums start there: they are written as 0 + the sample, never read, so never zeroed.
        const int fresh = n - h;
        const int emitted = std::min(h, hop[c].getSize());
        float* dst = hop[c].getData();
        inRing(0, std::min(emitted, fresh), [&](int from, int to, int offset) {
            for (int i = from; i < to; ++i)
                dst[i] = (acc[i + offset] + windowed(i)) * norm[i];
        });
        for (int i = fresh; i < emitted; ++i)
            dst[i] = (windowed(i) + 0.0f) * norm[i];
        inRing(h, fresh, [&](int from, int to, int offset) {
            for (int i = from; i < to; ++i)
                acc[i + offset] += windowed(i);
        });
        inRing(std::max(h, fresh), n, [&](int from, int to, int offset) {
            for (int i = from; i < to; ++i)
                acc[i + offset] = windowed(i) + 0.0f;
        });
    }
    overlapStart = (overlapStart + h) & (n - 1);
}
