#include "dsp/engine/PlainRegions.h"

#include "dsp/engine/AnalysisFrame.h"
#include "dsp/engine/FloatBits.h"
#include "dsp/engine/OutputSpectrum.h"
#include "dsp/engine/RegionShifter.h"
#include "dsp/engine/SteadyHistory.h"

#include <algorithm>

namespace
{
// A steady region that stays in place with gain 1 inside the spectrum: passed as it is. Not
// short-circuited: the flags mix without branching. As unsigned, a negative start or end is past
// every bin.
bool isPlain(const SpectralPeak& p, bool staysInPlace, int bins) noexcept
{
    return (p.state == peakStateSteady) & staysInPlace & isOne(p.gain) &
           (static_cast<unsigned>(p.start) <= static_cast<unsigned>(p.end)) &
           (static_cast<unsigned>(p.end) < static_cast<unsigned>(bins));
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
} // namespace

void PlainRegions::init(int binsIn)
{
    plain.allocate(binsIn + 1); // disjoint regions: at most one per bin, and a spare entry
    others.allocate(binsIn + 1);
    bins = binsIn;
    plainCount = 0;
    listed = 0;
}

bool PlainRegions::hold(const AnalysisFrame& f, const RegionShifter& shifter) noexcept
{
    plainCount = 0;
    listed = 0;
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
    int kept = 0;
    int lastEnd = -1;
    for (int i = 0; i < n; ++i)
    {
        const SpectralPeak& p = peaks[i];
        const bool plainPeak = isPlain(p, shifter.staysInPlace(p), binCount);
        const PlainRegion x{p.start, p.end, i, false};
        r[held] = x;
        other[kept] = i;
        const bool appended = plainPeak & (p.start > lastEnd);
        lastEnd = appended ? p.end : lastEnd;
        held += appended ? 1 : 0;
        kept += plainPeak ? 0 : 1;
        if (plainPeak && !appended && !insertHeld(r, held, x))
            return false;
    }
    plainCount = held;
    listed = kept;
    return true;
}

void PlainRegions::passBelow(int a, int b, int current, int slot, OutputSpectrum& out, SteadyHistory& history) noexcept
{
    PlainRegion* const r = plain.getData();
    PlainRegion* const rEnd = r + plainCount;
    // Disjoint and in start order, so their ends are in order too.
    for (PlainRegion* x = std::partition_point(r, rEnd, [a](const PlainRegion& y) { return y.end < a; });
         x != rEnd && x->start <= b; ++x)
    {
        if (x->passed || x->order >= current)
            continue;
        history.mark(x->start, x->end, slot);
        out.pass(x->start, x->end);
        x->passed = true;
    }
}

void PlainRegions::passAll(int slot, OutputSpectrum& out, SteadyHistory& history) noexcept
{
    const PlainRegion* const r = plain.getData();
    // Neighbours merge into one run; a region passed early needs only its steady history again.
    for (int j = 0; j < plainCount;)
    {
        int e = j + 1;
        while (e < plainCount && r[e].start == r[e - 1].end + 1)
            ++e;
        history.mark(r[j].start, r[e - 1].end, slot);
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
            out.pass(r[x].start, r[y - 1].end);
            x = y;
        }
        j = e;
    }
    plainCount = 0;
}
