#pragma once

// The pitch-class map: for each of the twelve input classes (counted in semitones above the input
// root) the target class it is corrected to (counted the same way) and whether it is corrected at
// all, and the manager that owns the current map and tells its listeners of every change.
//
// Threads: the whole map is packed into one 64-bit atomic (twelve 4-bit targets and the 12-bit
// mask), so no reader ever sees half of a change. getMapping and storeIfUnchanged are for the audio
// thread, storeTarget for any thread: lock-free, except that posting a stored change enters JUCE's
// message queue for the moment of the append. setMapping, the listener list and every listener call
// belong to the message thread. A change stored elsewhere reaches the listeners through a posted
// CallListenersMessage.
// Allocation: none, except the one message storeIfUnchanged or storeTarget posts when it stores a
// change.

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace tavrin::melvora
{

class MappingManager final
{
public:
    // Every target is 0..11 and only bits 0..11 of the mask can be set: the setters refuse anything
    // else, so a map is always complete and valid. A new map is the identity with every class active.
    class Mapping final
    {
    public:
        Mapping() noexcept;

        // The first active class whose target is t; −1 when there is none.
        int findSource(int t) const noexcept;
        bool isActive(int i) const noexcept; // false outside 0..11
        int getTarget(int i) const noexcept; // −1 outside 0..11
        std::uint32_t getActiveMask() const noexcept { return activeMask; }

        void setActive(int i, bool on) noexcept;          // ignored outside 0..11
        void setTarget(int i, int t) noexcept;            // ignored unless both are 0..11
        void setTargetAndActivate(int i, int t) noexcept; // i 0..11: stores a t of 0..11, activates i

        bool operator==(const Mapping&) const noexcept = default;

    private:
        std::array<std::uint8_t, 12> target;
        std::uint32_t activeMask;
    };

    // Called on the message thread for every change. A change stored off the message thread is heard
    // late, maybe after newer ones: `old` and `now` say what it touched, getMapping() what to show.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void mappingChanged(const Mapping& old, const Mapping& now, bool fromAudioThread) = 0;
    };

    MappingManager();
    ~MappingManager();

    Mapping getMapping() const noexcept;

    // Message thread. No duplicates; null is ignored. Listeners are called last added first.
    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    // Message thread: stores m when it differs from the current map and calls every listener at once
    // with (old, m, false).
    void setMapping(const Mapping& m);

    // Audio thread, at the end of a block that started from `expected`: stores blockMap only while the
    // current map still equals `expected`, so a change made on the message thread during the block is
    // never overwritten (the next block starts from it). When it stores a map that differs from
    // `expected`, it posts the listener call (expected, blockMap, true). Returns whether it stored.
    bool storeIfUnchanged(const Mapping& expected, const Mapping& blockMap);

    // Any thread: target t (0..11) for class i (0..11) in the current map, whatever else changes
    // meanwhile. When the map changes, posts the listener call (old, new, true): the caller already
    // shows the new target. Returns whether it changed the map.
    bool storeTarget(int i, int t);

private:
    friend class CallListenersMessage;
    friend class juce::WeakReference<MappingManager>;

    // Removal during the walk is tolerated: the index is clamped to the list before each call.
    void callListeners(const Mapping& old, const Mapping& now, bool fromAudioThread);
    // The listeners hear a change stored off the message thread through one posted message.
    void postStoredChange(const Mapping& old, const Mapping& now);

    static std::uint64_t pack(const Mapping& m) noexcept;
    static Mapping unpack(std::uint64_t packed) noexcept;

    std::atomic<std::uint64_t> current;
    juce::Array<Listener*> listeners;
    juce::WeakReference<MappingManager>::Master masterReference;

    static_assert(std::atomic<std::uint64_t>::is_always_lock_free,
                  "the audio thread exchanges the map without waiting");

    JUCE_DECLARE_NON_COPYABLE(MappingManager)
};

} // namespace tavrin::melvora
