/*
 * Assembles the support record: system, product and host facts go into a NamedValueSet in a fixed
 * order, each becomes a text attribute of one "SystemInfo" element, and that element's XML text is
 * returned. copySystemInfoToClipboard puts the text on the clipboard and reads it back to confirm
 * it. The OS name comes from the first os-release file that yields one, else from JUCE's
 * SystemStats.
 */
#include "framework/ui/SystemInformation.h"

namespace tavrin
{

namespace
{
// Trims, strips one pair of matching outer quotes and unescapes \" and \\; e.g. "My OS 1.0" in
// double quotes becomes My OS 1.0, while 'x" keeps both marks because its ends differ.
juce::String unquoted(juce::String value)
{
    value = value.trim();
    if (value.length() >= 2 && (value.startsWithChar('"') || value.startsWithChar('\'')) &&
        value.getLastCharacter() == value[0])
        value = value.substring(1, value.length() - 1);
    return value.replace("\\\"", "\"").replace("\\\\", "\\");
}

juce::String operatingSystemName()
{
    // /etc is tried before /usr/lib; a missing file, or one without a usable name, moves on to the
    // next.
    for (const auto* path : {"/etc/os-release", "/usr/lib/os-release"})
    {
        const juce::File file(path);
        if (file.existsAsFile())
            if (auto name = operatingSystemNameFromOsRelease(file.loadFileAsString()); name.isNotEmpty())
                return name;
    }
    return juce::SystemStats::getOperatingSystemName();
}
} // namespace

juce::String operatingSystemNameFromOsRelease(const juce::String& osReleaseText)
{
    juce::StringPairArray fields;
    // Lines without '=', or starting with '#' after blanks, are skipped; the key is cut at the
    // first '=' so values may contain '=', and a repeated key keeps its last value.
    for (const auto& line : juce::StringArray::fromLines(osReleaseText))
        if (line.containsChar('=') && !line.trimStart().startsWithChar('#'))
            fields.set(line.upToFirstOccurrenceOf("=", false, false).trim(),
                       unquoted(line.fromFirstOccurrenceOf("=", false, false)));

    for (const auto* key : {"PRETTY_NAME", "NAME"})
        if (fields[key].isNotEmpty())
            return fields[key];
    return {};
}

juce::String getWrapperTypeName(juce::AudioProcessor::WrapperType wrapperType)
{
    switch (wrapperType)
    {
    case juce::AudioProcessor::wrapperType_Undefined:
        return "Undefined";
    case juce::AudioProcessor::wrapperType_VST:
        return "VST";
    case juce::AudioProcessor::wrapperType_VST3:
        return "VST3";
    case juce::AudioProcessor::wrapperType_AudioUnit:
        return "AudioUnit";
    case juce::AudioProcessor::wrapperType_AudioUnitv3:
        return "AudioUnitv3";
    case juce::AudioProcessor::wrapperType_AAX:
        return "AAX";
    case juce::AudioProcessor::wrapperType_Standalone:
        return "Standalone";
    case juce::AudioProcessor::wrapperType_Unity:
        return "Unity";
    case juce::AudioProcessor::wrapperType_LV2:
        return "LV2";
    }
    // Reached for any value not listed above.
    return "Undefined";
}

juce::String createSystemInfoXml(const ProductNameAndVersion& product, const juce::AudioProcessor* processor)
{
    // The pointer size of this build, whereas OSBuild reports whether the operating system is
    // 64-bit.
    const juce::String architecture = sizeof(void*) == 8 ? "x64" : "x86";

    juce::NamedValueSet properties;
    properties.set("JuceVersion", juce::SystemStats::getJUCEVersion());
    properties.set("OSType", operatingSystemName());
    properties.set("OSBuild", juce::SystemStats::isOperatingSystem64Bit() ? "x64" : "x86");
    properties.set("CPUVendor", juce::SystemStats::getCpuVendor());
    properties.set("NumCPUs", juce::SystemStats::getNumCpus());
    properties.set("CPUSpeed", juce::SystemStats::getCpuSpeedInMegahertz());
    properties.set("ProductBuild", architecture);
    properties.set("ProductName", product.name);
    properties.set("ProductVersion", product.version);

    if (juce::JUCEApplicationBase::isStandaloneApp())
    {
        properties.set("ProductWrapper", "Standalone");
    }
    else
    {
        properties.set("ProductWrapper", "Plugin");
        if (processor != nullptr)
            properties.set("PluginWrapperType", getWrapperTypeName(processor->wrapperType));
        properties.set("HostType", juce::PluginHostType().getHostDescription());
        properties.set("HostPath", juce::File::getSpecialLocation(juce::File::hostApplicationPath).getFullPathName());
    }

    juce::XmlElement record("SystemInfo");
    for (const auto& property : properties)
        record.setAttribute(property.name, property.value.toString());
    return record.toString();
}

bool copySystemInfoToClipboard(const ProductNameAndVersion& product, const juce::AudioProcessor* processor)
{
    const auto record = createSystemInfoXml(product, processor);
    juce::SystemClipboard::copyTextToClipboard(record);
    // False when the clipboard does not hand back exactly the record, e.g. when copying failed.
    return juce::SystemClipboard::getTextFromClipboard() == record;
}

} // namespace tavrin
