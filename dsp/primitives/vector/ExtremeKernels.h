// Largest and smallest values (alone, or with where they first occur) and the larger of two arrays
// element by element; written once over the lane operations of the build that includes this file
// inside its anonymous namespace, after ElementwiseKernels.h, PrimitiveEntries.h (twoArrayPrefetchBytes)
// and ComplexSpectrumKernels.h (bitsOf).
//
// Every extreme reported is an element of the array, bit for bit, and its index is that element's:
// the vector accumulators start from the array's own elements, never from a stand-in such as
// -FLT_MAX, which would win over an array of -infinity. With a NaN in the array the result is some
// element and its index; which one is left open.

struct Greatest
{
    static bool beats(float a, float b) { return a > b; }
    static Reg extreme(Reg a, Reg b) { return Lanes::max(a, b); }
};

struct Least
{
    static bool beats(float a, float b) { return a < b; }
    static Reg extreme(Reg a, Reg b) { return Lanes::min(a, b); }
};

// Elements are compared two vectors at a time.
constexpr std::size_t extremeStep = 2 * Lanes::lanes;

// The extreme of p[from, to), to - from a positive multiple of extremeStep.
template <typename Order>
float blockExtreme(const float* p, std::size_t from, std::size_t to)
{
    Reg a0 = Lanes::loadUnaligned(p + from);
    Reg a1 = Lanes::loadUnaligned(p + from + Lanes::lanes);
    for (std::size_t i = from + extremeStep; i < to; i += extremeStep)
    {
        a0 = Order::extreme(a0, Lanes::loadUnaligned(p + i));
        a1 = Order::extreme(a1, Lanes::loadUnaligned(p + i + Lanes::lanes));
    }
    alignas(32) float lane[Lanes::lanes];
    Lanes::store(lane, Order::extreme(a0, a1));
    float e = lane[0];
    for (std::size_t k = 1; k < Lanes::lanes; ++k)
        if (Order::beats(lane[k], e))
            e = lane[k];
    return e;
}

bool sameBits(float a, float b)
{
    return bitsOf(a) == bitsOf(b);
}

// The first position in [from, to) whose element has the bits of value, or `to` when none has: the
// search never runs past its block, whatever value it is given.
std::size_t findFirstEqual(const float* p, std::size_t from, std::size_t to, float value)
{
    std::size_t i = from;
    if (value == value) // a NaN equals nothing: only the scalar search below finds its bits
    {
        const Reg target = Lanes::broadcast(value);
        for (; to - i >= Lanes::lanes; i += Lanes::lanes)
            if (Lanes::signMask(Lanes::equal(Lanes::loadUnaligned(p + i), target)) != 0)
                for (std::size_t k = i; k < i + Lanes::lanes; ++k)
                    if (sameBits(loadOne(p + k), value)) // +0 equals -0: the bits decide
                        return k;
    }
    for (; i < to; ++i)
        if (sameBits(loadOne(p + i), value))
            return i;
    return to;
}

// The running extreme improves only on a block whose extreme strictly beats it, so ties keep the
// earlier index; only then is the block searched for its first occurrence.
constexpr std::size_t extremeBlock = 2048;

template <typename Order>
void extremeWithIndex(const float* p, std::size_t n, float& value, std::size_t& index)
{
    value = loadOne(p);
    index = 0;
    const std::size_t vectorEnd = n / extremeStep * extremeStep;
    for (std::size_t from = 0; from < vectorEnd; from += extremeBlock)
    {
        const std::size_t to = from + (vectorEnd - from < extremeBlock ? vectorEnd - from : extremeBlock);
        const float e = blockExtreme<Order>(p, from, to);
        if (Order::beats(e, value))
        {
            const std::size_t at = findFirstEqual(p, from, to, e);
            if (at < to)
            {
                value = e;
                index = at;
            }
        }
    }
    for (std::size_t i = vectorEnd; i < n; ++i)
        if (Order::beats(loadOne(p + i), value))
        {
            value = loadOne(p + i);
            index = i;
        }
}

template <typename Order>
float extremeOf(const float* p, std::size_t n)
{
    const std::size_t vectorEnd = n / extremeStep * extremeStep;
    float e = vectorEnd > 0 ? blockExtreme<Order>(p, 0, vectorEnd) : loadOne(p);
    for (std::size_t i = vectorEnd; i < n; ++i)
        if (Order::beats(loadOne(p + i), e))
            e = loadOne(p + i);
    return e;
}

void maxIndexKernel(const float* p, std::size_t n, float& value, std::size_t& index)
{
    extremeWithIndex<Greatest>(p, n, value, index);
}

void minIndexKernel(const float* p, std::size_t n, float& value, std::size_t& index)
{
    extremeWithIndex<Least>(p, n, value, index);
}

float maxKernel(const float* p, std::size_t n)
{
    return extremeOf<Greatest>(p, n);
}

float minKernel(const float* p, std::size_t n)
{
    return extremeOf<Least>(p, n);
}

// The element-wise maximum's operation: the source where it is strictly greater, else the
// destination as it was (also where either is NaN, and on equal values). The processor's maximum
// instruction is exactly this: it returns its second operand unless the first is greater.
struct KeepGreater
{
    static constexpr bool readsDestination = true;
    static float one(float s, float d) { return s > d ? s : d; }
    static Reg many(Reg s, Reg d) { return Lanes::max(s, d); }
};

void maxEveryKernel(const float* src, float* dst, std::size_t n)
{
    elementwise(ArraySource{src, twoArrayPrefetchBytes()}, dst, n, KeepGreater{});
}
