#pragma once

// The system-information record that users paste into support requests: one "SystemInfo" element
// whose attributes describe the JUCE version, the operating system, the processor, the product and
// its host, written as XML text. Read from JUCE's SystemStats, /proc and /etc/os-release; no
// command is run. Message thread (the clipboard).

#include <juce_audio_processors/juce_audio_processors.h>

namespace tavrin
{

struct ProductNameAndVersion
{
    juce::String name;
    juce::String version;
};

// The attributes in this order: JuceVersion, OSType, OSBuild, CPUVendor, NumCPUs, CPUSpeed,
// ProductBuild, ProductName, ProductVersion, ProductWrapper; in a plug-in then PluginWrapperType
// (only with a processor), HostType and HostPath. processor may be null.
juce::String createSystemInfoXml(const ProductNameAndVersion& product, const juce::AudioProcessor* processor);

// Copies the record and reads the clipboard back; true when it holds exactly the record.
bool copySystemInfoToClipboard(const ProductNameAndVersion& product, const juce::AudioProcessor* processor);

juce::String getWrapperTypeName(juce::AudioProcessor::WrapperType wrapperType);

// The distribution's name from os-release text (PRETTY_NAME, else NAME), unquoted; empty when
// neither is there.
juce::String operatingSystemNameFromOsRelease(const juce::String& osReleaseText);

} // namespace tavrin
