// The byte-copy kernels of the AVX build. Included inside its anonymous namespace after
// ZeroBytesAvx.h (whose piece tables they share), the intrinsics, <cstddef>, <cstdint> and
// <cstring>. Source and destination never overlap; any count, 0 included, is safe.

const float* asFloats(const unsigned char* p)
{
    return reinterpret_cast<const float*>(p);
}

float* asFloats(unsigned char* p)
{
    return reinterpret_cast<float*>(p);
}

void copy32Unaligned(const unsigned char* s, unsigned char* d)
{
    _mm256_storeu_ps(asFloats(d), _mm256_loadu_ps(asFloats(s)));
}

template <bool AlignedSource>
void copy32ToAligned(const unsigned char* s, unsigned char* d)
{
    if constexpr (AlignedSource)
        _mm256_store_ps(asFloats(d), _mm256_load_ps(asFloats(s)));
    else
        _mm256_store_ps(asFloats(d), _mm256_loadu_ps(asFloats(s)));
}

void copy16ToAligned(const unsigned char* s, unsigned char* d)
{
    _mm_store_ps(asFloats(d), _mm_loadu_ps(asFloats(s)));
}

// Fewer than 256 bytes: one move per set bit of the count, widest first.
void copyBelow256(const unsigned char* s, unsigned char* d, std::size_t n)
{
    for (const std::size_t piece : wideDescendingPieces)
        if ((n & piece) != 0)
        {
            for (std::size_t at = 0; at < piece; at += 32)
                copy32Unaligned(s + at, d + at);
            s += piece;
            d += piece;
        }
    if ((n & 16) != 0)
    {
        _mm_storeu_ps(asFloats(d), _mm_loadu_ps(asFloats(s)));
        s += 16;
        d += 16;
    }
    for (const std::size_t piece : narrowDescendingPieces)
        if ((n & piece) != 0)
        {
            std::memcpy(d, s, piece);
            s += piece;
            d += piece;
        }
}

// Whole steps of Step bytes in Width-byte moves into an aligned destination; s, d and n move on.
template <std::size_t Step, std::size_t Width, void (*Move)(const unsigned char*, unsigned char*)>
void copyForwards(const unsigned char*& s, unsigned char*& d, std::size_t& n)
{
    for (; n >= Step; n -= Step, s += Step, d += Step)
        for (std::size_t at = 0; at < Step; at += Width)
            Move(s + at, d + at);
}

// n a multiple of 64, d 32-byte aligned: from the end towards the start. 32-byte moves: with
// 16-byte ones a 16 KiB copy took 1.8 times as long on the machine that measured it.
template <bool AlignedSource>
void copyBackwards(const unsigned char* s, unsigned char* d, std::size_t n)
{
    for (std::size_t at = n; at != 0; at -= 64)
        for (std::size_t q = at - 64; q < at; q += 32)
            copy32ToAligned<AlignedSource>(s + q, d + q);
}

void copyBytes_AVX(const unsigned char* s, unsigned char* d, std::size_t n)
{
    if (n < 256)
    {
        copyBelow256(s, d, n);
        return;
    }
    const std::size_t misalignment = reinterpret_cast<std::uintptr_t>(d) % 32;
    if (misalignment != 0)
    {
        copy32Unaligned(s, d);
        s += 32 - misalignment;
        d += 32 - misalignment;
        n -= 32 - misalignment;
    }
    const std::size_t sourceAlignment = reinterpret_cast<std::uintptr_t>(s) % 32;

    // From 16 KiB on, backwards: the start, which the caller reads next, is the part still cached.
    if (n >= 0x4000)
    {
        if (n % 64 != 0)
        {
            copy32Unaligned(s + n - 64, d + n - 64);
            copy32Unaligned(s + n - 32, d + n - 32);
            n -= n % 64;
        }
        if (sourceAlignment == 0)
            copyBackwards<true>(s, d, n);
        else
            copyBackwards<false>(s, d, n);
        return;
    }
    if (sourceAlignment == 0)
        copyForwards<256, 32, copy32ToAligned<true>>(s, d, n);
    else if (sourceAlignment % 16 == 0)
        copyForwards<256, 32, copy32ToAligned<false>>(s, d, n);
    else
        copyForwards<64, 16, copy16ToAligned>(s, d, n);
    copyBelow256(s, d, n);
}

// ---- string moves, from 32 KiB on ----

constexpr std::uint64_t directionFlag = 0x400;
constexpr std::size_t ascendingHeadPieces[] = {1, 2, 4};

// Reads the flags and clears the direction flag. The flags pass through the stack below the
// 128-byte red zone, which the compiler may be using.
std::uint64_t clearDirection()
{
    std::uint64_t flags;
    asm volatile("lea -128(%%rsp), %%rsp\n\t"
                 "pushfq\n\t"
                 "popq %0\n\t"
                 "lea 128(%%rsp), %%rsp\n\t"
                 "cld"
                 : "=r"(flags)
                 :
                 : "memory", "cc");
    return flags;
}

void restoreDirection(std::uint64_t flags)
{
    if ((flags & directionFlag) != 0)
        asm volatile("std" ::: "memory", "cc");
}

template <std::size_t Unit>
void repeatMove(const unsigned char*& s, unsigned char*& d, std::size_t units)
{
    if constexpr (Unit == 8)
        asm volatile("rep movsq" : "+S"(s), "+D"(d), "+c"(units) : : "memory");
    else if constexpr (Unit == 4)
        asm volatile("rep movsl" : "+S"(s), "+D"(d), "+c"(units) : : "memory");
    else if constexpr (Unit == 2)
        asm volatile("rep movsw" : "+S"(s), "+D"(d), "+c"(units) : : "memory");
    else
        asm volatile("rep movsb" : "+S"(s), "+D"(d), "+c"(units) : : "memory");
}

// Source and destination equally misaligned to Unit: a small head aligns both.
template <std::size_t Unit>
void moveInUnits(const unsigned char* s, unsigned char* d, std::size_t n)
{
    std::size_t head = (Unit - reinterpret_cast<std::uintptr_t>(d) % Unit) % Unit;
    if (head > n)
        head = n;
    for (const std::size_t piece : ascendingHeadPieces)
        if ((head & piece) != 0)
        {
            std::memcpy(d, s, piece);
            s += piece;
            d += piece;
        }
    n -= head;
    repeatMove<Unit>(s, d, n / Unit);
    for (const std::size_t piece : narrowDescendingPieces)
        if ((n % Unit & piece) != 0)
        {
            std::memcpy(d, s, piece);
            s += piece;
            d += piece;
        }
}

// The unit is the widest that source and destination can both be aligned to.
void moveBytes(const unsigned char* s, unsigned char* d, std::size_t n)
{
    const std::uint64_t flags = clearDirection();
    const std::uintptr_t relative = reinterpret_cast<std::uintptr_t>(s) ^ reinterpret_cast<std::uintptr_t>(d);
    if (relative % 8 == 0)
        moveInUnits<8>(s, d, n);
    else if (relative % 4 == 0)
        moveInUnits<4>(s, d, n);
    else if (relative % 2 == 0)
        moveInUnits<2>(s, d, n);
    else
        moveInUnits<1>(s, d, n);
    restoreDirection(flags);
}
