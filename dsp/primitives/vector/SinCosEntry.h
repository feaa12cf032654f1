// The sine-cosine entry of every build, around the build's sinCosBlock (eight elements) and its
// sinCosChecksCountFirst. Included inside a build's anonymous namespace after ScaleEntries.h
// (countOf) and the build's sine-cosine header.

int sinCosEntry(const float* src, float* sineOut, float* cosineOut, int n)
{
    if (sinCosChecksCountFirst && n < 1)
        return primStatus::badSize;
    if (src == nullptr || sineOut == nullptr || cosineOut == nullptr)
        return primStatus::nullPointer;
    if (n < 1)
        return primStatus::badSize;

    const NearestRoundingScope nearest;
    const std::size_t count = countOf(n);
    int status = primStatus::ok;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8)
        if (sinCosBlock(src + i, sineOut + i, cosineOut + i) != 0)
            status = sinCosInfiniteArgument;
    if (i < count) // the last n mod 8 through a block padded with zeros, which take the fast path
    {
        float in[8] = {}, sine[8], cosine[8];
        const std::size_t bytes = sizeof(float) * (count - i);
        std::memcpy(in, src + i, bytes);
        if (sinCosBlock(in, sine, cosine) != 0)
            status = sinCosInfiniteArgument;
        std::memcpy(sineOut + i, sine, bytes);
        std::memcpy(cosineOut + i, cosine, bytes);
    }
    return status;
}
