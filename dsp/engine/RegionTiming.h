#pragma once

// RegionTiming: where the energy of a run of spectrum bins sits in its frame, as the sum of the
// bins' time-reassignment values (TimeReassignment) over bins start .. end, added in bin order
// from +0. The transient detector asks only for the regions it can hear, so the values of the
// others are never computed.
// Thread: one at a time; sum allocates nothing and never throws.

class RegionTiming
{
public:
    virtual float sum(int start, int end) const noexcept = 0;

protected:
    RegionTiming() noexcept = default;
    ~RegionTiming() = default;
    RegionTiming(const RegionTiming&) = default;
    RegionTiming& operator=(const RegionTiming&) = default;
};
