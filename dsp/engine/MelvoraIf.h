#pragma once

// The pitch-correction engine as the plug-in processor sees it.
//
// CreateInstance builds an engine for one configuration: sample rate 11025 .. 768000 Hz (finite),
// one or two channels (two are processed as mid and side), and the caller's block size. The FFT
// size N follows from the rate (2048 below 32 kHz, 4096 below 64 kHz, 8192 below 128 kHz, 16384
// below 256 kHz, else 32768); the hop is N/8. Statuses: 0 done, 1 out of memory (std::bad_alloc
// while building; nothing is kept), 2 refused (configuration, or a setter's value).
//
// process takes n samples per channel from in[c] and writes one block (the block size) per channel
// to out[c]; in place (out = in) is allowed.
// Output is the corrected input delayed by getLatency() samples, counted over every sample passed in
// and returned (zero blocks included) while every call passes the block size; it is zero until the
// delay has passed. Unity gain: all shifts 0 and PitchCorrect 0 give the input back (within a gain
// ripple below 1 %). Blocks up to 3N samples are served.
//
// Notes are pitch classes 0 (C) .. 11 (B) relative to the input reference, the frequency of A.
//
// Allocation: CreateInstance allocates everything; no other operation allocates. Not thread-safe and
// lock-free: create and destroy on the preparing thread, everything else on one (audio) thread.

#include <cstddef>

namespace melvoraStatus
{
inline constexpr int ok = 0;
inline constexpr int outOfMemory = 1;
inline constexpr int rejected = 2;
} // namespace melvoraStatus

class MelvoraIf
{
public:
    // Returns blockSize with a block of output once one is ready; otherwise 0 with out zeroed.
    virtual int process(const float* const* in, int n, float** out) noexcept = 0;
    // process with no new input.
    virtual int flush(float** out) noexcept = 0;
    // Back to the state after creation, keeping every setting and the analysis history. 0.
    virtual int reset() noexcept = 0;
    // Stores the block size; returns getOutputDelay().
    virtual int setBlockSize(int blockSize) noexcept = 0;
    // Input still needed before the next block comes out aligned: N/2 + block size - alignment
    // offset - samples buffered on both sides, rounded up to whole hops; 0 when none. Before any
    // input it is the block size plus the latency.
    virtual int getOutputDelay() const noexcept = 0;
    virtual int getLatency() const noexcept = 0;

    // semitones, finite; stored per note.
    virtual int setNoteShift(int note, float semitones) noexcept = 0;
    virtual float getNoteShift(int note) const noexcept = 0; // 0 for a note outside 0 .. 11
    virtual int setNoteEnabled(int note, bool enabled) noexcept = 0;
    virtual bool isNoteEnabled(int note) const noexcept = 0; // false for a note outside 0 .. 11

    // 340 < hz < 540, both exclusive; 440 after creation. Notes move to a new reference at the
    // next shift or enable change; the pitch-class display follows at once.
    virtual int setInputReference(float hz) noexcept = 0;
    virtual float getInputReference() const noexcept = 0;
    virtual int setOutputReference(float hz) noexcept = 0;
    virtual float getOutputReference() const noexcept = 0;

    virtual int setSensitivity(float x) noexcept = 0; // 0 .. 1, 0.25 after creation
    virtual float getSensitivity() const noexcept = 0;
    virtual int setTransients(float x) noexcept = 0; // 0 .. 1.5, 1.0 after creation
    virtual float getTransients() const noexcept = 0;
    virtual int setSmoothing(float ms) noexcept = 0; // 0 .. 300 ms, 46 after creation
    virtual float getSmoothing() const noexcept = 0;
    virtual int setPitchCorrect(float x) noexcept = 0; // 0 .. 1, 0 after creation
    virtual float getPitchCorrect() const noexcept = 0;

    // Twelve pitch-class intensities (0 = C) of the newest analysed frame, summing to 1; all zero
    // before the first frame. twelve holds 12 floats.
    virtual void getPitchClassDisplay(float* twelve) noexcept = 0;

    virtual ~MelvoraIf() = default;

    // The rates CreateInstance accepts, both included.
    static constexpr float lowestSampleRate = 11025.0f;
    // The highest rate hosts offer; far above it the frame pool alone would take gigabytes.
    static constexpr float highestSampleRate = 768000.0f;

    // out = the new engine (status 0) or null.
    static int CreateInstance(MelvoraIf*& out, int blockSize, float sampleRate, int channels);
    // 2 for a null p; otherwise deletes the engine, p = null, 0.
    static int DestroyInstance(MelvoraIf*& p);

    // Engines live in memory from the allocation hooks.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* block) noexcept;
};
