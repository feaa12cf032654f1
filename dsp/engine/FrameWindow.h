#pragma once

// Collects hops of H samples per channel into overlapping frames of N contiguous samples, keeping
// each sample where it was written: a frame is a view into a store of 2N samples per channel, and
// only when a hop would run past the store's end does the held part (at most N - H samples) move
// back to its start, once every N/H hops instead of a frame copy per hop.
//
// Use per hop: write H samples at hopRows() (or at hop(c)), then push(); once full(), frame() holds
// the newest N samples, oldest first, until pop() drops the oldest hop.
// Allocation: init allocates (std::bad_alloc passes on); nothing else allocates or throws.
// Thread: one at a time.

#include "dsp/engine/containers/Vector.h"

#include <memory>

class FrameWindow
{
public:
    static constexpr int maxChannels = 2;

    // Empty window for frames of frameSize samples gathered in hops of hopSize. False, with
    // nothing changed, for channels outside 1 .. maxChannels or hopSize outside 1 .. frameSize.
    bool init(int channels, int frameSize, int hopSize);

    // Forgets every sample held: the next frame needs N new samples.
    void clear() noexcept { held = 0; }

    // Where the next hop goes, channels pointers of H writable samples; valid until the next call.
    float* const* hopRows() noexcept;
    // Channel c of the hop last made room for by hopRows(), as a section of the store.
    Vector<float>::Section hop(int c) noexcept { return store[c].section(start + held, hopSize); }

    // Takes the H samples written at hopRows() into the window, which keeps the newest N.
    void push() noexcept;
    bool full() const noexcept { return held >= frameSize; }
    // The frame of the newest N samples per channel (channels vectors); valid until hopRows().
    const Vector<float>* frame() noexcept;
    // Drops the oldest hop.
    void pop() noexcept;

private:
    int channels = 0;
    int frameSize = 0;
    int hopSize = 0;
    int start = 0;                          // store index of the oldest sample held
    int held = 0;                           // samples held per channel
    std::unique_ptr<Vector<float>[]> store; // 2N per channel
    std::unique_ptr<Vector<float>[]> views; // the frame, N per channel
    float* rows[maxChannels] = {};
};
