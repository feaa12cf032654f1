#include "tools/render/EditorScreenshot.h"

#include "tools/host/MessageLoop.h"
#include "tools/render/WindowPixels.h"

#include <memory>

namespace melvora::render
{
namespace
{
// The effect's document names its elements after the state's bindings; the view is this one.
const juce::String viewElement{"SelectedView"};
const juce::String valueAttribute{"currentValue"};
// How JUCE's VST3 hosting wraps the component's state (tests/hosting/StateChunks.h shows the layout).
const juce::String hostStateTag{"VST3PluginState"};
const juce::String componentStateTag{"IComponent"};

// Between two looks at the window: short enough to catch the first drawing, long enough to let the
// plug-in's own messages run.
constexpr int pollMs = 50;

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
    // finished); a plain picture counts only if nothing else comes before the time is up.
    juce::Image latest;
    juce::Image drawn;
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (juce::Time::getMillisecondCounter() < end)
    {
        host::runMessageLoop(pollMs);
        auto picture = snapshot(*editor);
        if (!picture.isValid())
            continue;

        const bool settled = samePixels(picture, latest);
        latest = picture;
        if (!isUniform(picture))
        {
            if (settled && drawn.isValid())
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
