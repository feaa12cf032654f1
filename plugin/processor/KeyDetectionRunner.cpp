/*
 * Moves key-detector instances between the threads. Off the audio thread, createNext puts a fresh
 * instance into next under the lifecycle mutex. process claims that instance into current, feeds
 * it, and hands it back through a retired slot, which destroyRetired empties. The start count in
 * the control word lets process tell an instance of an earlier start from one of the present
 * start. Until a valid prepare there are no buffers and createNext makes nothing.
 */
#include "plugin/processor/KeyDetectionRunner.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace tavrin::melvora
{
namespace
{
void destroy(CtKeRoN_If* instance) noexcept
{
    if (instance != nullptr)
        CtKeRoN_If::DestroyInstance(instance);
}

// Samples in seconds at rate, rounded, within an int.
int samplesIn(double seconds, double rate) noexcept
{
    const double samples = std::round(seconds * rate);
    // Clamps both ends: 10 s at 48000 Hz gives 480000, and a negative or NaN product fails both
    // tests and gives 0.
    return samples >= static_cast<double>(INT_MAX) ? INT_MAX : samples > 0.0 ? static_cast<int>(samples) : 0;
}
} // namespace

KeyDetectionRunner::KeyDetectionRunner() = default;

KeyDetectionRunner::~KeyDetectionRunner()
{
    destroyAll();
}

void KeyDetectionRunner::prepare(double rate, int blockSize, int channelCount, double maximumSeconds)
{
    {
        const std::lock_guard<std::mutex> lock(lifecycle);
        // Every instance was made for the old rate and channel count, so all of them go before the
        // configuration changes.
        destroyAllLocked();
        channelBuffers.release();
        sampleRate = 0.0;
        channels = 0;
        // An invalid rate or channel count leaves sampleRate and channels at zero, so createNext
        // and process do nothing until a valid prepare.
        if (!(std::isfinite(rate) && rate >= 1.0 && rate <= INT_MAX && channelCount > 0))
            return;
        // The column count is the slice length: with a blockSize of 10000, a block of 10000 is fed
        // as 4096, 4096 and 1808.
        channelBuffers.allocate(channelCount, std::clamp(blockSize, 1, sliceFrames));
        sampleRate = rate;
        channels = channelCount;
        // At least 0.01 s, which is 480 samples at 48000 Hz.
        maximumLength = samplesIn(std::max(0.01, maximumSeconds), sampleRate);
    }
    // Called outside the locked block because createNext takes the same non-recursive mutex
    // itself.
    createNext();
}

void KeyDetectionRunner::createNext()
{
    const std::lock_guard<std::mutex> lock(lifecycle);
    // At most one instance waits in next, and nothing is made before a valid prepare.
    if (next.load() != nullptr || sampleRate <= 0.0 || channels <= 0)
        return;
    CtKeRoN_If* fresh = nullptr;
    try
    {
        CtKeRoN_If::CreateInstance(fresh, static_cast<int>(sampleRate), channels, 0.0f, false);
    }
    catch (const std::bad_alloc&)
    {
        return; // no instance: the detection waits, without result, for the next start
    }
    // Only this function fills next, under the lock: it is still empty.
    next.store(fresh);
}

void KeyDetectionRunner::destroyRetired() noexcept
{
    const std::lock_guard<std::mutex> lock(lifecycle);
    for (auto& slot : retired)
        destroy(slot.exchange(nullptr));
}

void KeyDetectionRunner::destroyAll() noexcept
{
    const std::lock_guard<std::mutex> lock(lifecycle);
    destroyAllLocked();
}

void KeyDetectionRunner::destroyAllLocked() noexcept
{
    destroy(current.exchange(nullptr));
    destroy(next.exchange(nullptr));
    for (auto& slot : retired)
        destroy(slot.exchange(nullptr));
}

void KeyDetectionRunner::setActive(bool on)
{
    if (!on)
    {
        // Clears only the active bit; the start count stays, so the next start still differs from
        // this one.
        control.fetch_and(~activeBit);
        destroyRetired();
        return;
    }

    // A new start count first: from here on the audio thread drops an instance of an earlier start.
    auto word = control.load();
    do
    {
        if ((word & activeBit) != 0)
            return;
    } while (!control.compare_exchange_weak(word, (((word >> 1) + 1) << 1) | activeBit));

    // -1 reads as no result until this detection ends.
    resultRoot.store(-1);
    destroyRetired();
    // If next still holds an unfed instance, createNext leaves it in place.
    createNext();
}

bool KeyDetectionRunner::retire(CtKeRoN_If* instance) noexcept
{
    for (auto& slot : retired)
    {
        CtKeRoN_If* empty = nullptr;
        // The first empty slot takes the instance; when all three slots are full, retire fails.
        if (slot.compare_exchange_strong(empty, instance))
            return true;
    }
    return false;
}

void KeyDetectionRunner::feed(CtKeRoN_If& detector, const float* const* input, int numChannels, int numSamples) noexcept
{
    const int columns = channelBuffers.getColumns();
    for (int start = 0; start < numSamples; start += columns)
    {
        const int n = std::min(columns, numSamples - start);
        // Prepared channels past numChannels repeat the last input channel, so a mono block feeds
        // both of two prepared channels.
        for (int c = 0; c < channels; ++c)
            std::copy_n(input[std::min(c, numChannels - 1)] + start, n, channelBuffers[c]);
        detector.process(channelBuffers.getRowTable(), n);
    }
}

KeyDetectionRunner::Proposal KeyDetectionRunner::process(const float* const* input, int numChannels, int numSamples,
                                                         double stableSeconds) noexcept
{
    const auto word = control.load();
    const bool active = (word & activeBit) != 0;
    CtKeRoN_If* detector = current.load();

    // Stopped, or stopped and started again since this instance was taken: hand it back. Without a
    // free slot it stays, unfed, until the message thread empties one.
    if (detector != nullptr && (!active || (word >> 1) != currentStart))
    {
        // With no free slot the instance stays in current, and each later block tries again.
        if (!retire(detector))
            return {};
        current.store(nullptr);
        detector = nullptr;
    }
    // Zero rows means no valid prepare has happened.
    if (!active || numChannels < 1 || numSamples < 1 || channelBuffers.getRows() == 0)
        return {};

    if (detector == nullptr)
    {
        detector = next.exchange(nullptr);
        if (detector == nullptr)
            return {};
        current.store(detector);
        // Read after taking: an instance taken from next is unfed, whichever start made it.
        currentStart = control.load() >> 1;
        samplesAnalysed = 0;
        stableSamples = 0;
        lastKey = -1;
    }

    feed(*detector, input, numChannels, numSamples);
    KeyResult result{};
    detector->getOverallKey(&result, nullptr, nullptr);
    const int key = result.keyIndex;

    // The counts saturate at INT_MAX instead of wrapping.
    samplesAnalysed = samplesAnalysed > INT_MAX - numSamples ? INT_MAX : samplesAnalysed + numSamples;
    // The stable run grows only while the same key repeats with a score above stableScore; any
    // other block resets it to 0.
    if (key == lastKey && result.keyScore > stableScore)
        stableSamples = stableSamples > INT_MAX - numSamples ? INT_MAX : stableSamples + numSamples;
    else
        stableSamples = 0;
    lastKey = key;

    const double stableTime = std::isfinite(stableSeconds) && stableSeconds > 0.0 ? stableSeconds : 1.0;
    // For example, 0.5 s at 48000 Hz is 24000 samples; a NaN, infinite or non-positive time counts
    // as 1 s.
    const int stableLength = static_cast<int>(std::min(stableTime * sampleRate, static_cast<double>(INT_MAX)));
    // A detection ends only once a count is strictly longer than its limit.
    if (samplesAnalysed <= maximumLength && stableSamples <= stableLength)
        return {};

    // Ends only the detection this instance belongs to: a stop or restart meanwhile wins.
    auto running = (currentStart << 1) | activeBit;
    // Clears the active bit and keeps the count; this fails when the word no longer shows this
    // start as active.
    if (!control.compare_exchange_strong(running, currentStart << 1))
        return {};

    Proposal proposal;
    proposal.ended = true;
    // In the arithmetic, key 3 gives 0 and key 0 gives 9; a negative key gives -1, and only keys
    // 0..11 count as major.
    proposal.root = key < 0 ? -1 : (key + 9) % 12;
    proposal.major = key >= 0 && key < 12;
    // When both limits are passed in the same block, the stable key counts.
    proposal.ending = stableSamples > stableLength ? Ending::stableKey : Ending::maximumLength;
    resultRoot.store(proposal.root);
    resultIsMajor.store(proposal.major);
    // With no free slot the instance stays in current; the next block finds the active bit off and
    // retires it then.
    if (retire(detector))
        current.store(nullptr);
    return proposal;
}

} // namespace tavrin::melvora
