#pragma once

// The effect's state as the host keeps it in its project: an XML document "melvoraPlugin" of every
// saved binding, the pitch-class map and the MIDI input mapper's saved map (marked when saved while
// notes were held), in the framework's binary wrapper (AudioProcessor::copyXmlToBinary).
//
// Writing reads each binding once (lock-free) and the map as one copy; any thread. The values that
// host parameters carry come from the caller.
// Reading takes only this effect's document (the binary wrapper around a "melvoraPlugin" element)
// and refuses anything else whole: random bytes, an empty or truncated block, another effect's
// document, a text that the document screen refuses (DocumentScreen.h). Restoring takes each known element's value when
// it parses exactly (an int in decimal, a bool as "0" or "1", a finite float) and lies in its range, and keeps the
// current value for anything missing or refused; unknown elements are ignored, so a newer version's document restores
// what this version knows. Restoring runs on the message thread; a caller on another thread waits
// for it there, so it must not hold anything the message thread needs.

#include "plugin/processor/HostParameters.h"
#include "plugin/processor/MappingManager.h"
#include "plugin/processor/MidiInputMapper.h"
#include "plugin/processor/ScaleList.h"
#include "plugin/processor/StateModel.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <variant>

namespace tavrin::melvora
{

// Appends <name currentValue="..."/> with the value's text: an int in decimal, a bool as "0" or "1",
// a float widened to double as juce::XmlElement writes a double ("50.0" for 50).
template <typename T>
void writeStateElement(juce::XmlElement& parent, const juce::String& name, T value);

// The values of the host parameters in their host ranges, one for each row of hostParameters in its
// order and of its binding's type, saved in place of their bindings'.
using HostParameterValues = std::array<std::variant<float, int>, hostParameterCount>;

std::unique_ptr<juce::XmlElement> createStateDocument(const StateModel& model, const HostParameterValues& hostValues,
                                                      const MappingManager::Mapping& map,
                                                      const MidiInputMapper& mapper);

// The document inside a host's block; null unless the block is this effect's document.
std::unique_ptr<juce::XmlElement> parseStateDocument(const void* data, int sizeInBytes);

// What a document is restored into.
struct StateTargets
{
    StateModel& model;
    MappingManager& mappingManager;
    MidiInputMapper& mapper;
    const ScaleList& scales;
};

// Bindings change with program-code source, so their providers tell the host parameters and the
// host; the map changes through the mapping manager, so its listeners hear of it. Notes held on the
// MIDI input across the restore return, once released, to the map and output scale the document
// keeps for them: its saved ones where it is marked as saved while notes were held, or else its own
// map and the output scale that map spells (also for a document of an earlier build, which has no mark).
void restoreStateDocument(const juce::XmlElement& document, StateTargets& targets);

} // namespace tavrin::melvora
