// Copies between two float arrays and 64-byte split blocks, written once for the builds that have
// them. Included inside a build's anonymous namespace.

// Split blocks: per row, per eight columns (cols rounded up to a multiple of 8), four floats of a,
// four of b, the next four of a, the next four of b. Counts of 0 or less copy one row, one block.
template <class Copy>
void forEachSplitBlock(std::int32_t rows, std::int32_t cols, Copy copy)
{
    const std::int32_t rowCount = rows <= 0 ? 1 : rows;
    const std::int32_t blocks = cols <= 0 ? 1 : (cols + 7) / 8;
    std::size_t packed = 0;
    for (std::int32_t r = 0; r < rowCount; ++r)
        for (std::int32_t c = 0; c < blocks; ++c, packed += 16)
            copy(static_cast<std::size_t>(r), static_cast<std::size_t>(8 * c), packed);
}

void gatherSplitBlocks(const float* a, const float* b, float* packed, std::int64_t stride, std::int32_t rows,
                       std::int32_t cols)
{
    forEachSplitBlock(rows, cols,
                      [&](std::size_t r, std::size_t c, std::size_t at)
                      {
                          const std::size_t from = r * static_cast<std::size_t>(stride) + c;
                          std::memcpy(packed + at, a + from, 16);
                          std::memcpy(packed + at + 4, b + from, 16);
                          std::memcpy(packed + at + 8, a + from + 4, 16);
                          std::memcpy(packed + at + 12, b + from + 4, 16);
                      });
}

void scatterSplitBlocks(float* a, float* b, const float* packed, std::int64_t stride, std::int32_t rows,
                        std::int32_t cols)
{
    forEachSplitBlock(rows, cols,
                      [&](std::size_t r, std::size_t c, std::size_t at)
                      {
                          const std::size_t to = r * static_cast<std::size_t>(stride) + c;
                          std::memcpy(a + to, packed + at, 16);
                          std::memcpy(b + to, packed + at + 4, 16);
                          std::memcpy(a + to + 4, packed + at + 8, 16);
                          std::memcpy(b + to + 4, packed + at + 12, 16);
                      });
}
