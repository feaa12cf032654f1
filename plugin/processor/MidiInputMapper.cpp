/*
 * Tracks which pitch classes are held on the MIDI input and, while any are, rewrites the
 * pitch-class map so that each class points at its nearest held class. process counts one block
 * and acts only when the held set came out unchanged. On the first such block with notes held it
 * saves the map and output scale, on every such block it derives the map again, and on the first
 * without notes it puts the saved values back. Another thread can hand over new return values
 * packed into one 64-bit word, which takeReturnAfterRestore unpacks into the saved map while notes
 * hold. writeState writes the saved values out.
 */
#include "plugin/processor/MidiInputMapper.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavrin::melvora
{

namespace
{
constexpr int allSoundOff = 120;
constexpr int allNotesOff = 123;
// Status byte of the real-time stop message; it is compared with the whole status byte, not with
// its upper four bits.
constexpr int stop = 0xFC;

// Any two classes are at most 6 semitones apart one way round: a wider search finds nothing new.
constexpr int widestSearch = 6;

// Transpose rounded to whole semitones, halves away from zero, reduced modulo 12 (0 when not finite).
int roundedTransposeClass(float semitones) noexcept
{
    if (!std::isfinite(semitones))
        return 0;
    // fmod keeps the sign of the rounded value, and pitchClassOf folds it into 0..11: −13.4 rounds
    // to −13, fmod gives −1, and the class is 11.
    return pitchClassOf(static_cast<int>(std::fmod(std::round(semitones), 12.0f)));
}

bool isHeld(std::uint16_t heldMask, int pitchClass) noexcept
{
    // pitchClass must be 0..11; every caller passes a value already reduced modulo 12.
    return (heldMask >> pitchClass) & 1u;
}

// A return point in one word: twelve 4-bit targets, then the output scale plus one in 8 bits, then
// a top bit that tells a handed-over word from none.
constexpr int targetBits = 4;
// Targets fill bits 0..47, so the scale sits in bits 48..55 and bits 56..62 stay zero.
constexpr int scaleShift = 12 * targetBits;
constexpr int scaleBits = 8;
// 254, because the scale is stored plus one and 8 bits hold at most 255.
constexpr int largestPackedScale = (1 << scaleBits) - 2;
// The flag keeps a handed-over word non-zero even when every target is 0 and the scale is −1
// (stored as 0), so it cannot be taken for "nothing handed over".
constexpr std::uint64_t handedOver = std::uint64_t{1} << 63;
} // namespace

int pitchClassOf(int noteNumber) noexcept
{
    // The C++ remainder keeps the sign of a negative note: −1 % 12 is −1, adding 12 gives 11, and
    // the last % 12 brings a non-negative remainder back below 12.
    return (noteNumber % 12 + 12) % 12;
}

void MidiInputMapper::NoteCounter::count(const juce::MidiMessageMetadata& message) noexcept
{
    if (message.numBytes < 1)
        return;

    const int status = message.data[0];
    // Keeps the message type and drops the channel, so any channel counts.
    const int kind = status & 0xF0;

    if (status == stop)
    {
        reset();
    }
    else if (kind == 0xB0)
    {
        // A reset happens for either controller whatever its value byte.
        if (message.numBytes >= 2 && (message.data[1] == allNotesOff || message.data[1] == allSoundOff))
            reset();
    }
    else if ((kind == 0x80 || kind == 0x90) && message.numBytes >= 3)
    {
        const int pitchClass = pitchClassOf(message.data[1]);
        // A note-on with velocity 0 counts as a release, as a note-off does.
        const bool pressed = kind == 0x90 && message.data[2] != 0;
        int& classCount = counts[static_cast<std::size_t>(pitchClass)];

        // Saturates: an endless stream of note-ons must not overflow.
        if (pressed && classCount < std::numeric_limits<int>::max())
            ++classCount;
        else if (!pressed)
            classCount = std::max(0, classCount - 1);

        const auto bit = static_cast<std::uint16_t>(1u << pitchClass);
        // The bit follows the class count, so the mask changes only when a class goes from 0 to
        // held or back. A note-off for a class already at 0 leaves both unchanged.
        held = static_cast<std::uint16_t>(classCount > 0 ? held | bit : held & ~bit);
    }
}

void MidiInputMapper::NoteCounter::reset() noexcept
{
    counts.fill(0);
    held = 0;
}

int MidiInputMapper::NoteCounter::getCount(int pitchClass) const noexcept
{
    return pitchClass >= 0 && pitchClass < 12 ? counts[static_cast<std::size_t>(pitchClass)] : 0;
}

bool MidiInputMapper::processMidi(const juce::MidiBuffer& midi) noexcept
{
    const auto before = noteCounter.getHeldMask();

    for (const auto message : midi)
        noteCounter.count(message);

    // Returns false when the buffer changed the held set, which makes process skip that block.
    return noteCounter.getHeldMask() == before;
}

void MidiInputMapper::resetNoteCounts() noexcept
{
    noteCounter.reset();
}

bool MidiInputMapper::hasHeldNotes() const noexcept
{
    return noteCounter.getHeldMask() != 0;
}

bool MidiInputMapper::process(const juce::MidiBuffer& midi, BlockValues& values, Mapping& map) noexcept
{
    // A block whose MIDI changes the held set does nothing more. If C is pressed in one block, the
    // next block that leaves the set alone saves the map and maps to C.
    if (!processMidi(midi))
        return false;

    // holding is what the last block that acted saw, not the note count as it is now.
    const bool wasHolding = holding.load(std::memory_order_relaxed);
    const bool nowHolding = hasHeldNotes();

    if (wasHolding && !nowHolding)
    {
        endMidiMapping(values, map);
    }
    else if (nowHolding)
    {
        if (!wasHolding)
            beginMidiMapping(values, map);
        updateMapping(values, map);
    }

    // Release, after the saving: a state written while notes hold the map carries what they return to.
    holding.store(nowHolding, std::memory_order_release);
    return true;
}

void MidiInputMapper::beginMidiMapping(const BlockValues& values, const Mapping& map) noexcept
{
    for (int i = 0; i < 12; ++i)
        savedMap[static_cast<std::size_t>(i)].store(pitchClassOf(map.getTarget(i)), std::memory_order_relaxed);
    savedOutputScale.store(values.outputScale.get(), std::memory_order_relaxed);
}

void MidiInputMapper::updateMapping(const BlockValues& values, Mapping& map) const noexcept
{
    // Rounded transposition and input root, each reduced, then added modulo 12. A transposition of
    // 2.5 rounds to 3; with input root 9 the root is 12 mod 12, which is 0.
    const int root =
        pitchClassOf(roundedTransposeClass(values.transpose.get()) + pitchClassOf(values.inputScaleRoot.get()));
    mapToHeldNotes(map, root);
}

void MidiInputMapper::endMidiMapping(BlockValues& values, Mapping& map) const noexcept
{
    for (int i = 0; i < 12; ++i)
        map.setTarget(i, pitchClassOf(savedMap[static_cast<std::size_t>(i)].load(std::memory_order_relaxed)));
    values.outputScale.set(savedOutputScale.load(std::memory_order_relaxed));
}

void MidiInputMapper::mapToHeldNotes(Mapping& map, int root) const noexcept
{
    const auto heldMask = noteCounter.getHeldMask();
    // Capped at 6. A negative range skips the search loop, so each class stays on itself.
    const int range = std::min(quantizationRange, widestSearch);

    for (int p = 0; p < 12; ++p)
    {
        // Kept when no held class lies within the range.
        int nearest = p;

        // The upper class is looked at first: at equal distance it wins.
        for (int d = 0; d <= range; ++d)
        {
            if (isHeld(heldMask, (p + d) % 12))
            {
                nearest = (p + d) % 12;
                break;
            }
            if (isHeld(heldMask, (p - d + 12) % 12))
            {
                nearest = (p - d + 12) % 12;
                break;
            }
        }

        // Both sides are taken relative to the root. With root 2, E (4) going to F (5) sets entry
        // 2 to 3.
        map.setTarget(pitchClassOf(p - root), pitchClassOf(nearest - root));
    }
}

std::array<int, 12> MidiInputMapper::getSavedMap() const noexcept
{
    std::array<int, 12> result{};
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = savedMap[i].load(std::memory_order_relaxed);
    return result;
}

int MidiInputMapper::getSavedOutputScale() const noexcept
{
    return savedOutputScale.load(std::memory_order_relaxed);
}

void MidiInputMapper::restoreSavedTarget(int pitchClass, int target) noexcept
{
    // Values outside 0..11 leave the saved entry unchanged.
    if (pitchClass >= 0 && pitchClass < 12 && target >= 0 && target < 12)
        savedMap[static_cast<std::size_t>(pitchClass)].store(target, std::memory_order_relaxed);
}

void MidiInputMapper::restoreSavedOutputScale(int scaleIndex) noexcept
{
    savedOutputScale.store(scaleIndex, std::memory_order_relaxed);
}

void MidiInputMapper::setReturnAfterRestore(const std::array<int, 12>& targets, int outputScale) noexcept
{
    std::uint64_t word = handedOver;

    for (std::size_t i = 0; i < targets.size(); ++i)
        word |= static_cast<std::uint64_t>(pitchClassOf(targets[i])) << (static_cast<int>(i) * targetBits);

    // An out-of-range scale is packed as −1, which is stored as 0 in the scale bits.
    const int scale = outputScale >= -1 && outputScale <= largestPackedScale ? outputScale : -1;
    word |= static_cast<std::uint64_t>(scale + 1) << scaleShift;

    // Release: the restored map is stored before this, so a block that takes the word reads that map or a newer one.
    returnAfterRestore.store(word, std::memory_order_release);
}

void MidiInputMapper::takeReturnAfterRestore() noexcept
{
    // A plain load first, so a block with nothing handed over skips the exchange.
    if (returnAfterRestore.load(std::memory_order_relaxed) == 0)
        return;

    // The exchange clears the word as it takes it; acquire pairs with the release in
    // setReturnAfterRestore.
    const auto word = returnAfterRestore.exchange(0, std::memory_order_acquire);

    // When no notes hold the map, the word is dropped, because the exchange has already cleared
    // it.
    if (word == 0 || !holding.load(std::memory_order_relaxed))
        return;

    constexpr std::uint64_t targetMask = (1u << targetBits) - 1u;
    for (std::size_t i = 0; i < savedMap.size(); ++i)
        savedMap[i].store(static_cast<int>((word >> (static_cast<int>(i) * targetBits)) & targetMask),
                          std::memory_order_relaxed);

    constexpr std::uint64_t scaleMask = (1u << scaleBits) - 1u;
    // Subtracting one undoes the packing, so 0 in the scale bits comes back as −1.
    savedOutputScale.store(static_cast<int>((word >> scaleShift) & scaleMask) - 1, std::memory_order_relaxed);
}

void MidiInputMapper::writeState(juce::XmlElement& midiInputElement) const
{
    // Read before the saved values, which the hold stored before it set the flag.
    if (isHolding())
        midiInputElement.setAttribute("notesHeld", 1);

    auto* savedTargets = midiInputElement.createNewChildElement("MappingBeforeMidiInput");
    const auto targets = getSavedMap();
    for (int i = 0; i < 12; ++i)
        savedTargets->createNewChildElement("MapPoint" + juce::String(i))
            ->setAttribute("currentValue", targets[static_cast<std::size_t>(i)]);

    midiInputElement.createNewChildElement("OutputScaleIndexBeforeMidiInput")
        ->setAttribute("currentValue", getSavedOutputScale());
}

} // namespace tavrin::melvora
