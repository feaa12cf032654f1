#include "tools/render/OfflineRender.h"

#include "tools/host/HostedPlugin.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace melvora::render
{
namespace
{
std::optional<double> parseNumber(const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(trimmed.toRawUTF8(), &end);
    if (*end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The shortest decimal text that reads back as `value`.
juce::String decimalText(double value)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return juce::String(text, static_cast<std::size_t>(written.ptr - text));
}

// The number of a text written as a host shows the parameter: plainly, or followed by the parameter's
// unit, with or without a space ("100%", "0 ms").
std::optional<double> numberInUnit(const juce::String& text, const juce::String& unit)
{
    auto number = text.trim();
    if (unit.isNotEmpty() && number.endsWith(unit))
        number = number.dropLastCharacters(unit.length());
    return parseNumber(number);
}

juce::String knownNames(juce::AudioPluginInstance& plugin)
{
    // Automatable parameters only: the VST3 wrapper adds hundreds of hidden MIDI controller ones.
    juce::StringArray names;
    for (auto* parameter : plugin.getParameters())
        if (parameter->isAutomatable())
            names.add(parameter->getName(1024));
    return names.joinIntoString(", ");
}
// The plug-in's own reading of the text as given, unit and all. That reading may stop where strtod's
// does not (a hexadecimal "0x10" is 0 to it), so it must come to `value`, the number checked.
std::optional<float> readAsChecked(juce::AudioProcessorParameter& parameter, const juce::String& name,
                                   const juce::String& valueText, double value, juce::String& error)
{
    const auto normalised = parameter.getValueForText(valueText.trim());
    if (normalised == parameter.getValueForText(decimalText(value)))
        return normalised;
    const auto unit = parameter.getLabel();
    error = "parameter " + name + ": the plug-in reads '" + valueText + "' as " + parameter.getText(normalised, 1024) +
            (unit.isEmpty() ? "" : " " + unit) + ", not " + decimalText(value) + "; write the number in decimal";
    return std::nullopt;
}

// A switch or a list, whose ends are words: each step is taken by its own text, in any case, or by its
// index from 0, a number like any other.
std::optional<float> stepFromText(juce::AudioProcessorParameter& parameter, const juce::String& name,
                                  const juce::String& valueText, juce::String& error)
{
    const int steps = std::max(2, parameter.getNumSteps());
    const auto text = valueText.trim();
    const auto index = parseNumber(text);
    juce::StringArray texts;
    for (int k = 0; k < steps; ++k)
    {
        const float normalised = static_cast<float>(k) / static_cast<float>(steps - 1);
        texts.add(parameter.getText(normalised, 1024));
        if (texts[k].equalsIgnoreCase(text))
            return normalised;
        if (index && *index == k)
            return readAsChecked(parameter, name, valueText, *index, error) ? std::optional(normalised) : std::nullopt;
    }
    const auto indices = steps == 2 ? juce::String("0 or 1") : "a whole number from 0 to " + juce::String(steps - 1);
    error = "parameter " + name + " takes " + texts.joinIntoString(", ") + " (or " + indices + "), not " + valueText;
    return std::nullopt;
}
} // namespace

std::optional<float> normalisedFromText(juce::AudioPluginInstance& plugin, const juce::String& name,
                                        const juce::String& valueText, juce::String& error)
{
    auto* parameter = host::findParameter(plugin, name);
    if (parameter == nullptr)
    {
        error = "unknown parameter '" + name + "'; the plug-in has: " + knownNames(plugin);
        return std::nullopt;
    }
    const auto unit = parameter->getLabel();
    const auto value = numberInUnit(valueText, unit);
    const auto lowEnd = parseNumber(parameter->getText(0.0f, 1024));
    const auto highEnd = parseNumber(parameter->getText(1.0f, 1024));
    if ((!lowEnd || !highEnd) && parameter->isDiscrete())
        return stepFromText(*parameter, name, valueText, error);
    if (!lowEnd || !highEnd)
    {
        error = "parameter " + name + " does not take numbers";
        return std::nullopt;
    }
    const double low = std::min(*lowEnd, *highEnd);
    const double high = std::max(*lowEnd, *highEnd);
    const auto range = juce::String(low) + " to " + juce::String(high) + (unit.isEmpty() ? "" : " " + unit);
    if (!value)
    {
        error = "parameter " + name + ": '" + valueText + "' is not a number; it takes " + range;
        return std::nullopt;
    }
    // The ends come back through the plug-in's text, which may round them a little.
    const double slack = 1e-6 * (high - low);
    if (*value < low - slack || *value > high + slack)
    {
        error = "parameter " + name + " takes " + range + ", not " + valueText;
        return std::nullopt;
    }
    return readAsChecked(*parameter, name, valueText, *value, error);
}

bool setParameterFromText(juce::AudioPluginInstance& plugin, const juce::String& name, const juce::String& valueText,
                          juce::String& error)
{
    const auto normalised = normalisedFromText(plugin, name, valueText, error);
    if (normalised)
        host::findParameter(plugin, name)->setValueNotifyingHost(*normalised);
    return normalised.has_value();
}

bool renderCompensated(juce::AudioPluginInstance& plugin, int channels, juce::int64 length, int blockSize,
                       const InputBlocks& input, const OutputBlocks& output)
{
    const int latency = plugin.getLatencySamples();
    const int bufferChannels =
        std::max({channels, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()});

    juce::AudioBuffer<float> block(bufferChannels, blockSize);
    juce::MidiBuffer midi;
    const juce::int64 total = length + latency;
    for (juce::int64 position = 0; position < total; position += blockSize)
    {
        block.clear();
        const int fromInput = static_cast<int>(std::clamp<juce::int64>(length - position, 0, blockSize));
        if (fromInput > 0 && !input(block, fromInput))
            return false;

        midi.clear();
        plugin.processBlock(block, midi);

        // Output sample position + k belongs to input sample position + k - latency.
        const juce::int64 first = std::max<juce::int64>(position, latency);
        const juce::int64 last = std::min<juce::int64>(position + blockSize, total);
        if (last > first && !output(block, static_cast<int>(first - position), static_cast<int>(last - first)))
            return false;
    }
    return true;
}
} // namespace melvora::render
