#include "plugin/processor/SettingsFile.h"

namespace tavrin::melvora
{

namespace
{
juce::File configurationFolder()
{
    // Relative values are invalid by the XDG rules and fall back like an unset one (the framework
    // would take a leading "~" as absolute; the shell did not expand it, so it is not).
    const auto configured = juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {});

    if (configured.startsWithChar('/'))
        return juce::File(configured);

    return juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".config");
}
} // namespace

juce::PropertiesFile::Options makeSettingsFileOptions(bool current)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Melvora";
    options.filenameSuffix = "settings";

    // An absolute folder name: on Linux the framework places the file under the home folder
    // unless the folder name is absolute, and the settings belong under the configuration folder.
    options.folderName = configurationFolder().getChildFile(current ? "Tavrin/Melvora" : "Tavrin").getFullPathName();

    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = true;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 0;
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    options.processLock = nullptr;
    return options;
}

void migrateSettingsFile()
{
    moveOldSettingsFile(makeSettingsFileOptions(false), makeSettingsFileOptions(true));
}

void moveOldSettingsFile(const juce::PropertiesFile::Options& oldOptions,
                         const juce::PropertiesFile::Options& newOptions)
{
    const auto oldFile = oldOptions.getDefaultFile();
    const auto newFile = newOptions.getDefaultFile();

    if (!oldFile.existsAsFile() || newFile.exists())
        return;

    newFile.getParentDirectory().createDirectory();
    oldFile.moveFileTo(newFile);
}

std::unique_ptr<juce::XmlElement> createMicrotuningPresetsElement()
{
    return std::make_unique<juce::XmlElement>("MicrotuningPresets");
}

} // namespace tavrin::melvora
