#include "plugin/processor/UserSettings.h"

#include "plugin/processor/DocumentScreen.h"
#include "plugin/processor/SettingsFile.h"
#include "plugin/processor/SettingsFileCheck.h"
#include "plugin/processor/SingleLineXml.h"

namespace tavrin::melvora
{

namespace
{
constexpr int lockTimeoutMilliseconds = 5000; // a save waits this long for another process, then fails
const char* const presetsKey = "MicrotuningPresets";

// One lock per settings file, so that users (and tests with their own folders) do not share one.
juce::String lockNameFor(const juce::File& settingsFile)
{
    return "Tavrin.Melvora.settings." + juce::String::toHexString(settingsFile.getFullPathName().hashCode64());
}

SettingsFileCondition examine(const juce::File& settingsFile)
{
    juce::FileInputStream stream(settingsFile);

    if (!stream.openedOk())
        return SettingsFileCondition::incomplete;

    // One byte beyond the limit is enough to refuse it.
    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock(bytes, static_cast<juce::int64>(maxDocumentBytes) + 1);
    return examineSettingsFile(bytes);
}
} // namespace

class UserSettings::FileLock final
{
public:
    explicit FileLock(juce::InterProcessLock& processLock)
        : target(processLock), locked(processLock.enter(lockTimeoutMilliseconds))
    {
    }

    ~FileLock()
    {
        if (locked)
            target.exit();
    }

    bool isLocked() const noexcept { return locked; }

private:
    juce::InterProcessLock& target;
    const bool locked;

    JUCE_DECLARE_NON_COPYABLE(FileLock)
};

UserSettings::UserSettings()
    : options(makeSettingsFileOptions(true)),
      file(options.getDefaultFile()),
      processLock(lockNameFor(file))
{
    // Under the lock: two processes starting together must not both move (the second move would
    // delete the file the first one had just put in place). Without the lock the move still runs.
    const FileLock fileLock(processLock);
    migrateSettingsFile();
}

UserSettings::~UserSettings() = default;

juce::PropertiesFile* UserSettings::getPropertiesFile()
{
    const juce::ScopedLock scopedLock(lock);

    if (properties != nullptr)
        return properties.get();

    const FileLock fileLock(processLock);
    return &openWhileLocked();
}

std::unique_ptr<juce::XmlElement> UserSettings::readMicrotuningPresets()
{
    const juce::ScopedLock scopedLock(lock);
    const FileLock fileLock(processLock);

    // Without the lock the read still runs: files are replaced whole, never seen half-written.
    readAgainWhileLocked();
    return parseScreenedXml(properties->getValue(presetsKey));
}

bool UserSettings::updateMicrotuningPresets(const std::function<bool(juce::XmlElement&)>& change)
{
    const juce::ScopedLock scopedLock(lock);
    const FileLock fileLock(processLock);

    if (!fileLock.isLocked())
        return false;

    // An unreadable file that cannot be kept aside is not overwritten.
    if (!readAgainWhileLocked())
        return false;

    auto& settings = *properties;

    const auto stored = settings.getValue(presetsKey);
    auto presets = parseScreenedXml(stored);

    if (presets == nullptr)
    {
        // Presets the list could not show are kept whole, in a copy of the file, before the new
        // element replaces them.
        if (stored.isNotEmpty() && !keepCopy())
            return false;

        presets = createMicrotuningPresetsElement();
    }

    if (!change(*presets))
        return false;

    return storeWhileLocked(settings, toSingleLineXml(*presets));
}

bool UserSettings::appendMicrotuningPreset(const juce::XmlElement& preset)
{
    return updateMicrotuningPresets(
        [&preset](juce::XmlElement& presets)
        {
            presets.addChildElement(new juce::XmlElement(preset));
            return true;
        });
}

juce::PropertiesFile& UserSettings::openWhileLocked()
{
    if (properties == nullptr)
        openAfterSettingAside();

    return *properties;
}

UserSettings::SetAside UserSettings::openAfterSettingAside()
{
    // A file that the framework must not read and that cannot be set aside stays where it is, and
    // this process works without a file: nothing is read from it and nothing is saved over it.
    const auto aside = setAsideIfUnreadable();
    properties = std::make_unique<juce::PropertiesFile>(aside.mayBeRead ? file : juce::File(), options);
    return aside;
}

bool UserSettings::readAgainWhileLocked()
{
    // Opening has just read the file: a second reading would find the same.
    if (properties == nullptr)
        return openAfterSettingAside().kept;

    const auto aside = setAsideIfUnreadable();

    if (!aside.mayBeRead)
        return false;

    // The framework's reload adds the file's entries to those in memory; an entry that another
    // process removed must go too.
    const juce::ScopedLock propertiesLock(properties->getLock());
    properties->getAllProperties().clear();
    properties->reload();
    return aside.kept;
}

bool UserSettings::storeWhileLocked(juce::PropertiesFile& settings, const juce::String& presets)
{
    // The file is written here rather than by the framework, so that it is written only when it will
    // read back: within the size limit, every entry intact, the presets parsing.
    if (settings.getFile() != file)
        return false;

    auto entries = [&settings]
    {
        const juce::ScopedLock propertiesLock(settings.getLock());
        return settings.getAllProperties();
    }();
    entries.set(presetsKey, presets);

    const auto bytes = encodeCompressedSettings(entries);

    if (examineSettingsFile(bytes) != SettingsFileCondition::readable || parseScreenedXml(presets) == nullptr)
        return false;

    // Written whole into a file beside it and moved into place, as the framework writes it.
    const juce::TemporaryFile written(file);

    if (!file.getParentDirectory().createDirectory() ||
        !written.getFile().replaceWithData(bytes.getData(), bytes.getSize()) ||
        !written.overwriteTargetFileWithTemporary())
        return false;

    const juce::ScopedLock propertiesLock(settings.getLock());
    settings.getAllProperties().set(presetsKey, presets);
    return true;
}

UserSettings::SetAside UserSettings::setAsideIfUnreadable() const
{
    if (!file.existsAsFile())
        return {true, true};

    const auto condition = examine(file);

    if (condition == SettingsFileCondition::readable)
        return {true, true};

    const auto kept = keepCopy();

    // The framework reads what it can of an incomplete file; a refused one goes, once it is kept.
    if (condition == SettingsFileCondition::incomplete)
        return {kept, true};

    return {kept, kept && file.deleteFile()};
}

bool UserSettings::keepCopy() const
{
    // "Melvora.settings.unreadable", then "Melvora.settings2.unreadable" and so on: one copy of each
    // unreadable content.
    for (const auto& kept : file.getParentDirectory().findChildFiles(juce::File::findFiles, false,
                                                                      file.getFileName() + "*.unreadable"))
        if (kept.hasIdenticalContentTo(file))
            return true;

    return file.copyFileTo(file.getSiblingFile(file.getFileName() + ".unreadable").getNonexistentSibling(false));
}

} // namespace tavrin::melvora
