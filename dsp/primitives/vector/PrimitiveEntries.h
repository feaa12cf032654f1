// The bodies of the checking entries, written once for every build; the entry list
// (VectorPrimitives.h) calls them. Included last inside a build's anonymous namespace, after
// ElementwiseKernels.h, ComplexSpectrumKernels.h, PackedSpectrumKernels.h and the build's
// zeroBytes(void*, std::size_t).
//
// Pointers are checked first (null: nullPointer), then the count (below 1: badSize); nothing is
// written on an error. The comparisons of the early returns are ordered: a NaN constant is applied.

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

template <typename Op>
int inPlaceEntry(float* p, int n, const Op& op)
{
    if (p == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;
    elementwise(ArraySource{p, 0}, p, countOf(n), op);
    return primStatus::ok;
}

int thresholdBelowEntry(float* p, int n, float level, float value)
{
    return inPlaceEntry(p, n, FloorAt{level, value});
}

int thresholdAboveEntry(float* p, int n, float level, float value)
{
    return inPlaceEntry(p, n, CeilingAt{level, value});
}

int absEntry(float* p, int n)
{
    return inPlaceEntry(p, n, ClearSign{});
}

int addConstEntry(float c, float* p, int n)
{
    if (p == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;
    if (c != 0.0f)
        elementwise(ConstantSource{c}, p, countOf(n), Add{});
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

template <typename Op>
int twoArrayEntry(const float* src, float* dst, int n)
{
    if (src == nullptr || dst == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;
    elementwise(ArraySource{src, twoArrayPrefetchBytes()}, dst, countOf(n), Op{});
    return primStatus::ok;
}

int addProductEntry(const float* a, const float* b, float* dst, int n)
{
    if (a == nullptr || b == nullptr || dst == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;
    elementwise(PairSource<Multiply>{a, b, addProductPrefetchBytes(countOf(n))}, dst, countOf(n), Add{});
    return primStatus::ok;
}

// Not an entry: the vector table's phase wrap of the levels, which report nothing. dst may equal src.
void wrapPhaseLevel(float* dst, const float* src, int n)
{
    if (dst != nullptr && src != nullptr && n >= 1)
        elementwise(ArraySource{src, 0}, dst, countOf(n), WrapPhase{});
}
