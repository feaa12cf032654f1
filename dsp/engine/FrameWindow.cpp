/*
 * Holds each channel's samples in a store of 2N floats, with the window delimited by `start` and
 * `held`. `hopRows` finds room for the next hop, compacting the held samples to the front when
 * needed. `push` grows `held`, sliding `start` once it passes N. `frame` views the newest N
 * samples, and `pop` drops the oldest hop.
 */
#include "dsp/engine/FrameWindow.h"

#include <cstring>

bool FrameWindow::init(int channelCount, int frameSizeIn, int hopSizeIn)
{
    if (channelCount < 1 || channelCount > maxChannels || hopSizeIn < 1 || hopSizeIn > frameSizeIn)
        return false;
    store.reset(new Vector<float>[channelCount]);
    views.reset(new Vector<float>[channelCount]);
    for (int c = 0; c < channelCount; ++c)
        store[c].allocate(2 * frameSizeIn);
    channels = channelCount;
    frameSize = frameSizeIn;
    hopSize = hopSizeIn;
    start = 0;
    held = 0;
    return true;
}

float* const* FrameWindow::hopRows() noexcept
{
    // For example, with N = 1024, H = 256 and a store of 2048: at start 768 and held 1024, 2048
    // fits. After the next push, start 1024 plus 1024 plus 256 overruns, so the samples move.
    if (start + held + hopSize > store[0].getSize())
    {
        for (int c = 0; c < channels; ++c)
        {
            float* const data = store[c].getData();
            std::memmove(data, data + start, static_cast<std::size_t>(held) * sizeof(float));
        }
        start = 0;
    }
    for (int c = 0; c < channels; ++c)
        rows[c] = store[c].getData() + start + held;
    return rows;
}

const Vector<float>* FrameWindow::frame() noexcept
{
    // Needs `full()`; otherwise `held` < N and `first` would fall before `start`.
    const int first = start + held - frameSize;
    for (int c = 0; c < channels; ++c)
        views[c].view(store[c].getData() + first, frameSize);
    return views.get();
}

void FrameWindow::push() noexcept
{
    held += hopSize;
    if (held > frameSize)
    {
        start += held - frameSize;
        held = frameSize;
    }
}

void FrameWindow::pop() noexcept
{
    // When fewer than H samples are held, only those are dropped.
    const int dropped = held < hopSize ? held : hopSize;
    start += dropped;
    held -= dropped;
}
