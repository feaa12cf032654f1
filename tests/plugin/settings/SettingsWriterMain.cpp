// A second process for the settings-file tests: opens the per-user settings file (the folder comes
// from the environment, as in the plug-in), creates its ready file, waits until the start file
// exists, so that every writer saves at the same time, then appends presets, writes the name of each
// one refused on a line of its own, and fails when there was one.
// Usage: melvora-test-settings-writer <name prefix> <count> <ready file> <start file>

#include "plugin/settings/UserSettings.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc != 5)
        return 2;

    const juce::String prefix(argv[1]);
    const auto count = std::atoi(argv[2]);
    const juce::File ready(juce::String::fromUTF8(argv[3]));
    const juce::File start(juce::String::fromUTF8(argv[4]));

    const juce::SharedResourcePointer<tavrin::melvora::UserSettings> settings;
    settings->getPropertiesFile();

    if (!ready.create())
        return 4;

    const auto deadline = juce::Time::getMillisecondCounter() + 30000;

    while (!start.exists())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return 3;

        juce::Thread::sleep(1);
    }

    int refused = 0;

    for (int i = 0; i < count; ++i)
    {
        juce::XmlElement preset("Preset");
        preset.setAttribute("Name", prefix + juce::String(i));

        if (!settings->appendMicrotuningPreset(preset))
        {
            std::printf("%s\n", (prefix + juce::String(i)).toRawUTF8());
            ++refused;
        }
    }

    return refused == 0 ? 0 : 1;
}
