#pragma once

// Notes held on the MIDI input retarget the pitch-class map: while any is held, every pitch class
// goes to the nearest held class within the quantization range (the upper one at equal distance).
// The map and the output scale in force when mapping begins come back when the last note is
// released. A change of the held set takes effect from the next block whose MIDI leaves the set as
// it is, and while notes stay held every such block derives the map again.
//
// Map entries count semitones above the mapping root, as everywhere in the map: entry
// (p - root) mod 12 holds (q - root) mod 12 for absolute pitch classes p and q (0 = C).
//
// Threads: counting, process and the transitions run on the audio thread; they allocate nothing and
// take no lock. The saved map and saved output scale (part of the state document) may also be read
// and restored on other threads, and whether notes hold the map read there: each value is one
// atomic. What notes held across a restore return to is handed to the audio thread as one atomic
// word, which it takes before it reads the block's map.

#include "plugin/processor/BlockValues.h"
#include "plugin/processor/MappingManager.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace tavrin::melvora
{

// The note's pitch class, 0..11 for any int (0 = C).
int pitchClassOf(int noteNumber) noexcept;

class MidiInputMapper
{
public:
    using Mapping = MappingManager::Mapping;

    class NoteCounter
    {
    public:
        // A note-on with a non-zero velocity holds one more note of its class; a note-off, or a
        // note-on with velocity 0, one fewer (never below 0). All notes off (controller 123), all
        // sound off (controller 120) and stop (0xFC) release everything. Anything else, and a message
        // too short to carry its note and velocity, is ignored.
        void count(const juce::MidiMessageMetadata& message) noexcept;

        void reset() noexcept;

        int getCount(int pitchClass) const noexcept;

        // Bit p is set while at least one note of class p is held.
        std::uint16_t getHeldMask() const noexcept { return held; }

    private:
        std::array<int, 12> counts{};
        std::uint16_t held = 0;
    };

    // Counts the buffer; true when the held set after it is the one before it.
    bool processMidi(const juce::MidiBuffer& midi) noexcept;

    void resetNoteCounts() noexcept;
    bool hasHeldNotes() const noexcept;
    const NoteCounter& getNoteCounter() const noexcept { return noteCounter; }

    // Semitones searched either way; below 0 nothing is searched and every class keeps itself.
    void setQuantizationRange(int semitones) noexcept { quantizationRange = semitones; }

    // One block: counts its MIDI and, when the held set is unchanged, runs the transition between
    // holding and not holding on the block's map and output scale. True when the set was unchanged.
    bool process(const juce::MidiBuffer& midi, BlockValues& values, Mapping& map) noexcept;

    // Any thread. Once it reads true, the saved map and output scale are those of the hold in force or a later one.
    bool isHolding() const noexcept { return holding.load(std::memory_order_acquire); }

    // Saves the map's targets and the output scale.
    void beginMidiMapping(const BlockValues& values, const Mapping& map) noexcept;
    // Maps to the held notes, rooted at the rounded transposition plus the input root.
    void updateMapping(const BlockValues& values, Mapping& map) const noexcept;
    // Restores the saved targets and output scale; the active mask stays.
    void endMidiMapping(BlockValues& values, Mapping& map) const noexcept;
    void mapToHeldNotes(Mapping& map, int root) const noexcept;

    std::array<int, 12> getSavedMap() const noexcept;
    int getSavedOutputScale() const noexcept;

    // For the state document's reader. A saved target outside 0..11, or of a class outside 0..11,
    // is ignored. The output scale is stored as given: its valid range is the reader's scale list.
    void restoreSavedTarget(int pitchClass, int target) noexcept;
    void restoreSavedOutputScale(int scaleIndex) noexcept;

    // After a restore (any thread but the audio thread): what notes held across it return to when
    // the last is released. Targets are taken modulo 12; an output scale outside -1..254 is kept as
    // -1, which names no scale either.
    void setReturnAfterRestore(const std::array<int, 12>& targets, int outputScale) noexcept;
    // Audio thread, before the block reads the map: while notes are held, the saved map and output
    // scale become what the last restore handed over; otherwise a note pressed later saves the map
    // then in force, and the handed-over values are dropped.
    void takeReturnAfterRestore() noexcept;

    // Appends "MappingBeforeMidiInput" (children "MapPoint0" to "MapPoint11") and
    // "OutputScaleIndexBeforeMidiInput" to the "MidiInput" element, each value as "currentValue". While
    // notes hold the map, it also marks the element notesHeld="1": the saved values are then what the
    // notes return to, not a past hold's.
    void writeState(juce::XmlElement& midiInputElement) const;

private:
    std::atomic<bool> holding{false};
    int quantizationRange = 1;
    std::atomic<int> savedOutputScale{0};
    std::array<std::atomic<int>, 12> savedMap{};
    std::atomic<std::uint64_t> returnAfterRestore{0}; // 0: nothing handed over
    NoteCounter noteCounter;
};

} // namespace tavrin::melvora
