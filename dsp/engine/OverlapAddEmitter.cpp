#include "dsp/engine/OverlapAddEmitter.h"

#include "dsp/vector/FftInterface.h"
#include "dsp/vector/VectorTable.h"

#include <algorithm>
#include <cstring>

void OverlapAddEmitter::init(int fftSizeIn, int hopSizeIn, int channelsIn)
{
    norm.allocate(fftSizeIn);
    frameOut.allocate(fftSizeIn);
    overlap.reset(new Vector<float>[channelsIn]);
    for (int c = 0; c < channelsIn; ++c)
        overlap[c].allocate(fftSizeIn);
    overlapStart = 0;
    fftSize = fftSizeIn;
    hopSize = hopSizeIn;
    channels = channelsIn;
}

void OverlapAddEmitter::computeNorm(const float* window) noexcept
{
    const tvrfVectorTable& t = tvrfTable();
    const int n = fftSize;
    const int h = hopSize;
    float* w2 = frameOut.getData();
    std::copy_n(window, n, w2);
    t.mul(w2, w2, n);
    norm.fill(0.0f);
    // After ceil(N/H) rounds, entry i < H holds the window squares of the frames that started 1 ..
    // ceil(N/H) - 1 hops earlier (7 at H = N/8): every frame in the overlap but the newest.
    for (int round = 0; round < (n + h - 1) / h; ++round)
    {
        t.add(norm.getData(), w2, n);
        std::memmove(norm.getData(), norm.getData() + h, static_cast<std::size_t>(n - h) * sizeof(float));
        t.zero(norm.getData() + (n - h), h);
    }
    for (int i = 0; i < n; ++i)
    {
        // The tail entries are 0 and never used; they stay 0 rather than infinite.
        const double sum = norm[i];
        norm[i] = sum == 0.0 ? 0.0f : static_cast<float>(1.0 / sum);
    }
    frameOut.fill(0.0f);
}

void OverlapAddEmitter::reset() noexcept
{
    for (int c = 0; c < channels; ++c)
        overlap[c].fill(0.0f);
    overlapStart = 0;
}

void OverlapAddEmitter::emit(CtvrfFFT_If& fft, int c, const float* packed, Vector<float>& hop) noexcept
{
    const int n = fftSize;
    const int h = hopSize;
    const float* window = fft.getWindow();
    const float inverseScale = 1.0f / static_cast<float>(n); // the inverse does not scale
    fft.inverse(frameOut.getData(), packed);
    const float* y = frameOut.getData();
    // The overlap is a ring starting at overlapStart. body(from, to, offset) runs over the pieces of
    // from .. to - 1 that lie in one stretch of it, sample i at position i + offset.
    float* acc = overlap[c].getData();
    const int wrap = n - overlapStart;
    const auto inRing = [&](int from, int to, auto body)
    {
        if (from >= to)
            return;
        const int split = std::clamp(wrap, from, to);
        body(from, split, overlapStart);
        body(split, to, -wrap);
    };
    const auto windowed = [&](int i) { return (y[i] * inverseScale) * window[i]; };
    // The hop leaves from overlapStart. Its positions take the last H samples of the next frame,
    // whose sums start there: they are written as 0 + the sample, never read, so never zeroed.
    const int fresh = n - h;
    const int emitted = std::min(h, hop.getSize());
    float* dst = hop.getData();
    inRing(0, std::min(emitted, fresh),
           [&](int from, int to, int offset)
           {
               for (int i = from; i < to; ++i)
                   dst[i] = (acc[i + offset] + windowed(i)) * norm[i];
           });
    for (int i = fresh; i < emitted; ++i)
        dst[i] = (windowed(i) + 0.0f) * norm[i];
    inRing(h, fresh,
           [&](int from, int to, int offset)
           {
               for (int i = from; i < to; ++i)
                   acc[i + offset] += windowed(i);
           });
    inRing(std::max(h, fresh), n,
           [&](int from, int to, int offset)
           {
               for (int i = from; i < to; ++i)
                   acc[i + offset] = windowed(i) + 0.0f;
           });
}

void OverlapAddEmitter::advance() noexcept
{
    overlapStart = (overlapStart + hopSize) & (fftSize - 1);
}
