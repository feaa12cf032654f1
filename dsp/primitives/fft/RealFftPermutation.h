// The moves of the large-order transform, written once for every build: the bit-reversal
// permutation that starts it, the copies of column groups between strided rows and a dense buffer,
// and the byte copy through which a permutation into another buffer may copy first and then
// permute in place. z[rev(m, x)] goes to position x of n = 2^m complex values; complex values move
// as 8-byte units. Included after RealFftPasses.h and BuildSettings: BuildSettings::blockedFrom (the
// first complex order of the blocked permutation), BuildSettings::copyFirstFrom (from this complex order a
// permutation into another buffer copies in pieces of BuildSettings::copyPieceBytes, then permutes in place)
// and BuildSettings::copy (the build's byte copy kernel).
//
// Blocked, through two 4096-value tiles in the work buffer: the index bits are 6 high bits a,
// m - 12 middle bits j and 6 low bits b; the 64 runs of 64 values with middle bits j form a tile,
// which goes to the tile of middle bits rev(m - 12, j) with (a, b) sent to (rev(6, b), rev(6, a))
// inside it. Plain, below BuildSettings::blockedFrom: the direct core's table drives 4 x 4 transpositions.

// The copy with its argument checks; badSize for a count below 1, nothing copied on failure.
int byteCopy(const void* source, void* destination, int bytes)
{
    if (source == nullptr || destination == nullptr)
        return primStatus::nullPointer;
    if (bytes < 1)
        return primStatus::badSize;
    BuildSettings::copy(static_cast<const unsigned char*>(source), static_cast<unsigned char*>(destination),
                        static_cast<std::size_t>(bytes));
    return primStatus::ok;
}

// Asks for the next row while this one is copied. Rows lie a stride apart, beyond what the
// hardware's prefetcher follows; without this the bit reversal's 512-byte rows made the SSE4.1
// forward transform at 2^20 real values about 12 % slower than whole-row memcpy.
void prefetchRow(const float* rows, int stride, int columns)
{
    const std::uintptr_t next = reinterpret_cast<std::uintptr_t>(rows) + 8 * static_cast<std::uintptr_t>(stride);
    for (std::uintptr_t byte = 0; byte < 8 * static_cast<std::uintptr_t>(columns); byte += 64)
        FftSseLanes::prefetch(next + byte);
}

// Columns values (a multiple of 2V) from each of count rows, stride values apart, into the dense
// buffer (aligned to the lanes), row after row; the rows need only 4-byte alignment.
void fftGatherTile(const float* rows, float* buffer, int stride, int count, int columns)
{
    for (int r = 0; r < count; ++r, rows += 2 * static_cast<std::ptrdiff_t>(stride), buffer += 2 * columns)
    {
        prefetchRow(rows, stride, columns);
        for (std::size_t k = 0; k < 2 * static_cast<std::size_t>(columns); k += 4 * V)
            for (std::size_t q = 0; q < 4 * V; q += V)
                Lanes::store(buffer + k + q, Lanes::loadUnaligned(rows + k + q));
    }
}

// The reverse of fftGatherTile. With interleave 1 every group of V values goes from split to
// interleaved on the way; with 0 the values are copied as they stand.
void fftScatterTile(float* rows, const float* buffer, int stride, int count, int columns, int interleave)
{
    for (int r = 0; r < count; ++r, rows += 2 * static_cast<std::ptrdiff_t>(stride), buffer += 2 * columns)
    {
        prefetchRow(rows, stride, columns);
        for (std::size_t k = 0; k < 2 * static_cast<std::size_t>(columns); k += 4 * V)
            for (std::size_t q = 0; q < 4 * V; q += 2 * V)
            {
                const Reg first = Lanes::load(buffer + k + q);
                const Reg second = Lanes::load(buffer + k + q + V);
                if (interleave == 1)
                    Lanes::storeComplex(rows + k + q, first, second);
                else
                {
                    Lanes::storeUnaligned(rows + k + q, first);
                    Lanes::storeUnaligned(rows + k + q + V, second);
                }
            }
    }
}

constexpr int tileSide = 64;
constexpr int tileValues = tileSide * tileSide;

void moveValue(const float* from, float* to)
{
    std::memcpy(to, from, 2 * sizeof(float));
}

void swapValues(float* tile, std::size_t x, std::size_t y)
{
    float kept[2];
    moveValue(tile + 2 * x, kept);
    moveValue(tile + 2 * y, tile + 2 * x);
    moveValue(kept, tile + 2 * y);
}

// The 12-bit reversal of the positions of one tile of 4096 values, in place. A position is t 2048 +
// 2k + s (t, s one bit, k ten); its reversal s 2048 + 2 rev(10, k) + t. The table lists the pairs k
// < rev(10, k) (as 4k, 4 rev(10, k)) up to a 0, then the k >= 1 with k = rev(10, k) up to a 0.
void fftBitReverseTile(float* tile, int, const std::int32_t* tileTable)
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

// The tile of middle bits at value index `base` into `tile`, reversed; and a reversed tile back.
void takeTile(const float* data, int rowStride, std::size_t base, float* tile, const std::int32_t* tileTable)
{
    fftGatherTile(data + 2 * base, tile, rowStride, tileSide, tileSide);
    fftBitReverseTile(tile, tileValues, tileTable);
}

void putTile(float* data, int rowStride, std::size_t base, const float* tile)
{
    fftScatterTile(data + 2 * base, tile, rowStride, tileSide, tileSide, 0);
}

void blockedPermutation(const float* src, float* dst, int m, const std::int32_t* bitReverse, float* work)
{
    const std::size_t tiles = std::size_t{1} << (m - 12);
    const int rowStride = 1 << (m - 6);
    const std::int32_t* tileTable = bitReverse + tiles;
    float* tileA = work;
    float* tileB = work + 2 * tileValues;
    for (std::size_t j = 0; j < tiles; ++j)
    {
        const std::size_t base = tileSide * j;
        const auto partner = static_cast<std::size_t>(bitReverse[j]);
        if (src != dst)
        {
            takeTile(src, rowStride, partner, tileA, tileTable);
            putTile(dst, rowStride, base, tileA);
        }
        else if (base <= partner)
        {
            takeTile(dst, rowStride, base, tileA, tileTable);
            if (base < partner)
            {
                takeTile(dst, rowStride, partner, tileB, tileTable);
                putTile(dst, rowStride, base, tileB);
            }
            putTile(dst, rowStride, partner, tileA);
        }
    }
}

// Group j holds the values 4j + u + v Q (u, v = 0 .. 3, Q = n/4); value 4j + u + v Q goes to
// p(j) + rev(2, v) + rev(2, u) Q with p(j) = 4 rev(m - 4, j) = B[j]/2, so two groups trade places
// transposed; p is its own inverse.
constexpr std::size_t rev2[] = {0, 2, 1, 3};

std::size_t groupPartner(const std::int32_t* bitReverse, std::size_t j)
{
    return static_cast<std::size_t>(bitReverse[j] / 2);
}

// A group's four rows of four values, two values to a register. Taking and putting are forced inline:
// a group passed through memory lost most of what the registers gain.
struct Group
{
    FftSseLanes::Reg low[4];
    FftSseLanes::Reg high[4];
};

[[gnu::always_inline]] inline Group takeGroup(const float* data, std::size_t start, std::size_t quarter)
{
    Group group;
    for (std::size_t v = 0; v < 4; ++v)
    {
        const float* row = data + 2 * (start + v * quarter);
        group.low[v] = FftSseLanes::loadUnaligned(row);
        group.high[v] = FftSseLanes::loadUnaligned(row + 4);
    }
    return group;
}

// The group into the place of its partner, transposed: value u of row v goes to row rev(2, u),
// column rev(2, v).
[[gnu::always_inline]] inline void putGroupTransposed(float* data, std::size_t start, std::size_t quarter,
                                                      const Group& group)
{
    using Four = FftSseLanes;
    const auto putRow = [&](std::size_t u, Four::Reg first, Four::Reg second)
    {
        float* row = data + 2 * (start + rev2[u] * quarter);
        Four::storeUnaligned(row, first);
        Four::storeUnaligned(row + 4, second);
    };
    const Four::Reg* low = group.low;
    const Four::Reg* high = group.high;
    putRow(0, Four::lowHalves(low[0], low[2]), Four::lowHalves(low[1], low[3]));
    putRow(1, Four::highHalves(low[0], low[2]), Four::highHalves(low[1], low[3]));
    putRow(2, Four::lowHalves(high[0], high[2]), Four::lowHalves(high[1], high[3]));
    putRow(3, Four::highHalves(high[0], high[2]), Four::highHalves(high[1], high[3]));
}

// Visits the groups from the last down, group j beside group j + groups/2: the partners of the two
// fill the two halves of the same cache lines, which then need fetching once, not twice.
template <class Visit>
void visitGroupsPaired(std::size_t groups, Visit visit)
{
    const std::size_t half = groups / 2;
    if (half == 0)
        visit(std::size_t{0});
    for (std::size_t j = half; j-- > 0;)
    {
        visit(j + half);
        visit(j);
    }
}

void fftBitReverseInPlace(float* data, std::uint64_t n, const std::int32_t* bitReverse)
{
    const std::size_t quarter = n / 4;
    visitGroupsPaired(n / 16,
                      [&](std::size_t j)
                      {
                          const std::size_t base = 4 * j;
                          const std::size_t partner = groupPartner(bitReverse, j);
                          if (partner < base)
                              return; // exchanged with its partner already
                          const Group group = takeGroup(data, base, quarter);
                          const Group partners = takeGroup(data, partner, quarter);
                          putGroupTransposed(data, partner, quarter, group);
                          if (partner != base)
                              putGroupTransposed(data, base, quarter, partners);
                      });
}

// Up to 65536 values the source is read from its end; above, the destination is written front to
// back, which is what streams best once the arrays are far larger than the caches.
constexpr std::uint64_t frontToBackAbove = 65536;

void fftBitReverseCopy(const float* src, float* dst, std::uint64_t n, const std::int32_t* bitReverse)
{
    const std::size_t quarter = n / 4;
    if (n <= frontToBackAbove)
        visitGroupsPaired(
            n / 16, [&](std::size_t j)
            { putGroupTransposed(dst, groupPartner(bitReverse, j), quarter, takeGroup(src, 4 * j, quarter)); });
    else
        for (std::size_t j = 0; j < n / 16; ++j)
            putGroupTransposed(dst, 4 * j, quarter, takeGroup(src, groupPartner(bitReverse, j), quarter));
}

// src to dst (which may be one buffer); the work buffer holds the blocked permutation's tiles.
void bitReversePermutation(const float* src, float* dst, int m, const std::int32_t* bitReverse, float* work)
{
    if (src != dst && m >= BuildSettings::copyFirstFrom)
    {
        const std::uint64_t bytes = std::uint64_t{8} << m;
        for (std::uint64_t at = 0; at < bytes; at += BuildSettings::copyPieceBytes)
        {
            const std::uint64_t piece =
                bytes - at < BuildSettings::copyPieceBytes ? bytes - at : BuildSettings::copyPieceBytes;
            byteCopy(reinterpret_cast<const unsigned char*>(src) + at, reinterpret_cast<unsigned char*>(dst) + at,
                     static_cast<int>(piece));
        }
        src = dst;
    }
    if (m >= BuildSettings::blockedFrom)
        blockedPermutation(src, dst, m, bitReverse, work);
    else if (src == dst)
        fftBitReverseInPlace(dst, std::uint64_t{1} << m, bitReverse);
    else
        fftBitReverseCopy(src, dst, std::uint64_t{1} << m, bitReverse);
}
