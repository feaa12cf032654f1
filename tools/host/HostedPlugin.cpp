/*
 * Wraps JUCE's VST3 format. describeVst3 reads the types that a bundle declares, and
 * createVst3Instance builds one of them; loadVst3 chains the two, and both fill the same error
 * string. prepareAndWaitForLatency steps the message loop (MessageLoop.h) until a changed latency
 * is seen.
 */
#include "tools/host/HostedPlugin.h"

#include "tools/host/MessageLoop.h"

namespace melvora::host
{
std::optional<juce::PluginDescription> describeVst3(const juce::File& bundle, juce::String& error)
{
    if (!bundle.exists())
    {
        error = "no plug-in at " + bundle.getFullPathName();
        return std::nullopt;
    }
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    // types gets every type the module declares; only the first is returned, copied out before the
    // OwnedArray frees them.
    format.findAllTypesForFile(types, bundle.getFullPathName());
    if (types.isEmpty())
    {
        error = bundle.getFullPathName() + " is not a loadable VST3 plug-in";
        return std::nullopt;
    }
    return *types[0];
}

std::unique_ptr<juce::AudioPluginInstance> createVst3Instance(const juce::PluginDescription& description,
                                                              double sampleRate, int blockSize, juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::String reason;
    auto instance = format.createInstanceFromDescription(description, sampleRate, blockSize, reason);
    // JUCE's own reason is appended only when it is not empty.
    if (instance == nullptr)
        error = "the plug-in " + description.name + " could not be created" +
                (reason.isEmpty() ? juce::String() : ": " + reason);
    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> loadVst3(const juce::File& bundle, double sampleRate, int blockSize,
                                                    juce::String& error)
{
    const auto description = describeVst3(bundle, error);
    if (!description)
        return nullptr;
    return createVst3Instance(*description, sampleRate, blockSize, error);
}

bool prepareAndWaitForLatency(juce::AudioPluginInstance& plugin, double sampleRate, int blockSize, int timeoutMs)
{
    plugin.prepareToPlay(sampleRate, blockSize);
    // The latency before preparing is the baseline, and only a different value counts as a report.
    // A plug-in whose latency prepareToPlay leaves unchanged waits the full timeout and returns
    // false.
    const int before = plugin.getLatencySamples();
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    // 5 ms slices: the report needs two hops between message threads, each polled about every 1 ms.
    while (plugin.getLatencySamples() == before && juce::Time::getMillisecondCounter() < deadline)
        runMessageLoop(5);
    return plugin.getLatencySamples() != before;
}

juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName(1024) == name)
            return parameter;
    return nullptr;
}
} // namespace melvora::host
