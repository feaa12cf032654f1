// The bit-reversal permutation that starts the large-order transform, written once for every build:
// z[rev(m, x)] to position x of n = 2^m complex values, from the source into the destination or in
// place. Complex values move as 8-byte units.
//
// From B::blockedFrom on, blocked through two 4096-value tiles in the work buffer: the index bits
// are 6 high bits a, m - 12 middle bits j and 6 low bits b; the 64 runs of 64 values with middle
// bits j form a tile, which goes to the tile of middle bits rev(m - 12, j) with (a, b) sent to
// (rev(6, b), rev(6, a)) inside it. Below, the direct core's table drives 4 x 4 transpositions.

constexpr std::size_t tileSide = 64;
constexpr std::size_t tileValues = tileSide * tileSide;

void moveValue(const float* from, float* to)
{
    std::memcpy(to, from, 2 * sizeof(float));
}

// The tile of middle bits at `base` (a value index) into `tile`, and back.
void gatherPermutationTile(const float* data, std::size_t rowStride, std::size_t base, float* tile)
{
    for (std::size_t a = 0; a < tileSide; ++a)
        std::memcpy(tile + 2 * tileSide * a, data + 2 * (a * rowStride + base), 2 * sizeof(float) * tileSide);
}

void scatterPermutationTile(float* data, std::size_t rowStride, std::size_t base, const float* tile)
{
    for (std::size_t a = 0; a < tileSide; ++a)
        std::memcpy(data + 2 * (a * rowStride + base), tile + 2 * tileSide * a, 2 * sizeof(float) * tileSide);
}

void swapValues(float* tile, std::size_t x, std::size_t y)
{
    float kept[2];
    moveValue(tile + 2 * x, kept);
    moveValue(tile + 2 * y, tile + 2 * x);
    moveValue(kept, tile + 2 * y);
}

// The 12-bit reversal of the positions of one tile, in place. A position is t 2048 + 2k + s (t, s
// one bit, k ten); its reversal s 2048 + 2 rev(10, k) + t. The table lists the pairs k < rev(10, k)
// (as 4k, 4 rev(10, k)) up to a 0, then the k >= 1 with k = rev(10, k) up to a 0.
void reverseTile(float* tile, const std::int32_t* tileTable)
{
    const std::int32_t* entry = tileTable;
    for (; *entry != 0; entry += 2)
    {
        const std::size_t x = 2 * static_cast<std::size_t>(entry[0] / 4);
        const std::size_t y = 2 * static_cast<std::size_t>(entry[1] / 4);
        swapValues(tile, x, y);
        swapValues(tile, x + 1, 2048 + y);
        swapValues(tile, 2048 + x, y + 1);
        swapValues(tile, 2049 + x, 2049 + y);
    }
    // A self-reversed k keeps (0, k, 0) and (1, k, 1) and trades (0, k, 1) with (1, k, 0).
    swapValues(tile, 1, 2048);
    for (++entry; *entry != 0; ++entry)
    {
        const std::size_t k = static_cast<std::size_t>(*entry / 4);
        swapValues(tile, 2 * k + 1, 2048 + 2 * k);
    }
}

void blockedPermutation(const float* src, float* dst, int m, const std::int32_t* bitReverse, float* work)
{
    const std::size_t tiles = std::size_t{1} << (m - 12);
    const std::size_t rowStride = std::size_t{1} << (m - 6);
    const std::int32_t* tileTable = bitReverse + tiles;
    float* tileA = work;
    float* tileB = work + 2 * tileValues;
    for (std::size_t j = 0; j < tiles; ++j)
    {
        const std::size_t base = tileSide * j;
        const auto partner = static_cast<std::size_t>(bitReverse[j]);
        if (src != dst)
        {
            gatherPermutationTile(src, rowStride, partner, tileA);
            reverseTile(tileA, tileTable);
            scatterPermutationTile(dst, rowStride, base, tileA);
        }
        else if (base <= partner)
        {
            gatherPermutationTile(dst, rowStride, base, tileA);
            reverseTile(tileA, tileTable);
            if (base < partner)
            {
                gatherPermutationTile(dst, rowStride, partner, tileB);
                reverseTile(tileB, tileTable);
                scatterPermutationTile(dst, rowStride, base, tileB);
            }
            scatterPermutationTile(dst, rowStride, partner, tileA);
        }
    }
}

// Group j holds the values 4j + u + v Q (u, v = 0 .. 3, Q = n/4); value 4j + u + v Q goes to
// p + rev(2, v) + rev(2, u) Q with p = 4 rev(m - 4, j) = B[j]/2, so two groups trade places
// transposed.
void plainPermutation(const float* src, float* dst, int m, const std::int32_t* bitReverse)
{
    constexpr std::size_t rev2[] = {0, 2, 1, 3};
    const std::size_t quarter = std::size_t{1} << (m - 2);
    const std::size_t groups = std::size_t{1} << (m - 4);
    const auto place = [&](std::size_t start, std::size_t u, std::size_t v) { return 2 * (start + u + v * quarter); };
    for (std::size_t j = 0; j < groups; ++j)
    {
        const std::size_t base = 4 * j;
        const auto partner = static_cast<std::size_t>(bitReverse[j] / 2);
        if (src == dst && base > partner)
            continue; // exchanged with its partner already
        float group[16][2];
        float partners[16][2];
        for (std::size_t u = 0; u < 4; ++u)
            for (std::size_t v = 0; v < 4; ++v)
            {
                moveValue(src + place(base, u, v), group[4 * u + v]);
                moveValue(src + place(partner, u, v), partners[4 * u + v]);
            }
        for (std::size_t u = 0; u < 4; ++u)
            for (std::size_t v = 0; v < 4; ++v)
            {
                moveValue(group[4 * u + v], dst + place(partner, rev2[v], rev2[u]));
                if (src == dst)
                    moveValue(partners[4 * u + v], dst + place(base, rev2[v], rev2[u]));
            }
    }
}

void bitReversePermutation(const float* src, float* dst, int m, const std::int32_t* bitReverse, float* work)
{
    if (m >= B::blockedFrom)
        blockedPermutation(src, dst, m, bitReverse, work);
    else
        plainPermutation(src, dst, m, bitReverse);
}
