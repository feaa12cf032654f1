#include "plugin/processor/StateDocument.h"

#include "plugin/settings/DocumentScreen.h"
#include "plugin/processor/MappingChangeHandling.h"
#include "plugin/processor/PitchClasses.h"
#include "plugin/processor/SelectedViews.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>

namespace tavrin::melvora
{

namespace
{
const char* const rootTag = "melvoraPlugin";
const char* const valueAttribute = "currentValue";
const char* const midiInputTag = "MidiInput";
const char* const savedMapTag = "MappingBeforeMidiInput";
const char* const savedOutputScaleTag = "OutputScaleIndexBeforeMidiInput";
const char* const notesHeldAttribute = "notesHeld";

// The editor offers these; a document can hold nothing else.
constexpr int noMicrotuningPreset = -1;
constexpr int minQuantizationRange = 1;
constexpr int maxQuantizationRange = 6;

// The saved bindings other than the host parameters', in the document's order. An int binding
// restores a value in min..max; a bool binding restores "0" or "1".
struct SavedBinding
{
    std::variant<DataBinding::Binding<int> StateModel::*, DataBinding::Binding<bool> StateModel::*> binding;
    int min = 0;
    int max = 1;
};

const SavedBinding savedBindings[]{
    {&StateModel::microtuningPreset, noMicrotuningPreset, std::numeric_limits<int>::max()},
    {&StateModel::selectedView, 0, SelectedViews::count - 1},
    {&StateModel::midiQuantizationRange, minQuantizationRange, maxQuantizationRange},
    {&StateModel::midiInputIsActive},
    {&StateModel::setMapPointParametersOnMidiInput},
};

std::optional<int> parseInt(const juce::String& text)
{
    const auto utf8 = text.toStdString();
    int value = 0;
    const auto [end, error] = std::from_chars(utf8.data(), utf8.data() + utf8.size(), value);

    if (error != std::errc() || end != utf8.data() + utf8.size())
        return std::nullopt;

    return value;
}

std::optional<float> parseFloat(const juce::String& text)
{
    const auto utf8 = text.toStdString();
    double value = 0.0;
    const auto [end, error] = std::from_chars(utf8.data(), utf8.data() + utf8.size(), value);

    if (error != std::errc() || end != utf8.data() + utf8.size())
        return std::nullopt;

    // Finite as a double may still overflow the float the binding holds.
    const auto narrowed = static_cast<float>(value);

    if (!std::isfinite(value) || !std::isfinite(narrowed))
        return std::nullopt;

    return narrowed;
}

// Names match exactly, as XML has them (the framework's own lookup ignores case).
const juce::XmlElement* childNamed(const juce::XmlElement& parent, const juce::String& name)
{
    for (const auto* child : parent.getChildIterator())
        if (child->getTagName() == name)
            return child;

    return nullptr;
}

std::optional<juce::String> findValueText(const juce::XmlElement& parent, const juce::String& name)
{
    const auto* element = childNamed(parent, name);

    if (element == nullptr || !element->hasAttribute(valueAttribute))
        return std::nullopt;

    return element->getStringAttribute(valueAttribute);
}

std::optional<int> readInt(const juce::XmlElement& parent, const juce::String& name, int min, int max)
{
    const auto text = findValueText(parent, name);

    if (!text)
        return std::nullopt;

    const auto value = parseInt(*text);

    if (!value || *value < min || *value > max)
        return std::nullopt;

    return value;
}

std::optional<bool> readBool(const juce::XmlElement& parent, const juce::String& name)
{
    if (const auto value = readInt(parent, name, 0, 1))
        return *value == 1;

    return std::nullopt;
}

std::optional<float> readFloat(const juce::XmlElement& parent, const juce::String& name, float min, float max)
{
    const auto text = findValueText(parent, name);

    if (!text)
        return std::nullopt;

    const auto value = parseFloat(*text);

    if (!value || *value < min || *value > max)
        return std::nullopt;

    return value;
}

template <typename T>
void restoreBinding(DataBinding::Binding<T>& binding, const std::optional<T>& value)
{
    if (value)
        binding.setValue(*value, DataBinding::ValueChangeSourceType::Internal);
}

// An int binding's range is the host range's ends, truncated.
void restoreHostParameter(const juce::XmlElement& document, const HostParameter& row, StateModel& model)
{
    const auto& range = row.hostRange;
    std::visit(
        [&](auto member)
        {
            auto& binding = model.*member;

            if constexpr (std::is_same_v<decltype(member), DataBinding::Binding<float> StateModel::*>)
                restoreBinding(binding, readFloat(document, row.id, range.start, range.end));
            else
                restoreBinding(binding,
                               readInt(document, row.id, static_cast<int>(range.start), static_cast<int>(range.end)));
        },
        row.binding);
}

// Only this effect's wrapper around a text that passes the screen reaches the framework's parser.
bool isSafeToParse(const void* data, int sizeInBytes)
{
    // The wrapper: a four-byte tag, the text length, the text and a terminating zero.
    constexpr int headerSize = 8;

    if (data == nullptr || sizeInBytes <= headerSize)
        return false;

    // A block cut short is refused whole, even where the text that is left would parse.
    const auto declared = juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4));

    if (static_cast<juce::int64>(declared) > static_cast<juce::int64>(sizeInBytes - headerSize))
        return false;

    const std::string_view text(static_cast<const char*>(data) + headerSize, declared);
    return screenDocument(text) == DocumentVerdict::accepted;
}

// Only the text a save writes is the mark; any other, like none, reads as a state saved with no note held.
bool wasSavedWhileNotesHeld(const juce::XmlElement& midiInput)
{
    return midiInput.getStringAttribute(notesHeldAttribute) == "1";
}

// The mapper's saved map and output scale come back as the document has them. Notes held across the restore return
// to them only where the document says it was saved while notes were held; otherwise they return to the restored map
// and the output scale that map spells, as notes pressed after the restore would. The saved values alone cannot tell:
// once a note has been released, a state saved with none held still carries that hold's values.
void restoreMidiInput(const juce::XmlElement& document, const MappingManager::Mapping& restoredMap,
                      StateTargets& targets)
{
    auto savedTargets = targets.mapper.getSavedMap();
    auto savedScale = targets.mapper.getSavedOutputScale();
    bool savedWhileNotesHeld = false;

    if (const auto* midiInput = childNamed(document, midiInputTag))
    {
        savedWhileNotesHeld = wasSavedWhileNotesHeld(*midiInput);

        if (const auto* savedMap = childNamed(*midiInput, savedMapTag))
            for (int i = 0; i < pitchClasses; ++i)
                if (const auto target = readInt(*savedMap, "MapPoint" + juce::String(i), 0, pitchClasses - 1))
                {
                    targets.mapper.restoreSavedTarget(i, *target);
                    savedTargets[static_cast<std::size_t>(i)] = *target;
                }

        // −1: the map matched no scale when MIDI mapping began.
        if (const auto scale = readInt(*midiInput, savedOutputScaleTag, -1, targets.scales.size() - 1))
        {
            targets.mapper.restoreSavedOutputScale(*scale);
            savedScale = *scale;
        }
    }

    if (!savedWhileNotesHeld)
    {
        for (int i = 0; i < pitchClasses; ++i)
            savedTargets[static_cast<std::size_t>(i)] = restoredMap.getTarget(i);
        savedScale = targets.scales.indexOfPattern(outputPatternOf(restoredMap));
    }

    targets.mapper.setReturnAfterRestore(savedTargets, savedScale);
}

void restoreOnMessageThread(const juce::XmlElement& document, StateTargets& targets)
{
    auto& model = targets.model;

    for (const auto& row : hostParameters)
        restoreHostParameter(document, row, model);

    for (const auto& saved : savedBindings)
        std::visit(
            [&](auto member)
            {
                auto& binding = model.*member;

                if constexpr (std::is_same_v<decltype(member), DataBinding::Binding<bool> StateModel::*>)
                    restoreBinding(binding, readBool(document, binding.getName()));
                else
                    restoreBinding(binding, readInt(document, binding.getName(), saved.min, saved.max));
            },
            saved.binding);

    auto map = targets.mappingManager.getMapping();

    for (int i = 0; i < pitchClasses; ++i)
    {
        const juce::String number(i);

        if (const auto target = readInt(document, "MapPoint" + number, 0, pitchClasses - 1))
            map.setTarget(i, *target);

        if (const auto active = readBool(document, "MapPointActivation" + number))
            map.setActive(i, *active);

        if (auto* microtuning = model.getMicrotuning(i))
            restoreBinding(*microtuning,
                           readFloat(document, "Microtuning" + number, -microtuningLimitCents, microtuningLimitCents));
    }

    targets.mappingManager.setMapping(map);
    restoreMidiInput(document, map, targets);
}
} // namespace

template <typename T>
void writeStateElement(juce::XmlElement& parent, const juce::String& name, T value)
{
    auto* element = parent.createNewChildElement(name);

    if constexpr (std::is_same_v<T, float>)
        element->setAttribute(valueAttribute, static_cast<double>(value));
    else
        element->setAttribute(valueAttribute, static_cast<int>(value));
}

template void writeStateElement<int>(juce::XmlElement&, const juce::String&, int);
template void writeStateElement<bool>(juce::XmlElement&, const juce::String&, bool);
template void writeStateElement<float>(juce::XmlElement&, const juce::String&, float);

std::unique_ptr<juce::XmlElement> createStateDocument(const StateModel& model, const HostParameterValues& hostValues,
                                                      const MappingManager::Mapping& map, const MidiInputMapper& mapper)
{
    auto document = std::make_unique<juce::XmlElement>(rootTag);
    document->setAttribute("version", "1.3.0+2007167");

    for (std::size_t i = 0; i < hostParameterCount; ++i)
        std::visit([&](auto value) { writeStateElement(*document, hostParameters[i].id, value); }, hostValues[i]);
    for (const auto& saved : savedBindings)
        std::visit([&](auto member)
                   { writeStateElement(*document, (model.*member).getName(), (model.*member).getValue()); },
                   saved.binding);

    for (int i = 0; i < pitchClasses; ++i)
    {
        const juce::String number(i);
        writeStateElement(*document, "MapPoint" + number, map.getTarget(i));
        writeStateElement(*document, "MapPointActivation" + number, map.isActive(i));

        writeStateElement(*document, "Microtuning" + number, model.getMicrotuning(i)->getValue());
    }

    mapper.writeState(*document->createNewChildElement(midiInputTag));
    return document;
}

std::unique_ptr<juce::XmlElement> parseStateDocument(const void* data, int sizeInBytes)
{
    if (!isSafeToParse(data, sizeInBytes))
        return nullptr;

    auto document = juce::AudioProcessor::getXmlFromBinary(data, sizeInBytes);

    if (document == nullptr || document->getTagName() != rootTag)
        return nullptr;

    return document;
}

void restoreStateDocument(const juce::XmlElement& document, StateTargets& targets)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        restoreOnMessageThread(document, targets);
        return;
    }

    struct Call
    {
        const juce::XmlElement& document;
        StateTargets& targets;
    } call{document, targets};

    juce::MessageManager::getInstance()->callFunctionOnMessageThread(
        [](void* context) -> void*
        {
            auto& c = *static_cast<Call*>(context);
            restoreOnMessageThread(c.document, c.targets);
            return nullptr;
        },
        &call);
}

} // namespace tavrin::melvora
