#pragma once

// Choice of the processor level and publication of the vector table for it.

#include <atomic>

enum CpuLevel : int
{
    cpuLevelPortable = 0,
    cpuLevelSse2 = 3,
    cpuLevelSse3 = 4,
    cpuLevelSse42 = 5,
    cpuLevelAvx = 6,
};

// Chooses the processor level, at most cap (negative: no cap), and publishes the record of that
// level. Every caller in the system passes -1. Republishes only when the level changes, and swaps
// the whole record at once, so other threads never see a mixed table or a table beside another
// level.
void tvrfInitDispatch(int cap);

// The best level that the processor (as the current identification presents it) offers, at most cap.
int tvrfChooseLevel(int cap);

// What a dispatch publishes, as one record, so that a reader never pairs one level's table with
// another level or with another level's complex entries.
struct tvrfDispatchRecord
{
    const struct tvrfVectorTable* table;
    int level;                // -1 before the first dispatch
    int complexDispatchIndex; // the complex operations' entry (dsp/vector/ComplexDispatch.h)
};

// Written by tvrfInitDispatch alone; constant-initialised to a record of level -1 with the portable
// table. Read it through tvrfPublishedDispatch.
extern constinit std::atomic<const tvrfDispatchRecord*> tvrfPublishedRecord;

// The published record; valid from static initialisation on. Lock-free; safe on the audio thread.
// Inline: the complex operations read it on every call.
inline const tvrfDispatchRecord& tvrfPublishedDispatch() noexcept
{
    return *tvrfPublishedRecord.load(std::memory_order_acquire);
}

// The level whose implementations the published table holds: -1 before the first dispatch.
int tvrfDispatchLevel() noexcept;
bool tvrfDispatchFilled() noexcept;

// The table of a level (0, 3, 4, 5 or 6), or null for any other value. Call through a level's
// table only on a processor that offers the level.
const struct tvrfVectorTable* tvrfLevelTable(int level) noexcept;
