#pragma once

// Size in bytes of the largest data or unified cache (0 when unknown). Returns 0 (known),
// primStatus::noCpuid (not supported on this processor), primStatus::cacheSizeUnknown (supported,
// no size found) or primStatus::nullPointer. The first answer holds for the life of the module.
int getLargestCacheSize(int* size);

// The leaf-2 descriptor lookup: rows of (descriptor, bytes) ending with (0, 0), largest first.
struct CacheDescriptor
{
    int descriptor;
    int bytes;
};
extern const CacheDescriptor cacheDescriptorTable[];

// The size of the first row whose descriptor's low byte is among leaf 2's descriptor bytes, or -1.
int cpuLookupCacheDescriptor(const CacheDescriptor* table);
