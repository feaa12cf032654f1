#include "tools/render/OfflineRender.h"

#include "tools/host/HostedPlugin.h"

#include <algorithm>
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

juce::String knownNames(juce::AudioPluginInstance& plugin)
{
    // Automatable parameters only: the VST3 wrapper adds hundreds of hidden MIDI controller ones.
    juce::StringArray names;
    for (auto* parameter : plugin.getParameters())
        if (parameter->isAutomatable())
            names.add(parameter->getName(1024));
    return names.joinIntoString(", ");
}
// A switch or a list, whose ends are words: each step is taken by its own text, in any case, or by its
// index from 0.
bool setStepFromText(juce::AudioProcessorParameter& parameter, const juce::String& name, const juce::String& valueText,
                     juce::String& error)
{
    const int steps = std::max(2, parameter.getNumSteps());
    const auto text = valueText.trim();
    const auto index = parseNumber(text);
    juce::StringArray texts;
    for (int k = 0; k < steps; ++k)
    {
        const float normalised = static_cast<float>(k) / static_cast<float>(steps - 1);
        texts.add(parameter.getText(normalised, 1024));
        if (texts[k].equalsIgnoreCase(text) || (index && *index == k))
        {
            parameter.setValueNotifyingHost(normalised);
            return true;
        }
    }
    error = "parameter " + name + " takes " + texts.joinIntoString(", ") + " (or 0 to " + juce::String(steps - 1) +
            "), not " + valueText;
    return false;
}
} // namespace

bool setParameterFromText(juce::AudioPluginInstance& plugin, const juce::String& name, const juce::String& valueText,
                          juce::String& error)
{
    auto* parameter = host::findParameter(plugin, name);
    if (parameter == nullptr)
    {
        error = "unknown parameter '" + name + "'; the plug-in has: " + knownNames(plugin);
        return false;
    }
    const auto value = parseNumber(valueText);
    const auto lowEnd = parseNumber(parameter->getText(0.0f, 1024));
    const auto highEnd = parseNumber(parameter->getText(1.0f, 1024));
    if ((!lowEnd || !highEnd) && parameter->isDiscrete())
        return setStepFromText(*parameter, name, valueText, error);
    if (!value)
    {
        error = "parameter " + name + ": '" + valueText + "' is not a number";
        return false;
    }
    if (!lowEnd || !highEnd)
    {
        error = "parameter " + name + " does not take numbers";
        return false;
    }
    const double low = std::min(*lowEnd, *highEnd);
    const double high = std::max(*lowEnd, *highEnd);
    // The ends come back through the plug-in's text, which may round them a little.
    const double slack = 1e-6 * (high - low);
    if (*value < low - slack || *value > high + slack)
    {
        const auto unit = parameter->getLabel();
        error = "parameter " + name + " takes " + juce::String(low) + " to " + juce::String(high) +
                (unit.isEmpty() ? "" : " " + unit) + ", not " + valueText;
        return false;
    }
    parameter->setValueNotifyingHost(parameter->getValueForText(valueText.trim()));
    return true;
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
