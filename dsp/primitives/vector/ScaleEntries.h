// The zero and constant-multiply entries' bodies, apart from the other entries so that a build
// without the rest (the SSE2 one, which scales for the real FFT's SSE2 level) takes them alone.
// Included inside a build's anonymous namespace after ElementwiseKernels.h and the build's
// zeroBytes(void*, std::size_t); the checks and their order are those of PrimitiveEntries.h.

std::size_t countOf(int n)
{
    return static_cast<std::size_t>(n);
}

int zeroEntry(float* p, int n)
{
    if (p == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;
    zeroBytes(p, sizeof(float) * countOf(n)); // in size_t: 4n overflows an int from 2^29 floats on
    return primStatus::ok;
}

int mulConstEntry(float c, float* p, int n)
{
    if (p == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;
    if (c == 0.0f) // also -0.0: every element becomes +0.0, infinities and NaN included
        return zeroEntry(p, n);
    if (c != 1.0f)
        elementwise(ConstantSource{c}, p, countOf(n), Multiply{});
    return primStatus::ok;
}
