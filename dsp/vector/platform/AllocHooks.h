#pragma once

// Every allocation of the signal-processing subsystems goes through this one pair of hooks.
// tvrfAlloc never returns null: exhaustion throws std::bad_alloc, the only exception that
// leaves the signal-processing code. The hooks are plain process-wide data; only tests replace them.

using tvrfAllocFunction = void* (*)(int size, int alignment);
using tvrfFreeFunction = void (*)(void* block);

extern tvrfAllocFunction tvrfAllocHook;
extern tvrfFreeFunction tvrfFreeHook;

// size in bytes and alignment (a power of two) are passed to the hook unchanged.
void* tvrfAlloc(int size, int alignment);

// Null reaches the hook, which ignores it.
void tvrfFree(void* block) noexcept;
