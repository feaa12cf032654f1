#pragma once

// A rows x columns buffer of T, each row its own zeroed block: the engine's hop blocks, per-note
// shifts, enables and note regions, and the processor's work buffers.
//
// Allocation: allocate (rows of float through the vector table's allocFloats, other types and the
// row table through tvrfAlloc) throws std::bad_alloc; a buffer left half-built by a throw is still
// released correctly. release and every accessor allocate nothing. The constructor refreshes the
// vector table's processor level, as every signal-processing constructor does.
// Thread: one at a time. T is float, bool or a plain record such as PitchRegion.

#include "dsp/engine/containers/EngineMemory.h"
#include "dsp/vector/Dispatch.h"

template <typename T>
class CTBuffer
{
public:
    CTBuffer() { tvrfInitDispatch(-1); }
    virtual ~CTBuffer() { release(); }
    CTBuffer(const CTBuffer&) = delete;
    CTBuffer& operator=(const CTBuffer&) = delete;

    // Replaces any previous contents by rowCount zeroed rows of columnCount elements.
    void allocate(int rowCount, int columnCount)
    {
        release();
        rowTable = engineMemory::allocateElements<T*>(rowCount);
        rows = rowCount;
        columns = columnCount;
        for (int r = 0; r < rows; ++r)
            rowTable[r] = engineMemory::allocateElements<T>(columns);
    }

    // Frees every row and the row table; 0 rows and 0 columns afterwards. Harmless when empty.
    void release() noexcept
    {
        for (int r = 0; r < rows && rowTable != nullptr; ++r)
            engineMemory::freeElements(rowTable[r]);
        engineMemory::freeElements(rowTable);
        rows = 0;
        columns = 0;
    }

    // One pointer per row, in the form the multichannel interfaces take; null when empty.
    T** getRowTable() noexcept { return rowTable; }
    T* operator[](int row) noexcept { return rowTable[row]; }
    const T* operator[](int row) const noexcept { return rowTable[row]; }
    int getRows() const noexcept { return rows; }
    int getColumns() const noexcept { return columns; }

private:
    T** rowTable = nullptr;
    int rows = 0;
    int columns = 0;
};
