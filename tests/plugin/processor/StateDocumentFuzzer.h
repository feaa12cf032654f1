/*
 * firstValueOutOfRange checks every restorable value of a model, a mapping and a MIDI input mapper
 * against its range, and returns a description of the first one outside it. BlockFuzzer makes
 * blocks from a list of wrapped valid documents with a seeded juce::Random, so a seed always
 * yields the same sequence. Except for its raw-byte and cut-block cases, it strips the wrapper's
 * 8-byte header and closing zero, edits the bare text, and wraps it again with
 * StateDocumentTexts::wrap. The block's declared length then stays true and the parser reaches the
 * XML itself. Callers must supply at least one valid block, each a wrapped document.
 */
#pragma once

// Blocks for the state document's fuzz tests (random bytes, valid documents cut short or mutated),
// and the check that every value a document can restore lies in its range.

#include "plugin/processor/MappingManager.h"
#include "plugin/processor/MidiInputMapper.h"
#include "plugin/processor/SelectedViews.h"
#include "plugin/processor/StateModel.h"
#include "tests/plugin/processor/StateDocumentTexts.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <string>
#include <vector>

namespace tavrin::test
{

// The first value out of its range, or "" when every value is in range.
inline std::string firstValueOutOfRange(const tavrin::melvora::StateModel& m,
                                        const tavrin::melvora::MappingManager::Mapping& map,
                                        const tavrin::melvora::MidiInputMapper& mapper)
{
    // Everything is compared as double so ints and floats share one check; 2147483647.0 is the int
    // maximum, so any preset from -1 up is accepted.
    const struct
    {
        const char* name;
        double value, min, max;
    } values[] = {
        {"Sensitivity", m.sensitivity.getValue(), 0, 100},
        {"Transients", m.transients.getValue(), 0, 150},
        {"Smoothing", m.smoothing.getValue(), 0, 300},
        {"PitchCorrect", m.pitchCorrect.getValue(), 0, 100},
        {"DryWet", m.dryWet.getValue(), 0, 100},
        {"RootPitch", static_cast<double>(m.inputScaleRoot.getValue()), 0, 11},
        {"Transpose", m.transpose.getValue(), -24, 24},
        {"MicrotuningPreset", static_cast<double>(m.microtuningPreset.getValue()), -1, 2147483647.0},
        {"SelectedView", static_cast<double>(m.selectedView.getValue()), tavrin::melvora::SelectedViews::simple,
         tavrin::melvora::SelectedViews::microtuning},
        {"MidiQuantizationRange", static_cast<double>(m.midiQuantizationRange.getValue()), 1, 6},
        {"OutputScaleIndexBeforeMidiInput", static_cast<double>(mapper.getSavedOutputScale()), -1, 10},
    };

    // Written as a negated range test so that NaN, which fails both comparisons, is reported too.
    for (const auto& v : values)
        if (!(v.value >= v.min && v.value <= v.max))
            return std::string(v.name) + " = " + std::to_string(v.value);

    // The mapping the mapper saved before MIDI input took over; it is checked alongside the live
    // mapping.
    const auto saved = mapper.getSavedMap();

    for (int i = 0; i < 12; ++i)
    {
        const auto cents = m.getMicrotuning(i)->getValue();

        // The same NaN-catching form as above, with microtuning limited to ±50 cents.
        if (!(cents >= -50.0f && cents <= 50.0f))
            return "Microtuning" + std::to_string(i) + " = " + std::to_string(cents);

        // Both the live target and the saved target of each class must be a class in 0..11.
        if (map.getTarget(i) < 0 || map.getTarget(i) > 11 || saved[static_cast<std::size_t>(i)] < 0 ||
            saved[static_cast<std::size_t>(i)] > 11)
            return "a target of class " + std::to_string(i);
    }

    // An empty string means every value was in range.
    return {};
}

// Random blocks, and valid documents cut short or mutated, in the proportions of a host's bad day.
class BlockFuzzer
{
public:
    BlockFuzzer(std::vector<juce::MemoryBlock> validBlocks, juce::int64 seed)
        : valid(std::move(validBlocks)),
          random(seed)
    {
    }

    juce::MemoryBlock next()
    {
        // Picks one of the valid blocks uniformly.
        const auto& source = valid[static_cast<std::size_t>(random.nextInt(static_cast<int>(valid.size())))];
        const auto* bytes = static_cast<const char*>(source.getData());
        // This assumes a wrapped document: it skips the tag and length (8 bytes) and drops the
        // closing zero.
        std::string text(bytes + 8, source.getSize() - 9);

        // A quarter random bytes and an eighth cut blocks (both cheap to refuse), an eighth cut texts
        // in a sound wrapper, and half mutated documents: the ones the parser reads through.
        switch (random.nextInt(8))
        {
        case 0:
        case 1:
            return randomBytes();
        // A prefix of the whole wrapped block, 0 to size - 1 bytes long, so it is always shorter
        // than its source.
        case 2:
            return juce::MemoryBlock(bytes,
                                     static_cast<std::size_t>(random.nextInt(static_cast<int>(source.getSize()))));
        // The text is cut short, then rewrapped below with a length that matches.
        case 3:
            text.resize(static_cast<std::size_t>(random.nextInt(static_cast<int>(text.size()))));
            break;
        case 4:
            mutateBytes(text);
            break;
        case 5:
            moveRange(text);
            break;
        case 6:
            replaceValue(text);
            break;
        // Case 7 both mutates bytes and replaces a value.
        default:
            mutateBytes(text);
            replaceValue(text);
            break;
        }

        return StateDocumentTexts::wrap(text);
    }

private:
    juce::MemoryBlock randomBytes()
    {
        // 0 to 599 random bytes.
        juce::MemoryBlock block(static_cast<std::size_t>(random.nextInt(600)));
        random.fillBitsRandomly(block.getData(), block.getSize());

        // Half of the blocks with room for a header get the tag and a declared length of 0..size -
        // 8, so the claimed text never runs past the block. memcpy stores that length in the
        // host's byte order.
        if (block.getSize() >= 8 && random.nextBool())
        {
            std::memcpy(block.getData(), "VC2!", 4);
            const auto length = static_cast<juce::uint32>(random.nextInt(static_cast<int>(block.getSize()) - 7));
            std::memcpy(static_cast<char*>(block.getData()) + 4, &length, 4);
        }

        return block;
    }

    // Overwrites 1 to 8 characters. Half of them come from XML punctuation and number characters,
    // which are likeliest to change the parse, and half are any byte value.
    void mutateBytes(std::string& text)
    {
        static const std::string alphabet = "<>/=\"'&#;x?!-0123456789.e ";

        for (int n = 1 + random.nextInt(8); --n >= 0;)
        {
            const auto at = static_cast<std::size_t>(random.nextInt(static_cast<int>(text.size())));
            text[at] = random.nextBool()
                           ? alphabet[static_cast<std::size_t>(random.nextInt(static_cast<int>(alphabet.size())))]
                           : static_cast<char>(random.nextInt(256));
        }
    }

    // Takes up to 59 characters at a random place (substr stops at the end) and either deletes
    // them or inserts a copy at another random place.
    void moveRange(std::string& text)
    {
        const auto from = static_cast<std::size_t>(random.nextInt(static_cast<int>(text.size())));
        const auto length = static_cast<std::size_t>(random.nextInt(60));
        const auto piece = text.substr(from, length);

        if (random.nextBool())
            text.erase(from, length);
        else
            text.insert(static_cast<std::size_t>(random.nextInt(static_cast<int>(text.size()))), piece);
    }

    // Puts boundary, non-finite, empty, hexadecimal and space-padded texts where the parser reads
    // a value.
    void replaceValue(std::string& text)
    {
        static const char* const values[] = {
            "nan",   "inf",  "-inf",  "",      "-1",          "-2",    "0",    "1",    "2",     "6",
            "7",     "11",   "12",    "24.0",  "24.0001",     "-24.5", "50.0", "50.5", "100.0", "150.0",
            "300.0", "1e39", "-1e39", "1e-45", "99999999999", "3",     "5.5",  "0x1",  " 1",    "1 "};
        const std::string marker = "currentValue=\"";
        // The search starts at a random place so values late in the document get hit; with no
        // marker after it, the first marker is used.
        auto at = text.find(marker, static_cast<std::size_t>(random.nextInt(static_cast<int>(text.size()))));

        if (at == std::string::npos)
            at = text.find(marker);

        if (at == std::string::npos)
            return;

        at += marker.size();
        const auto end = text.find('"', at);
        // Without a closing quote the value is inserted and nothing is replaced.
        text.replace(at, end == std::string::npos ? 0 : end - at,
                     values[random.nextInt(static_cast<int>(std::size(values)))]);
    }

    const std::vector<juce::MemoryBlock> valid;
    juce::Random random;
};

} // namespace tavrin::test
