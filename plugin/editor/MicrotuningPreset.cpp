/*
 * Converts presets to and from XML elements, naming the twelve cent attributes "Tuning" plus the
 * pitch class index.
 */
#include "plugin/editor/MicrotuningPreset.h"

namespace tavrin::melvora
{

namespace
{

juce::String tuningAttribute(int pitchClass)
{
    return "Tuning" + juce::String(pitchClass);
}

} // namespace

MicrotuningPreset MicrotuningPreset::fromXml(const juce::XmlElement& element)
{
    MicrotuningPreset preset;
    preset.name = element.getStringAttribute("Name");
    // toXml writes no flag, so every preset read back from the file is marked as a user preset.
    preset.isUserPreset = true;
    for (int i = 0; i < 12; ++i)
        preset.cents[static_cast<size_t>(i)] =
            static_cast<float>(element.getStringAttribute(tuningAttribute(i)).getDoubleValue());
    return preset;
}

std::unique_ptr<juce::XmlElement> MicrotuningPreset::toXml(const MicrotuningPreset& preset)
{
    auto element = std::make_unique<juce::XmlElement>("Preset");
    element->setAttribute("Name", preset.name);
    // Written as doubles: enough digits that reading them back gives the same floats.
    for (int i = 0; i < 12; ++i)
        element->setAttribute(tuningAttribute(i), static_cast<double>(preset.cents[static_cast<size_t>(i)]));
    return element;
}

} // namespace tavrin::melvora
