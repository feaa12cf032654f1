/*
 * Registers with the mapping set when built and unregisters when destroyed. On each change the set
 * sends, it writes the whole set as XML into the user settings.
 */
#include "framework/ui/KeyMappingAutoSaver.h"

namespace tavrin
{

KeyMappingAutoSaver::KeyMappingAutoSaver(juce::KeyPressMappingSet& mappingSet, juce::ApplicationProperties& settings)
    : mappings(mappingSet),
      properties(settings)
{
    mappings.addChangeListener(this);
}

KeyMappingAutoSaver::~KeyMappingAutoSaver()
{
    mappings.removeChangeListener(this);
}

void KeyMappingAutoSaver::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // Only the watched set is saved; a change from any other broadcaster is ignored.
    if (source != &mappings)
        return;

    // getUserSettings opens the settings files when they are not open yet.
    if (auto* userSettings = properties.getUserSettings())
    {
        // false asks for every mapping, not only those that differ from the defaults.
        const auto xml = mappings.createXml(false);
        userSettings->setValue("KeyMapping", xml.get());
    }
}

} // namespace tavrin
