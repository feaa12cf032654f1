// The bodies of the statistics and extreme-value entries, written once for every build; the entry
// list (VectorPrimitives.h) calls them. Included inside a build's anonymous namespace after
// PrimitiveEntries.h, StatisticsKernels.h and ExtremeKernels.h.
//
// Pointers first (null: nullPointer), then the count (badSize); nothing is written on an error.
// Outputs are written through memcpy, so they need no alignment either.

constexpr int fastSummation = 1;

void storeIndex(int* index, std::size_t i)
{
    const int value = static_cast<int>(i);
    std::memcpy(index, &value, sizeof value);
}

int meanEntry(const float* src, int n, float* out, int hint)
{
    if (src == nullptr || out == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;
    const double sum = hint == fastSummation ? fastSum(src, countOf(n)) : accurateSum(Elements{src}, countOf(n));
    // The sum is rounded to float before the division, whichever summation made it.
    storeOne(out, static_cast<float>(static_cast<double>(static_cast<float>(sum)) / n));
    return primStatus::ok;
}

int stdDevEntry(const float* src, int n, float* out, int hint)
{
    if (src == nullptr || out == nullptr)
        return primStatus::nullPointer;
    if (n < 2)
        return primStatus::badSize;
    const std::size_t count = countOf(n);
    const Moments m = hint == fastSummation ? fastMoments(src, count)
                                            : Moments{accurateSum(Elements{src}, count), accurateSum(Squares{src}, count)};
    storeOne(out, standardDeviation(m, count));
    return primStatus::ok;
}

int dotProductEntry(const float* a, const float* b, int n, float* out)
{
    if (a == nullptr || b == nullptr || out == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;
    storeOne(out, dotProduct(a, b, countOf(n)));
    return primStatus::ok;
}

int normL2Entry(const float* src, int n, float* out)
{
    if (src == nullptr || out == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;
    storeOne(out, __builtin_sqrtf(sumOfSquares(src, countOf(n))));
    return primStatus::ok;
}

template <typename Order>
int extremeEntry(const float* src, int n, float* value)
{
    if (src == nullptr || value == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;
    storeOne(value, extremeOf<Order>(src, countOf(n)));
    return primStatus::ok;
}

// Without an index output this is the plain extreme, with that entry's checks and status.
template <typename Order>
int extremeIndexEntry(const float* src, int n, float* value, int* index)
{
    if (index == nullptr)
        return extremeEntry<Order>(src, n, value);
    if (src == nullptr || value == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;
    float e;
    std::size_t at;
    extremeWithIndex<Order>(src, countOf(n), e, at);
    storeOne(value, e);
    storeIndex(index, at);
    return primStatus::ok;
}
