#pragma once

// A named set of twelve cent offsets, one per output pitch class (counted from the root), and its
// form in the settings file: an element whose "Name" and "Tuning0".."Tuning11" attributes hold the
// name and the cents. Reading is lenient: a missing name is empty, a missing or non-numeric value is
// 0. Any thread.

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

namespace tavrin::melvora
{

struct MicrotuningPreset
{
    juce::String name;
    bool isUserPreset = false;
    std::array<float, 12> cents{};

    // Read as a user preset, whatever the element's tag.
    static MicrotuningPreset fromXml(const juce::XmlElement& element);
    static std::unique_ptr<juce::XmlElement> toXml(const MicrotuningPreset& preset);
};

} // namespace tavrin::melvora
