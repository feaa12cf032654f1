#pragma once

// The 32-byte aligned allocator of the primitive kernels, on the C runtime's malloc and free.
// Null for a size of 0 or less or when malloc fails; no exception.
void* primAlignedAlloc(int size) noexcept;
void primAlignedFree(void* block) noexcept; // null is ignored
