// The bodies of the checking entries, written once for every build; the entry list
// (VectorPrimitives.h) calls them. Included last inside a build's anonymous namespace, after
// ElementwiseKernels.h, ComplexSpectrumKernels.h, PackedSpectrumKernels.h and ScaleEntries.h (the
// zero and constant-multiply bodies, and countOf).
//
// Pointers are checked first (null: nullPointer), then the count (below 1: badSize); nothing is
// written on an error. The comparisons of the early returns are ordered: a NaN constant is applied.

// Prefetch hints where they were measured to pay: the SSE builds' two-array kernels one cache line
// ahead of the source, the AVX build's add product four lines ahead once its three arrays outgrow
// 32 KiB together (12 bytes per element).
std::size_t twoArrayPrefetchBytes()
{
    return wideLanes ? 0 : 64;
}

std::size_t addProductPrefetchBytes(std::size_t n)
{
    return wideLanes && 12 * n > 32768 ? 256 : 0;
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
