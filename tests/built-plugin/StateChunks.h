#pragma once

// The layout of a VST3 component's state as JUCE 7.0.5's wrapper writes it, and of the block in which
// JUCE's VST3 hosting keeps that state, rebuilt here from the layout alone, so that tests can take
// chunks apart and put damaged ones together:
//
//   component chunk: the effect's document (the framework's binary XML: "VC2!", the text's length,
//                    the text, a zero), eight zero bytes, the private section (a ValueTree
//                    "JUCEPrivateData" holding "Bypass"), the section's length as eight bytes, and
//                    the 15 characters "JUCEPrivateData";
//   host block:      the binary XML of <VST3PluginState> whose <IComponent> holds the component chunk
//                    in base64 (JUCE's MemoryBlock form) and <IEditController>, when the controller
//                    has a state, the controller's.

#include "tests/plugin/processor/StateDocumentTexts.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <string>

namespace melvora::test::chunks
{
inline const std::string privateIdentifier = "JUCEPrivateData";

inline juce::MemoryBlock documentBlock(const std::string& text)
{
    return tavrin::test::StateDocumentTexts::wrap(text);
}

inline juce::MemoryBlock privateSection(bool bypass)
{
    juce::ValueTree section(privateIdentifier.c_str());
    section.setProperty("Bypass", bypass, nullptr);
    juce::MemoryOutputStream out;
    section.writeToStream(out);
    return out.getMemoryBlock();
}

// What follows the effect's part: eight zero bytes, `section`, its declared length and the identifier.
inline juce::MemoryBlock trailer(const juce::MemoryBlock& section, juce::int64 declaredSectionLength)
{
    juce::MemoryOutputStream out;
    out.writeInt64(0);
    out.write(section.getData(), section.getSize());
    out.writeInt64(declaredSectionLength);
    out.write(privateIdentifier.data(), privateIdentifier.size());
    return out.getMemoryBlock();
}

inline juce::MemoryBlock componentChunk(const juce::MemoryBlock& effectPart, const juce::MemoryBlock& section,
                                        juce::int64 declaredSectionLength)
{
    juce::MemoryBlock chunk(effectPart);
    const auto behind = trailer(section, declaredSectionLength);
    chunk.append(behind.getData(), behind.getSize());
    return chunk;
}

inline juce::MemoryBlock componentChunk(const std::string& text, bool bypass)
{
    const auto section = privateSection(bypass);
    return componentChunk(documentBlock(text), section, static_cast<juce::int64>(section.getSize()));
}

inline juce::MemoryBlock hostBlock(const juce::MemoryBlock& component, const juce::String& controllerState)
{
    juce::XmlElement state("VST3PluginState");
    state.createNewChildElement("IComponent")->addTextElement(component.toBase64Encoding());
    if (controllerState.isNotEmpty())
        state.createNewChildElement("IEditController")->addTextElement(controllerState);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(state, block);
    return block;
}

struct HostState
{
    juce::MemoryBlock component;
    juce::String controllerState;
};

inline std::optional<HostState> readHostBlock(const juce::MemoryBlock& block)
{
    const auto state = juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
    const auto* component = state != nullptr ? state->getChildByName("IComponent") : nullptr;
    const auto* controller = state != nullptr ? state->getChildByName("IEditController") : nullptr;
    HostState parts;

    if (component == nullptr || !parts.component.fromBase64Encoding(component->getAllSubText()))
        return std::nullopt;

    if (controller != nullptr)
        parts.controllerState = controller->getAllSubText();

    return parts;
}

// The text of the effect's document at the start of a component chunk; nullopt when there is none.
inline std::optional<std::string> documentText(const juce::MemoryBlock& component)
{
    const auto* bytes = static_cast<const char*>(component.getData());

    if (component.getSize() < 8 || std::string(bytes, 4) != "VC2!")
        return std::nullopt;

    const auto length = juce::ByteOrder::littleEndianInt(bytes + 4);

    if (length > component.getSize() - 8)
        return std::nullopt;

    return std::string(bytes + 8, length);
}
} // namespace melvora::test::chunks
