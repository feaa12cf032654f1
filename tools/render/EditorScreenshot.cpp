#include "tools/render/EditorScreenshot.h"

#include "tools/host/HostedPlugin.h"
#include "tools/host/MessageLoop.h"
#include "tools/render/OfflineRender.h"
#include "tools/render/WindowPixels.h"

#include <algorithm>
#include <memory>

namespace melvora::render
{
namespace
{
// The effect's document names its elements after the state's bindings; the view is this one.
const juce::String viewElement{"SelectedView"};
const juce::String valueAttribute{"currentValue"};
// How JUCE's VST3 hosting wraps the component's state (tests/built-plugin/StateChunks.h shows the layout).
const juce::String hostStateTag{"VST3PluginState"};
const juce::String componentStateTag{"IComponent"};

// Between two looks at the window: short enough to catch the first drawing, long enough to let the
// plug-in's own messages run.
constexpr int pollMs = 50;
// While JUCE's start-up badge is shown (2 s, then 2 s of fading out): a slower look costs less.
constexpr int badgePollMs = 250;

// The framework's binary XML block at the start of `chunk` (tag, length, text, terminating zero).
size_t binaryXmlSize(const juce::MemoryBlock& chunk)
{
    return chunk.getSize() < 8 ? 0 : 8 + juce::ByteOrder::littleEndianInt(chunk.begin() + 4) + size_t{1};
}

bool isUniform(const juce::Image& image)
{
    const auto first = image.getPixelAt(0, 0);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y) != first)
                return false;
    return true;
}

bool samePixels(const juce::Image& a, const juce::Image& b)
{
    if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

// JUCE's start-up badge shades the editor's bottom-right corner to opaque black (the corner lies
// outside its logo) until it starts fading out; a few pixels there tell whether it is fully shown.
bool cornerIsBlack(const juce::Image& image)
{
    constexpr int corner = 3;
    for (int y = std::max(0, image.getHeight() - corner); y < image.getHeight(); ++y)
        for (int x = std::max(0, image.getWidth() - corner); x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getARGB() != 0xff000000)
                return false;
    return true;
}

// Whether the parameter shows `value`: the plug-in may round what it is given to its own steps.
bool shows(juce::AudioProcessorParameter& parameter, float value)
{
    return parameter.getText(parameter.getValue(), 1024) == parameter.getText(value, 1024);
}

juce::Image snapshot(juce::Component& window)
{
    auto* peer = window.getPeer();
    return peer != nullptr ? readWindowPixels(peer->getNativeHandle()) : juce::Image();
}
} // namespace

bool selectView(juce::AudioPluginInstance& plugin, int view, juce::String& error)
{
    error = "the plug-in's state is not the effect's document";
    juce::MemoryBlock state;
    plugin.getStateInformation(state);

    const auto hostState = juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize()));
    auto* component = hostState != nullptr && hostState->hasTagName(hostStateTag)
                          ? hostState->getChildByName(componentStateTag)
                          : nullptr;
    juce::MemoryBlock chunk;
    if (component == nullptr || !chunk.fromBase64Encoding(component->getAllSubText()))
        return false;

    const auto document = juce::AudioProcessor::getXmlFromBinary(chunk.getData(), static_cast<int>(chunk.getSize()));
    auto* viewState = document != nullptr ? document->getChildByName(viewElement) : nullptr;
    if (viewState == nullptr || binaryXmlSize(chunk) > chunk.getSize())
        return false;
    viewState->setAttribute(valueAttribute, view);

    // The new document, then whatever the wrapper keeps behind the old one.
    juce::MemoryBlock newChunk;
    juce::AudioProcessor::copyXmlToBinary(*document, newChunk);
    const auto oldSize = binaryXmlSize(chunk);
    newChunk.append(chunk.begin() + oldSize, chunk.getSize() - oldSize);

    component->deleteAllTextElements();
    component->addTextElement(newChunk.toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary(*hostState, state);
    plugin.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    error.clear();
    return true;
}

bool setParametersAndView(juce::AudioPluginInstance& plugin,
                          const std::vector<std::pair<juce::String, juce::String>>& parameters, std::optional<int> view,
                          double sampleRate, int blockSize, int timeoutMs, juce::String& error)
{
    std::vector<std::pair<juce::AudioProcessorParameter*, float>> wanted;
    for (const auto& [name, value] : parameters)
    {
        if (!setParameterFromText(plugin, name, value, error))
            return false;
        auto* parameter = host::findParameter(plugin, name);
        wanted.emplace_back(parameter, parameter->getValue());
    }
    if (wanted.empty() && !view)
        return true;

    // Some values reach the effect's state only with audio, as they do in a host that plays.
    plugin.prepareToPlay(sampleRate, blockSize);
    juce::AudioBuffer<float> silence(std::max(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()),
                                     blockSize);
    juce::MidiBuffer midi;
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    for (;;)
    {
        silence.clear();
        midi.clear();
        plugin.processBlock(silence, midi);
        host::runMessageLoop(pollMs);
        if (view)
        {
            if (!selectView(plugin, *view, error))
                break;
            // What the restored state changes may reach the parameters from the plug-in's messages.
            host::runMessageLoop(pollMs);
        }
        if (std::all_of(wanted.begin(), wanted.end(), [](const auto& w) { return shows(*w.first, w.second); }))
        {
            plugin.releaseResources();
            return true;
        }
        if (juce::Time::getMillisecondCounter() >= end)
        {
            error = "the plug-in did not keep the parameters given through its state";
            break;
        }
        for (const auto& [parameter, value] : wanted)
            if (!shows(*parameter, value))
                parameter->setValueNotifyingHost(value);
    }
    plugin.releaseResources();
    return false;
}

juce::Image takeEditorScreenshot(juce::AudioPluginInstance& plugin, int timeoutMs, juce::String& error)
{
    const std::unique_ptr<juce::AudioProcessorEditor> editor(plugin.createEditorIfNeeded());
    if (editor == nullptr)
    {
        error = plugin.getName() + " has no editor";
        return {};
    }

    // Showing the window attaches the plug-in's view to it.
    editor->setTopLeftPosition(0, 0);
    editor->addToDesktop(0);
    editor->setVisible(true);

    // The first picture with more than one colour, kept once the next one shows the same (a drawing
    // finished) and the badge is not over it; a plain picture counts only if nothing else comes before
    // the time is up.
    juce::Image latest;
    juce::Image drawn;
    bool badgeSeen = false;
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (juce::Time::getMillisecondCounter() < end)
    {
        host::runMessageLoop(badgeSeen ? badgePollMs : pollMs);
        auto picture = snapshot(*editor);
        if (!picture.isValid())
            continue;

        const bool settled = samePixels(picture, latest);
        latest = picture;
        if (!isUniform(picture))
        {
            badgeSeen = badgeSeen || cornerIsBlack(picture);
            if (settled && drawn.isValid() && !cornerIsBlack(picture))
                break;
            drawn = picture;
        }
    }

    // The editor goes with its window: the plug-in lets go of the view before the window is destroyed.
    if (drawn.isValid())
        return drawn;
    if (latest.isValid())
        return latest;
    error = "the editor's window could not be read";
    return {};
}
} // namespace melvora::render
