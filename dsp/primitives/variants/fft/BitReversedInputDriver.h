// The forward transform of bit-reversed split input into one SplitComplex4 sequence, every pass in
// the destination. Included after SplitFftDrivers.h in a build whose work area is SplitComplex4.

static_assert(BuildSettings::areaGroup == 4, "the destination is SplitComplex4");

void bitReversedIntoGroups(const float* re, const float* im, std::int64_t size, const float* twiddles, float* dst)
{
    const auto n = static_cast<std::size_t>(size);
    const Area area{dst};
    firstPassBitReversed<-1>(re, im, area, 0, n / 4);
    int radices[16];
    const int count = fftVariantPassPlan(BuildSettings::plan, orderOf(n), radices);
    std::size_t m = 4;
    const float* record = twiddles;
    runPasses<-1>(radices, 0, count, area, 0, n, m, record, AreaSink{area}, true);
}
