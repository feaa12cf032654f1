// The phase of split float arrays, written once for the builds its list entry names, on the vector primitives' phase
// method (dsp/primitives/vector/PhaseLanes.h: the arctangent, the reciprocal steps and
// the special-value table). Included inside a build's anonymous namespace after PhaseMethod.h.

// Blocks of four from element 0, the last padded with (1, 1), which is never special. Whether a
// block divides exactly depends on its four lanes, so the blocks must start at element 0.
void phaseSplitF32(const float* re, const float* im, float* dst, std::int32_t n)
{
    std::int32_t i = 0;
    const auto block = [](Reg x, Reg y, float* out)
    {
        Reg theta;
        const int marked = phaseOfLanes(x, y, theta);
        if (marked == 0)
            Lanes::storeUnaligned(out, theta);
        else
            storeFixedUpLanes(x, y, theta, marked, out);
    };
    for (; i + 4 <= n; i += 4)
        block(Lanes::loadUnaligned(re + i), Lanes::loadUnaligned(im + i), dst + i);
    if (i < n)
    {
        alignas(16) float x[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        alignas(16) float y[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        alignas(16) float angles[4];
        copyElements(x, re + i, n - i);
        copyElements(y, im + i, n - i);
        block(Lanes::load(x), Lanes::load(y), angles);
        copyElements(dst + i, angles, n - i);
    }
    // As the interleaved phase does: special lanes raise these flags for results the table replaces.
    const unsigned csr = _mm_getcsr();
    if ((csr & (mxcsrInvalid | mxcsrUnderflow)) != 0)
        _mm_setcsr(csr & ~(mxcsrInvalid | mxcsrUnderflow));
}
