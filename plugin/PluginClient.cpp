// What JUCE's plug-in client asks of the plug-in: the processor, and the editor it shows. The editor
// is made here, where the two libraries meet, so that the processor's library needs nothing above it.
#include "plugin/editor/MelvoraPluginEditor.h"
#include "plugin/processor/MelvoraPlugin.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MelvoraPlugin();
}

juce::AudioProcessorEditor* MelvoraPlugin::createEditor()
{
    return new MelvoraPluginEditor(*this);
}
