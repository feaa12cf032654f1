#pragma once

// "Learn key": on the audio thread, blocks that are not silent go to a key-detector instance, and the
// runner decides when a detection is over: one key reported throughout, each time scoring over 0.75,
// for longer than the stable time (one bar, at most a second), or after the maximum length of
// non-silent audio (10 s from the processor) in any case. Plain C++, no JUCE.
//
// Threads and instances: instances are created and destroyed only off the audio thread (prepare and
// destroyAll on the host's preparing thread, setActive, createNext and destroyRetired on the
// message thread, all serialised by one mutex that the audio thread never takes) and pass to the
// audio thread through atomic pointers: a fresh one waits in `next`, the audio thread moves it to
// `current` when it starts listening and hands it back through a retired slot when the detection
// stops. Starting and stopping go through one atomic word (active bit and start count), so a stop
// and a restart between two blocks still make the audio thread drop the old instance: every
// detection analyses fresh audio. Every instance is made for the rate and channel count of the last
// prepare; prepare drops every older one, also one waiting unused.
// process allocates nothing, locks nothing and never throws; blocks of any length are fed in slices.

#include "dsp/engine/CTBuffer.h"
#include "dsp/keydetect/CtKeRoN_If.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace tavrin::melvora
{

class KeyDetectionRunner
{
public:
    static constexpr float stableScore = 0.75f;
    static constexpr float silenceLevel = 3.16e-5f;  // the peak below which a block is not fed
    static constexpr double longestStableTime = 1.0; // seconds

    // Why a detection ended; when the key has held and the maximum length is passed in one block,
    // the held key counts.
    enum class Ending
    {
        stableKey,
        maximumLength,
    };

    // What process reports: ended is true for exactly one call per detection, the one that ended
    // it; root is the pitch class (0 = C) or -1 when the detector named no key.
    struct Proposal
    {
        bool ended = false;
        int root = -1;
        bool major = false;
        Ending ending = Ending::stableKey; // when ended
    };

    KeyDetectionRunner();
    ~KeyDetectionRunner();
    KeyDetectionRunner(const KeyDetectionRunner&) = delete;
    KeyDetectionRunner& operator=(const KeyDetectionRunner&) = delete;

    // Preparing thread, never while process runs. Drops every instance, stores the configuration,
    // sizes the channel buffers and creates a fresh instance in next. Allocates (std::bad_alloc
    // propagates, leaving no instance and no buffers).
    void prepare(double sampleRate, int blockSize, int channels, double maximumSeconds);

    // Audio thread. channels[c] for c < numChannels hold numSamples samples; a buffer with fewer
    // channels than prepared repeats its last one.
    Proposal process(const float* const* channels, int numChannels, int numSamples, double stableSeconds) noexcept;

    // Message thread. Switching on starts a detection with a fresh instance and no result; switching
    // on while on does nothing. Switching off lets the audio thread hand the instance back.
    void setActive(bool on);
    // Any thread but the audio thread: a fresh instance into next, unless one waits there or
    // nothing is prepared; a failed creation leaves next empty.
    void createNext();
    // Any thread but the audio thread: destroys what the audio thread has handed back.
    void destroyRetired() noexcept;
    // Preparing thread, never while process runs: destroys every instance.
    void destroyAll() noexcept;

    bool isActive() const noexcept { return (control.load() & activeBit) != 0; }
    int getResultRoot() const noexcept { return resultRoot.load(); }
    bool isResultMajor() const noexcept { return resultIsMajor.load(); }

private:
    static constexpr std::uint32_t activeBit = 1;
    static constexpr int sliceFrames = 4096; // resampled, always within the detector's store
    // Each start empties the slots and makes at most one instance, so at most three (the one in
    // use, the one waiting and the new one) are handed back before the next start.
    static constexpr int retiredSlots = 3;

    bool retire(CtKeRoN_If* instance) noexcept;
    void destroyAllLocked() noexcept;
    void feed(CtKeRoN_If& detector, const float* const* channels, int numChannels, int numSamples) noexcept;

    std::atomic<CtKeRoN_If*> current{nullptr};
    std::atomic<CtKeRoN_If*> next{nullptr};
    std::array<std::atomic<CtKeRoN_If*>, retiredSlots> retired{};
    std::atomic<std::uint32_t> control{0}; // bit 0 active, above it the number of starts
    std::mutex lifecycle;

    // Written by prepare; read under lifecycle or on the audio thread, which prepare never overlaps.
    double sampleRate = 0.0;
    int channels = 0;
    int maximumLength = 0;
    CTBuffer<float> channelBuffers;

    // Audio thread only.
    std::uint32_t currentStart = 0;
    int samplesAnalysed = 0;
    int stableSamples = 0;
    int lastKey = -1;

    std::atomic<int> resultRoot{-1};
    std::atomic<bool> resultIsMajor{false};
};

} // namespace tavrin::melvora
