// Bit-reversal permutations of n = 2^m elements of Width bytes, and the split-block copies. They
// only move bytes, so one body serves every element type of a width and every build; moves go
// through memcpy of whole elements, which leaves the bits as they were. Included inside a build's
// anonymous namespace.

template <std::size_t Width>
class Elements
{
public:
    explicit Elements(void* data) : bytes(static_cast<unsigned char*>(data)) {}

    void swap(std::size_t a, std::size_t b) const
    {
        unsigned char held[Width];
        std::memcpy(held, at(a), Width);
        std::memcpy(at(a), at(b), Width);
        std::memcpy(at(b), held, Width);
    }

    void copyFrom(std::size_t to, const unsigned char* from, std::size_t index) const
    {
        std::memcpy(at(to), from + index * Width, Width);
    }

    unsigned char* at(std::size_t i) const { return bytes + i * Width; }

private:
    unsigned char* bytes;
};

// Pair lists end at an entry of 0, or below 0, where a well-formed table never has one.
bool tableGoesOn(std::int32_t entry)
{
    return entry > 0;
}

// Swap-pair table in place: each pair (4p', 4q') exchanges four element pairs, then each
// self-reversed entry (the pair list's closing 0 first) one.
template <std::size_t Width>
void swapPairsInPlace(void* data, std::int64_t count, const std::int32_t* table)
{
    if (count < 4)
        return;
    const Elements<Width> e(data);
    const auto h = static_cast<std::size_t>(count / 2);
    std::size_t i = 0;
    for (; tableGoesOn(table[i]); i += 2)
    {
        const auto p = static_cast<std::size_t>(table[i] / 2);
        const auto q = static_cast<std::size_t>(table[i + 1] / 2);
        e.swap(p, q);
        e.swap(p + 1, h + q);
        e.swap(h + p, q + 1);
        e.swap(h + p + 1, h + q + 1);
    }
    for (std::size_t p = 0;;)
    {
        e.swap(p + 1, h + p);
        if (!tableGoesOn(table[++i]))
            break;
        p = static_cast<std::size_t>(table[i] / 2);
    }
}

template <std::size_t Width>
void swapPairsCopy(const void* source, void* destination, std::int64_t count, const std::int32_t* table)
{
    const auto* src = static_cast<const unsigned char*>(source);
    const Elements<Width> dst(destination);
    const auto n = static_cast<std::size_t>(count);
    if (n < 8)
    {
        // The reversal of n = 1, 2 and 4 needs no table.
        dst.copyFrom(0, src, 0);
        dst.copyFrom(n - 1, src, n - 1);
        if (n >= 4)
        {
            dst.copyFrom(1, src, 2);
            dst.copyFrom(2, src, 1);
        }
        return;
    }
    const std::size_t h = n / 2;
    std::size_t i = 0;
    for (; tableGoesOn(table[i]); i += 2)
    {
        const auto p = static_cast<std::size_t>(table[i] / 2);
        const auto q = static_cast<std::size_t>(table[i + 1] / 2);
        const std::size_t from[8] = {q, p, h + q, p + 1, q + 1, h + p, h + q + 1, h + p + 1};
        const std::size_t to[8] = {p, q, p + 1, h + q, h + p, q + 1, h + p + 1, h + q + 1};
        for (int k = 0; k < 8; ++k)
            dst.copyFrom(to[k], src, from[k]);
    }
    for (std::size_t p = 0;;)
    {
        dst.copyFrom(p, src, p);
        dst.copyFrom(h + p, src, p + 1);
        dst.copyFrom(p + 1, src, h + p);
        dst.copyFrom(h + p + 1, src, h + p + 1);
        if (!tableGoesOn(table[++i]))
            break;
        p = static_cast<std::size_t>(table[i] / 2);
    }
}

constexpr std::size_t eightReversed[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::size_t twoBitsReversed[4] = {0, 2, 1, 3};

// Tile b of the four quarters of n elements: element (q, l) of it is q n/4 + 4b + l.
std::size_t tileElement(std::size_t n, std::size_t b, std::size_t q, std::size_t l)
{
    return q * (n / 4) + 4 * b + l;
}

// Writes the tile whose element (q, l) is at source(q, l), transposed in the order 0, 2, 1, 3, into
// tile `to`: element (q, l) lands at (r2(l), r2(q)).
template <std::size_t Width, class Source>
void writeTransposedTile(const Elements<Width>& dst, std::size_t n, std::size_t to, Source source)
{
    for (std::size_t q = 0; q < 4; ++q)
        for (std::size_t l = 0; l < 4; ++l)
            std::memcpy(dst.at(tileElement(n, to, twoBitsReversed[l], twoBitsReversed[q])), source(q, l), Width);
}

template <std::size_t Width>
void reverseEight(const unsigned char* src, const Elements<Width>& dst)
{
    unsigned char held[8 * Width];
    std::memcpy(held, src, sizeof held);
    for (std::size_t k = 0; k < 8; ++k)
        dst.copyFrom(k, held, eightReversed[k]);
}

// Tiles of 4 x 4 exchanged whole with their partner t[b]/8 = rev_(m-4)(b), each transposed.
template <std::size_t Width>
void blocksInPlace(void* data, std::int64_t count, const std::int32_t* table)
{
    const Elements<Width> e(data);
    const auto n = static_cast<std::size_t>(count);
    if (n == 8)
    {
        reverseEight(e.at(0), e);
        return;
    }
    for (std::size_t b = n / 16; b-- > 0;)
    {
        const auto partner = static_cast<std::size_t>(table[b] / 8);
        if (partner < b)
            continue; // exchanged when the walk was at the partner
        unsigned char held[2][16 * Width];
        for (std::size_t k = 0; k < 16; ++k)
        {
            std::memcpy(held[0] + k * Width, e.at(tileElement(n, b, k / 4, k % 4)), Width);
            std::memcpy(held[1] + k * Width, e.at(tileElement(n, partner, k / 4, k % 4)), Width);
        }
        writeTransposedTile(e, n, partner, [&](std::size_t q, std::size_t l) { return held[0] + (4 * q + l) * Width; });
        if (partner != b)
            writeTransposedTile(e, n, b, [&](std::size_t q, std::size_t l) { return held[1] + (4 * q + l) * Width; });
    }
}

// Above this many elements the destination tiles are walked in order, each gathering its source
// tile, so that the writes stream; below, the source tiles are walked. Same result.
template <std::size_t Width>
constexpr std::size_t gatherAbove = Width == 4 ? 131072 : 65536;

template <std::size_t Width>
void blocksCopy(const void* source, void* destination, std::int64_t count, const std::int32_t* table)
{
    const auto* src = static_cast<const unsigned char*>(source);
    const Elements<Width> dst(destination);
    const auto n = static_cast<std::size_t>(count);
    if (n == 8)
    {
        reverseEight(src, dst);
        return;
    }
    auto tileOf = [&](std::size_t b)
    { return [=](std::size_t q, std::size_t l) { return src + tileElement(n, b, q, l) * Width; }; };
    if (n > gatherAbove<Width>)
        for (std::size_t b = 0; b < n / 16; ++b)
            writeTransposedTile(dst, n, b, tileOf(static_cast<std::size_t>(table[b] / 8)));
    else
        for (std::size_t b = n / 16; b-- > 0;)
            writeTransposedTile(dst, n, static_cast<std::size_t>(table[b] / 8), tileOf(b));
}
