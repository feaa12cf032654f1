// The reductions by summation (mean, standard deviation, dot product, sum of squares), written once
// over the lane operations of the build that includes this file inside its anonymous namespace,
// after ElementwiseKernels.h.
//
// Every kernel reads its arrays with unaligned loads from element 0 on, so the order of summation,
// and with it the rounding, depends on the length and the build but never on the address.

// The terms of a sum: the elements, their squares, or the products of two arrays' elements; as
// lanes and as single floats in single precision, and where the accurate sums need them in double.
struct Elements
{
    const float* p;

    Reg lanes(std::size_t i) const { return Lanes::loadUnaligned(p + i); }
    float one(std::size_t i) const { return loadOne(p + i); }
    double exact(std::size_t i) const { return loadOne(p + i); }
};

struct Squares
{
    const float* p;

    Reg lanes(std::size_t i) const
    {
        const Reg v = Lanes::loadUnaligned(p + i);
        return Lanes::mul(v, v);
    }
    float one(std::size_t i) const { return loadOne(p + i) * loadOne(p + i); }
};

// The deviations of the elements from a pivot, and their squares.
struct Deviations
{
    const float* p;
    float pivot;

    Reg lanes(std::size_t i) const { return Lanes::sub(Lanes::loadUnaligned(p + i), Lanes::broadcast(pivot)); }
    float one(std::size_t i) const { return loadOne(p + i) - pivot; }
    double exact(std::size_t i) const { return static_cast<double>(loadOne(p + i)) - pivot; }
};

struct SquaredDeviations
{
    const float* p;
    float pivot;

    Reg lanes(std::size_t i) const
    {
        const Reg d = Deviations{p, pivot}.lanes(i);
        return Lanes::mul(d, d);
    }
    float one(std::size_t i) const { return (loadOne(p + i) - pivot) * (loadOne(p + i) - pivot); }
    double exact(std::size_t i) const
    {
        const double d = Deviations{p, pivot}.exact(i);
        return d * d;
    }
};

struct Products
{
    const float* a;
    const float* b;

    Reg lanes(std::size_t i) const { return Lanes::mul(Lanes::loadUnaligned(a + i), Lanes::loadUnaligned(b + i)); }
    float one(std::size_t i) const { return loadOne(a + i) * loadOne(b + i); }
};

// A single-precision partial sum: one value per lane, and the single floats that did not fill a
// vector.
struct PartialSum
{
    Reg lanes;
    float rest;
};

// Terms [from, to) in single precision: Accumulators independent vectors (to hide the adder's
// latency), then one vector at a time, then single floats. The vectors are added pairwise.
template <std::size_t Accumulators, typename Term>
PartialSum partialSum(const Term& term, std::size_t from, std::size_t to)
{
    constexpr std::size_t lanes = Lanes::lanes;
    Reg acc[Accumulators];
    for (Reg& a : acc)
        a = Lanes::zero();
    std::size_t i = from;
    for (; to - i >= Accumulators * lanes; i += Accumulators * lanes)
        for (std::size_t k = 0; k < Accumulators; ++k)
            acc[k] = Lanes::add(acc[k], term.lanes(i + k * lanes));
    for (; to - i >= lanes; i += lanes)
        acc[0] = Lanes::add(acc[0], term.lanes(i));
    for (std::size_t width = Accumulators / 2; width >= 1; width /= 2)
        for (std::size_t k = 0; k < width; ++k)
            acc[k] = Lanes::add(acc[k], acc[k + width]);
    float rest = 0.0f;
    for (; i < to; ++i)
        rest += term.one(i);
    return {acc[0], rest};
}

// The lanes added pairwise (halves, then quarters ...) in single precision.
float sumOfLanes(Reg v)
{
    alignas(32) float lane[Lanes::lanes];
    Lanes::store(lane, v);
    for (std::size_t width = Lanes::lanes / 2; width >= 1; width /= 2)
        for (std::size_t k = 0; k < width; ++k)
            lane[k] += lane[k + width];
    return lane[0];
}

// A partial sum carried into a double sum: every lane converted, then the rest.
double carried(double total, const PartialSum& s)
{
    alignas(32) float lane[Lanes::lanes];
    Lanes::store(lane, s.lanes);
    for (const float f : lane)
        total += f;
    return total + s.rest;
}

// Single-precision partial sums over at most this many elements each, carried into double: the
// error of a partial sum grows with the terms that each of its lanes adds up.
constexpr std::size_t sumBlock = wideLanes ? 8192 : 32768;
constexpr std::size_t momentsBlock = wideLanes ? 8192 : 1024;
// Accumulators for each of the deviation's two sums in its single pass.
constexpr std::size_t momentAccumulators = wideLanes ? 4 : 2;

double sumFast(const float* p, std::size_t n)
{
    double total = 0.0;
    for (std::size_t from = 0; from < n; from += sumBlock)
        total = carried(total, partialSum<4>(Elements{p}, from, from + (n - from < sumBlock ? n - from : sumBlock)));
    return total;
}

// Every term in double, in eight interleaved accumulators (the compiler's vector lanes).
template <typename Term>
double sumAccurate(const Term& term, std::size_t n)
{
    double acc[8] = {};
    std::size_t i = 0;
    for (; n - i >= 8; i += 8)
        for (std::size_t k = 0; k < 8; ++k)
            acc[k] += term.exact(i + k);
    for (std::size_t k = 0; i < n; ++i, ++k)
        acc[k] += term.exact(i);
    return ((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7]));
}

constexpr int fastSummation = 1;

// The sum that the hint selects, rounded to float.
double sumSelect(const float* p, std::size_t n, int hint)
{
    return static_cast<float>(hint == fastSummation ? sumFast(p, n) : sumAccurate(Elements{p}, n));
}

float meanKernel(const float* p, std::size_t n, int hint)
{
    return static_cast<float>(sumSelect(p, n, hint) / static_cast<double>(n));
}

// The sums of the deviations from the first element (S) and of their squares (Q). n Q - S^2 does
// not change with the pivot in exact arithmetic, but sums of the values themselves cancel
// catastrophically when the mean is large against the spread: without the pivot, the fast
// deviation of 4096 values 1000 +- 1 came out 13 % high.
struct Moments
{
    double sum;
    double sumOfSquares;
};

// In one pass, in single-precision blocks carried into double.
Moments stdDevFast(const float* p, std::size_t n)
{
    constexpr std::size_t lanes = Lanes::lanes;
    constexpr std::size_t step = momentAccumulators * lanes;
    const float pivot = loadOne(p);
    const Reg pivotLanes = Lanes::broadcast(pivot);
    Moments m{0.0, 0.0};
    for (std::size_t from = 0; from < n; from += momentsBlock)
    {
        const std::size_t to = from + (n - from < momentsBlock ? n - from : momentsBlock);
        Reg s[momentAccumulators], q[momentAccumulators];
        for (std::size_t k = 0; k < momentAccumulators; ++k)
            s[k] = q[k] = Lanes::zero();
        std::size_t i = from;
        for (; to - i >= step; i += step)
            for (std::size_t k = 0; k < momentAccumulators; ++k)
            {
                const Reg d = Lanes::sub(Lanes::loadUnaligned(p + i + k * lanes), pivotLanes);
                s[k] = Lanes::add(s[k], d);
                q[k] = Lanes::add(q[k], Lanes::mul(d, d));
            }
        for (std::size_t width = momentAccumulators / 2; width >= 1; width /= 2)
            for (std::size_t k = 0; k < width; ++k)
            {
                s[k] = Lanes::add(s[k], s[k + width]);
                q[k] = Lanes::add(q[k], q[k + width]);
            }
        // Fewer than one step's worth remains: the plain partial sums finish the block.
        const PartialSum sRest = partialSum<1>(Deviations{p, pivot}, i, to);
        const PartialSum qRest = partialSum<1>(SquaredDeviations{p, pivot}, i, to);
        m.sum = carried(carried(m.sum, {s[0], 0.0f}), sRest);
        m.sumOfSquares = carried(carried(m.sumOfSquares, {q[0], 0.0f}), qRest);
    }
    return m;
}

Moments stdDevAccurate(const float* p, std::size_t n)
{
    const float pivot = loadOne(p);
    return {sumAccurate(Deviations{p, pivot}, n), sumAccurate(SquaredDeviations{p, pivot}, n)};
}

// The sample standard deviation from the two sums, in double; 0 where rounding leaves no positive
// spread (n Q - S^2 zero, negative or NaN).
float standardDeviation(const Moments& m, std::size_t n)
{
    const double count = static_cast<double>(n);
    const double spread = count * m.sumOfSquares - m.sum * m.sum;
    if (!(spread > 0.0))
        return 0.0f;
    return static_cast<float>(__builtin_sqrt(spread / ((count - 1.0) * count)));
}

float stdDevSelect(const float* p, std::size_t n, int hint)
{
    return standardDeviation(hint == fastSummation ? stdDevFast(p, n) : stdDevAccurate(p, n), n);
}

float dotKernel(const float* a, const float* b, std::size_t n)
{
    const PartialSum s = partialSum<4>(Products{a, b}, 0, n);
    return sumOfLanes(s.lanes) + s.rest;
}

float sumSquaresKernel(const float* p, std::size_t n)
{
    const PartialSum s = partialSum<2>(Squares{p}, 0, n);
    return sumOfLanes(s.lanes) + s.rest;
}
