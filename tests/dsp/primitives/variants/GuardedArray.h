#pragma once

// Arrays for the primitive variants' tests: elements at a chosen byte offset from a 32-byte
// boundary, with guard bytes of a known pattern on both sides that the kernels must leave alone.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

namespace variantHarness
{
constexpr unsigned char guardByte = 0xA5;
constexpr std::size_t guardBytes = 64;

// count elements of T starting `offset` bytes past a 32-byte boundary, guardBytes on each side.
template <class T>
class Guarded
{
public:
    Guarded(std::size_t count, std::size_t offset = 0) : size(count), storage(storageBytes(count), guardByte)
    {
        auto base = reinterpret_cast<std::uintptr_t>(storage.data()) + guardBytes;
        base = (base + 31) / 32 * 32 + offset;
        start = reinterpret_cast<T*>(base);
        std::memset(static_cast<void*>(start), 0, count * sizeof(T));
    }

    T* data() { return start; }
    const T* data() const { return start; }
    T& operator[](std::size_t i) { return start[i]; }
    const T& operator[](std::size_t i) const { return start[i]; }
    std::size_t count() const { return size; }

    // Everything outside the elements still holds the guard pattern.
    bool guardsIntact() const
    {
        const auto* first = reinterpret_cast<const unsigned char*>(start);
        const auto* last = first + size * sizeof(T);
        for (const unsigned char* p = storage.data(); p < first; ++p)
            if (*p != guardByte)
                return false;
        for (const unsigned char* p = last; p < storage.data() + storage.size(); ++p)
            if (*p != guardByte)
                return false;
        return true;
    }

    void fill(const std::vector<T>& values) { std::memcpy(static_cast<void*>(start), values.data(), size * sizeof(T)); }
    std::vector<T> values() const { return std::vector<T>(start, start + size); }

private:
    // Guards and alignment slack around the elements. A count whose bytes would wrap around is
    // refused: the storage would come out smaller than the elements it is to hold.
    static std::size_t storageBytes(std::size_t count)
    {
        constexpr std::size_t around = 2 * guardBytes + 64;
        if (count > (std::numeric_limits<std::size_t>::max() - around) / sizeof(T))
            throw std::length_error("variantHarness::Guarded: too many elements");
        return count * sizeof(T) + around;
    }

    std::size_t size;
    std::vector<unsigned char> storage;
    T* start;
};

} // namespace variantHarness
