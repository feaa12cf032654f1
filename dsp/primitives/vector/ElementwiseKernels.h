// The element-wise kernels, written once over the lane operations `Lanes` of the build that
// includes this file inside its anonymous namespace (after the intrinsics, <cstddef>, <cstdint>,
// <cstring>, ScalarAccess.h and a `using Lanes = ...`).
//
// Shape: single floats up to the vector alignment of the destination, blocks of two vectors, single
// floats for the rest. A destination that is not even 4-byte aligned takes unaligned blocks. Every
// element gets the same single-precision operations in the scalar and the vector parts, so the
// result never depends on the alignment, the build or the length.

using Reg = typename Lanes::Reg;

std::uintptr_t addressOf(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

// A prefetch hint never faults, so it may point past the end of the array.
void prefetchAhead(const float* p, std::size_t bytes)
{
    _mm_prefetch(reinterpret_cast<const char*>(addressOf(p) + bytes), _MM_HINT_T0);
}

template <bool Aligned>
Reg loadLanes(const float* p)
{
    if constexpr (Aligned)
        return Lanes::load(p);
    else
        return Lanes::loadUnaligned(p);
}

// ---- sources: what is combined with each destination element ----

struct ArraySource
{
    const float* p;
    std::size_t prefetchBytes; // 0: no hints

    bool alignedFrom(std::size_t i) const { return addressOf(p + i) % Lanes::alignment == 0; }
    template <bool Aligned>
    Reg lanes(std::size_t i) const
    {
        return loadLanes<Aligned>(p + i);
    }
    float one(std::size_t i) const { return loadOne(p + i); }
    void prefetch(std::size_t i) const
    {
        if (prefetchBytes != 0)
            prefetchAhead(p + i, prefetchBytes);
    }
};

struct ConstantSource
{
    float c;

    bool alignedFrom(std::size_t) const { return true; }
    template <bool>
    Reg lanes(std::size_t) const
    {
        return Lanes::broadcast(c);
    }
    float one(std::size_t) const { return c; }
    void prefetch(std::size_t) const {}
};

// Two arrays combined element by element with Op (a product, a sum, a difference).
template <typename Op>
struct PairSource
{
    const float* a;
    const float* b;
    std::size_t prefetchBytes; // 0: no hints

    bool alignedFrom(std::size_t i) const { return (addressOf(a + i) | addressOf(b + i)) % Lanes::alignment == 0; }
    template <bool Aligned>
    Reg lanes(std::size_t i) const
    {
        return Op::many(loadLanes<Aligned>(a + i), loadLanes<Aligned>(b + i));
    }
    float one(std::size_t i) const { return Op::one(loadOne(a + i), loadOne(b + i)); }
    void prefetch(std::size_t i) const
    {
        if (prefetchBytes != 0)
        {
            prefetchAhead(a + i, prefetchBytes);
            prefetchAhead(b + i, prefetchBytes);
        }
    }
};

// ---- operations: source value s and destination value d to the new destination value ----

struct Add
{
    static constexpr bool readsDestination = true;
    static float one(float s, float d) { return s + d; }
    static Reg many(Reg s, Reg d) { return Lanes::add(s, d); }
};

struct SubtractFrom // d - s
{
    static constexpr bool readsDestination = true;
    static float one(float s, float d) { return d - s; }
    static Reg many(Reg s, Reg d) { return Lanes::sub(d, s); }
};

struct Multiply
{
    static constexpr bool readsDestination = true;
    static float one(float s, float d) { return s * d; }
    static Reg many(Reg s, Reg d) { return Lanes::mul(s, d); }
};

struct Replace
{
    static constexpr bool readsDestination = false;
    static float one(float s, float) { return s; }
    static Reg many(Reg s, Reg) { return s; }
};

struct ClearSign
{
    static constexpr bool readsDestination = false;
    static float one(float s, float)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &s, sizeof bits);
        bits &= 0x7FFFFFFFu;
        std::memcpy(&s, &bits, sizeof s);
        return s;
    }
    static Reg many(Reg s, Reg) { return Lanes::clearSign(s); }
};

// Values below the level, and NaN, become the value; the level itself stays.
struct FloorAt
{
    static constexpr bool readsDestination = false;
    float level, value;
    float one(float s, float) const { return level <= s ? s : value; }
    Reg many(Reg s, Reg) const
    {
        return Lanes::select(Lanes::lessOrEqual(Lanes::broadcast(level), s), s, Lanes::broadcast(value));
    }
};

// Values above the level become the value; the level itself and NaN stay.
struct CeilingAt
{
    static constexpr bool readsDestination = false;
    float level, value;
    float one(float s, float) const { return s > level ? value : s; }
    Reg many(Reg s, Reg) const
    {
        return Lanes::select(Lanes::greater(s, Lanes::broadcast(level)), Lanes::broadcast(value), s);
    }
};

// The levels' phase wrap into (-pi, pi]: floor(y * -1/(2 pi)) * 2 pi + y + pi with y = v + pi,
// with the portable table's constants and order of operations, so that the results agree to the bit.
struct WrapPhase
{
    static constexpr bool readsDestination = false;
    static constexpr float pi = 3.1415927f;
    static constexpr float twoPi = 6.2831855f;
    static constexpr float inverseTwoPi = 0.15915494f;

    // The builtin, not std::floor: an inline library function must not be compiled with this build's flags.
    static float one(float s, float)
    {
        const float y = s + pi;
        return __builtin_floorf(y * -inverseTwoPi) * twoPi + y + pi;
    }
    static Reg many(Reg s, Reg)
    {
        const Reg y = Lanes::add(s, Lanes::broadcast(pi));
        const Reg turns = Lanes::floor(Lanes::mul(y, Lanes::broadcast(-inverseTwoPi)));
        return Lanes::add(Lanes::add(Lanes::mul(turns, Lanes::broadcast(twoPi)), y), Lanes::broadcast(pi));
    }
};

// ---- the loop ----

template <typename Source, typename Op>
void oneByOne(const Source& src, float* dst, std::size_t from, std::size_t to, const Op& op)
{
    for (std::size_t i = from; i < to; ++i)
        storeOne(dst + i, op.one(src.one(i), Op::readsDestination ? loadOne(dst + i) : 0.0f));
}

template <bool AlignedDst, bool AlignedSrc, typename Source, typename Op>
void twoVectorsPerStep(const Source& src, float* dst, std::size_t from, std::size_t to, const Op& op)
{
    for (std::size_t i = from; i < to; i += 2 * Lanes::lanes)
    {
        src.prefetch(i);
        const Reg s0 = src.template lanes<AlignedSrc>(i);
        const Reg s1 = src.template lanes<AlignedSrc>(i + Lanes::lanes);
        Reg r0, r1;
        if constexpr (Op::readsDestination)
        {
            r0 = op.many(s0, loadLanes<AlignedDst>(dst + i));
            r1 = op.many(s1, loadLanes<AlignedDst>(dst + i + Lanes::lanes));
        }
        else
        {
            r0 = op.many(s0, s0);
            r1 = op.many(s1, s1);
        }
        if constexpr (AlignedDst)
        {
            Lanes::store(dst + i, r0);
            Lanes::store(dst + i + Lanes::lanes, r1);
        }
        else
        {
            Lanes::storeUnaligned(dst + i, r0);
            Lanes::storeUnaligned(dst + i + Lanes::lanes, r1);
        }
    }
}

// dst[i] = op(source element i, dst[i]) for i < n.
template <typename Source, typename Op>
void elementwise(const Source& src, float* dst, std::size_t n, const Op& op)
{
    constexpr std::size_t block = 2 * Lanes::lanes;
    const std::uintptr_t address = addressOf(dst);
    if (address % sizeof(float) != 0)
    {
        const std::size_t end = n / block * block;
        twoVectorsPerStep<false, false>(src, dst, 0, end, op);
        oneByOne(src, dst, end, n, op);
        return;
    }

    const std::size_t head = (Lanes::alignment - address % Lanes::alignment) % Lanes::alignment / sizeof(float);
    if (n < head + block)
    {
        oneByOne(src, dst, 0, n, op);
        return;
    }
    oneByOne(src, dst, 0, head, op);
    const std::size_t end = head + (n - head) / block * block;
    if (src.alignedFrom(head))
        twoVectorsPerStep<true, true>(src, dst, head, end, op);
    else
        twoVectorsPerStep<true, false>(src, dst, head, end, op);
    oneByOne(src, dst, end, n, op);
}

// The AVX build's lanes; the SSE builds' are half as wide.
constexpr bool wideLanes = Lanes::alignment == 32;
