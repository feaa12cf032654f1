// The byte table lookup for the builds its list entry names (the same code in each): dst[i] =
// table[src[i]]. Included inside a build's anonymous namespace after FillExtremeLanes.h. Single
// bytes until dst is 4-byte aligned, then four bytes per step as one 32-bit store, then a pair and
// a byte. Each step loads its bytes before storing any, so src may be dst.

namespace fillExtreme
{
void tableLookup(const std::uint8_t* src, std::uint8_t* dst, std::int32_t n, const std::uint8_t* table)
{
    std::int32_t i = 0;
    for (; i < n && !alignedTo<4>(dst + i); ++i)
        dst[i] = table[src[i]];
    for (; n - i >= 4; i += 4)
    {
        std::uint32_t in;
        std::memcpy(&in, src + i, sizeof in);
        const std::uint32_t out = std::uint32_t{table[in & 0xFF]} | std::uint32_t{table[(in >> 8) & 0xFF]} << 8 |
                                  std::uint32_t{table[(in >> 16) & 0xFF]} << 16 | std::uint32_t{table[in >> 24]} << 24;
        std::memcpy(dst + i, &out, sizeof out);
    }
    if (n - i >= 2)
    {
        const std::uint8_t first = src[i], second = src[i + 1];
        dst[i] = table[first];
        dst[i + 1] = table[second];
        i += 2;
    }
    if (i < n)
        dst[i] = table[src[i]];
}
} // namespace fillExtreme
