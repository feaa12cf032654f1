// The bodies of the statistics and extreme-value entries, written once for every build; the entry
// list (VectorPrimitives.h) calls them. Included inside a build's anonymous namespace after
// PrimitiveEntries.h, StatisticsKernels.h and ExtremeKernels.h.
//
// Pointers first (null: nullPointer), then the count (badSize); nothing is written on an error.
// Outputs are written through memcpy, so they need no alignment either.

int meanEntry(const float* src, int n, float* out, int hint)
{
    if (src == nullptr || out == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;
    storeOne(out, meanKernel(src, countOf(n), hint));
    return primStatus::ok;
}

int stdDevEntry(const float* src, int n, float* out, int hint)
{
    if (src == nullptr || out == nullptr)
        return primStatus::nullPointer;
    if (n < 2)
        return primStatus::badSize;
    storeOne(out, stdDevSelect(src, countOf(n), hint));
    return primStatus::ok;
}

int dotProductEntry(const float* a, const float* b, int n, float* out)
{
    if (a == nullptr || b == nullptr || out == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;
    storeOne(out, dotKernel(a, b, countOf(n)));
    return primStatus::ok;
}

int normL2Entry(const float* src, int n, float* out)
{
    if (src == nullptr || out == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;
    storeOne(out, __builtin_sqrtf(sumSquaresKernel(src, countOf(n))));
    return primStatus::ok;
}

template <float (*Kernel)(const float*, std::size_t)>
int extremeEntry(const float* src, int n, float* value)
{
    if (src == nullptr || value == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;
    storeOne(value, Kernel(src, countOf(n)));
    return primStatus::ok;
}

int maxEntry(const float* src, int n, float* value)
{
    return extremeEntry<maxKernel>(src, n, value);
}

int minEntry(const float* src, int n, float* value)
{
    return extremeEntry<minKernel>(src, n, value);
}

// Without an index output this is the plain extreme's entry, with its checks and status.
template <void (*Kernel)(const float*, std::size_t, float&, std::size_t&), int (*Plain)(const float*, int, float*)>
int extremeIndexEntry(const float* src, int n, float* value, int* index)
{
    if (index == nullptr)
        return Plain(src, n, value);
    if (src == nullptr || value == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;
    float e;
    std::size_t at;
    Kernel(src, countOf(n), e, at);
    storeOne(value, e);
    const int i = static_cast<int>(at); // below n, an int
    std::memcpy(index, &i, sizeof i);
    return primStatus::ok;
}

int maxIndexEntry(const float* src, int n, float* value, int* index)
{
    return extremeIndexEntry<maxIndexKernel, maxEntry>(src, n, value, index);
}

int minIndexEntry(const float* src, int n, float* value, int* index)
{
    return extremeIndexEntry<minIndexKernel, minEntry>(src, n, value, index);
}

int maxEveryEntry(const float* src, float* dst, int n)
{
    if (src == nullptr || dst == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;
    maxEveryKernel(src, dst, countOf(n));
    return primStatus::ok;
}
