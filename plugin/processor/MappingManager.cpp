/*
 * Keeps the map as twelve 4-bit targets and a 12-bit active mask packed into one 64-bit atomic, so
 * every read and write covers a whole map. The message thread swaps a new map in and calls the
 * listeners directly. Other threads store by compare-exchange and post the change as a
 * CallListenersMessage, which reaches the manager through the weak-reference master created in the
 * constructor.
 */
#include "plugin/processor/MappingManager.h"

#include "plugin/processor/CallListenersMessage.h"
#include "plugin/processor/PitchClasses.h"

#include <new>

namespace tavrin::melvora
{

namespace
{
constexpr int bitsPerTarget = 4;
constexpr int maskShift = pitchClasses * bitsPerTarget; // 48: targets below, mask above
} // namespace

MappingManager::Mapping::Mapping() noexcept : activeMask(allClasses)
{
    for (int i = 0; i < pitchClasses; ++i)
        target[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
}

int MappingManager::Mapping::findSource(int t) const noexcept
{
    for (int i = 0; i < pitchClasses; ++i)
        if (isActive(i) && getTarget(i) == t)
            return i;

    return -1;
}

bool MappingManager::Mapping::isActive(int i) const noexcept
{
    return juce::isPositiveAndBelow(i, pitchClasses) && ((activeMask >> i) & 1u) != 0;
}

int MappingManager::Mapping::getTarget(int i) const noexcept
{
    return juce::isPositiveAndBelow(i, pitchClasses) ? target[static_cast<std::size_t>(i)] : -1;
}

void MappingManager::Mapping::setActive(int i, bool on) noexcept
{
    if (!juce::isPositiveAndBelow(i, pitchClasses))
        return;

    if (on)
        activeMask |= 1u << i;
    else
        activeMask &= ~(1u << i);
}

void MappingManager::Mapping::setTarget(int i, int t) noexcept
{
    if (juce::isPositiveAndBelow(i, pitchClasses) && juce::isPositiveAndBelow(t, pitchClasses))
        target[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(t);
}

void MappingManager::Mapping::setTargetAndActivate(int i, int t) noexcept
{
    setTarget(i, t);
    setActive(i, true);
}

MappingManager::MappingManager() : current(pack(Mapping()))
{
    // Create the shared weak-reference cell now, on the owner's thread: JUCE creates it lazily and
    // not thread-safely, and the audio thread makes weak references when it posts.
    masterReference.getSharedPointer(this);
}

MappingManager::~MappingManager()
{
    masterReference.clear();
}

MappingManager::Mapping MappingManager::getMapping() const noexcept
{
    return unpack(current.load());
}

void MappingManager::addListener(Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere(listener);
}

void MappingManager::removeListener(Listener* listener)
{
    listeners.removeFirstMatchingValue(listener);
}

void MappingManager::setMapping(const Mapping& m)
{
    const auto packed = pack(m);
    // exchange, unlike store, returns the map it replaced, so the listeners get the real old map
    // even if another thread stored one in between.
    const auto previous = current.exchange(packed);

    if (previous != packed)
        callListeners(unpack(previous), m, false);
}

bool MappingManager::storeIfUnchanged(const Mapping& expected, const Mapping& blockMap)
{
    // Nothing changed during the block: no compare-exchange is tried and no message is posted.
    if (blockMap == expected)
        return false;

    auto seen = pack(expected);

    if (!current.compare_exchange_strong(seen, pack(blockMap)))
        return false;

    postStoredChange(expected, blockMap);
    return true;
}

bool MappingManager::storeTarget(int i, int t)
{
    if (!juce::isPositiveAndBelow(i, pitchClasses) || !juce::isPositiveAndBelow(t, pitchClasses))
        return false;

    // When compare_exchange_weak fails, `seen` holds the newer map and the loop applies the one
    // target to it again. Changes to other classes made meanwhile survive, and the loop ends early
    // if another writer has already set t.
    auto seen = current.load();
    Mapping updated;

    do
    {
        updated = unpack(seen);

        if (updated.getTarget(i) == t)
            return false;

        updated.setTarget(i, t);
    } while (!current.compare_exchange_weak(seen, pack(updated)));

    // After success `seen` still holds the map that was replaced, which becomes the listeners' old
    // map.
    postStoredChange(unpack(seen), updated);
    return true;
}

void MappingManager::postStoredChange(const Mapping& old, const Mapping& now)
{
    // Without memory the listeners miss this one change; the map itself is stored.
    if (auto* message = new (std::nothrow) CallListenersMessage(*this, old, now, true))
        message->post();
}

void MappingManager::callListeners(const Mapping& old, const Mapping& now, bool fromAudioThread)
{
    // Walks from the end down, so the newest listener hears first. The clamp keeps i inside a list
    // that a listener shrank during its own call.
    for (int i = listeners.size(); --i >= 0;)
    {
        i = juce::jmin(i, listeners.size() - 1);

        if (i < 0)
            break;

        listeners.getUnchecked(i)->mappingChanged(old, now, fromAudioThread);
    }
}

std::uint64_t MappingManager::pack(const Mapping& m) noexcept
{
    // Layout example: class 3's target sits in bits 12..15 and its active flag in bit 48 + 3 = 51.
    // Every target is 0..11, so four bits always hold it.
    std::uint64_t packed = static_cast<std::uint64_t>(m.getActiveMask()) << maskShift;

    for (int i = 0; i < pitchClasses; ++i)
        packed |= static_cast<std::uint64_t>(m.getTarget(i)) << (i * bitsPerTarget);

    return packed;
}

MappingManager::Mapping MappingManager::unpack(std::uint64_t packed) noexcept
{
    Mapping m;

    for (int i = 0; i < pitchClasses; ++i)
    {
        // A 4-bit field can read back as 12..15. setTarget ignores such a value, which leaves the
        // identity target from the default constructor.
        m.setTarget(i, static_cast<int>((packed >> (i * bitsPerTarget)) & 0xfu));
        m.setActive(i, ((packed >> (maskShift + i)) & 1u) != 0);
    }

    return m;
}

} // namespace tavrin::melvora
