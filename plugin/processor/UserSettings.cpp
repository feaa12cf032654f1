#include "plugin/processor/UserSettings.h"

#include "plugin/processor/DocumentScreen.h"
#include "plugin/processor/SettingsFile.h"
#include "plugin/processor/SettingsFileCheck.h"
#include "plugin/processor/SettingsFileIo.h"
#include "plugin/processor/SettingsFileLock.h"
#include "plugin/processor/SingleLineXml.h"

#include <cstdio>

namespace tavrin::melvora
{

namespace
{
constexpr int lockTimeoutMilliseconds = 5000; // a save waits this long for another process, then fails
const char* const presetsKey = "MicrotuningPresets";
} // namespace

// Holds no file of its own, so that the framework never reads the path (what it read could differ from
// what was checked) and never writes it unchecked: every change is stored by its owner.
class UserSettings::Properties final : public juce::PropertiesFile
{
public:
    Properties(UserSettings& settings, const Options& options)
        : juce::PropertiesFile(juce::File(), options),
          owner(settings)
    {
    }

private:
    void propertyChanged() override
    {
        sendChangeMessage();
        owner.storeDirectChange();
    }

    UserSettings& owner;
};

UserSettings::UserSettings()
    : options(makeSettingsFileOptions(true)),
      file(options.getDefaultFile()),
      properties(std::make_unique<Properties>(*this, options))
{
    // Under the lock: two processes starting together must not both move (the second move would
    // delete the file the first one had just put in place). Without the lock the move still runs.
    const SettingsFileLock fileLock(file, lockTimeoutMilliseconds);
    migrateSettingsFile();
}

UserSettings::~UserSettings() = default;

juce::PropertiesFile* UserSettings::getPropertiesFile()
{
    const juce::ScopedLock scopedLock(properties->getLock());

    if (!opened)
    {
        const SettingsFileLock fileLock(file, lockTimeoutMilliseconds);
        loadWhileLocked();
    }

    return properties.get();
}

std::unique_ptr<juce::XmlElement> UserSettings::readMicrotuningPresets()
{
    const juce::ScopedLock scopedLock(properties->getLock());
    const SettingsFileLock fileLock(file, lockTimeoutMilliseconds);

    // Without the lock the read still runs: files are replaced whole, never seen half-written.
    loadWhileLocked();
    return parseScreenedXml(properties->getValue(presetsKey));
}

bool UserSettings::updateMicrotuningPresets(const std::function<bool(juce::XmlElement&)>& change)
{
    const juce::ScopedLock scopedLock(properties->getLock());
    const SettingsFileLock fileLock(file, lockTimeoutMilliseconds);

    if (!fileLock.isLocked())
        return false;

    // An unreadable file that cannot be kept aside is not overwritten.
    const auto now = loadWhileLocked();

    if (!now.replaceable)
        return false;

    const auto stored = properties->getValue(presetsKey);
    auto presets = parseScreenedXml(stored);

    if (presets == nullptr)
    {
        // Presets the list could not show are kept whole, in a copy of the file, before the new
        // element replaces them.
        if (stored.isNotEmpty() && !keepCopy(now.bytes))
            return false;

        presets = createMicrotuningPresetsElement();
    }

    if (!change(*presets))
        return false;

    const auto text = toSingleLineXml(*presets);
    auto entries = properties->getAllProperties();
    entries.set(presetsKey, text);

    if (parseScreenedXml(text) == nullptr || !storeWhileLocked(entries))
        return false;

    properties->getAllProperties().set(presetsKey, text);
    return true;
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

UserSettings::FileNow UserSettings::readWhileLocked() const
{
    FileNow now;

    switch (readFileBytes(file, maxDocumentBytes, now.bytes))
    {
    case FileBytes::absent:
        now.replaceable = true;
        return now;
    case FileBytes::unusable:
        return now;
    case FileBytes::read:
        break;
    }

    auto reading = readSettingsFile(now.bytes);

    switch (reading.condition)
    {
    case SettingsFileCondition::readable:
        now.entries = std::move(reading.entries);
        now.replaceable = true;
        break;
    // The framework's entries are shown; the file is replaced only once it is kept whole.
    case SettingsFileCondition::incomplete:
        now.entries = std::move(reading.entries);
        now.replaceable = keepCopy(now.bytes);
        break;
    case SettingsFileCondition::refused:
        now.replaceable = moveAside();
        break;
    }

    return now;
}

UserSettings::FileNow UserSettings::loadWhileLocked()
{
    auto now = readWhileLocked();
    auto& entries = properties->getAllProperties();
    entries.clear();
    entries.addArray(now.entries);
    opened = true;
    return now;
}

bool UserSettings::storeWhileLocked(const juce::StringPairArray& entries) const
{
    // Written only when it will read back: within the size limit, every entry intact.
    const auto bytes = encodeCompressedSettings(entries);

    return examineSettingsFile(bytes) == SettingsFileCondition::readable &&
           file.getParentDirectory().createDirectory() && replaceFileWithBytes(file, bytes);
}

void UserSettings::storeDirectChange()
{
    // Called with the properties' lock held, as every call here takes it first.
    const SettingsFileLock fileLock(file, lockTimeoutMilliseconds);

    if (fileLock.isLocked() && readWhileLocked().replaceable)
        storeWhileLocked(properties->getAllProperties());
}

bool UserSettings::isKeptAside(const juce::MemoryBlock& bytes, const juce::File& other) const
{
    for (const auto& kept :
         file.getParentDirectory().findChildFiles(juce::File::findFiles, false, file.getFileName() + "*.unreadable"))
    {
        juce::MemoryBlock content;

        if (kept != other && readFileBytes(kept, bytes.getSize(), content) == FileBytes::read && content == bytes)
            return true;
    }

    return false;
}

juce::File UserSettings::asideName() const
{
    // "Melvora.settings.unreadable", then "Melvora.settings2.unreadable" and so on.
    return file.getSiblingFile(file.getFileName() + ".unreadable").getNonexistentSibling(false);
}

bool UserSettings::keepCopy(const juce::MemoryBlock& bytes) const
{
    // One copy of each unreadable content, written from the bytes that were checked, and counted only
    // once it is complete.
    return isKeptAside(bytes, {}) || replaceFileWithBytes(asideName(), bytes);
}

bool UserSettings::moveAside() const
{
    // Renamed, not copied: nothing is written, whatever its size, and nothing is lost when another
    // program put a different file in its place since it was read.
    const auto aside = asideName();

    if (std::rename(file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) != 0)
        return false;

    // A content that was kept before is not kept twice.
    juce::MemoryBlock moved;

    if (readFileBytes(aside, maxDocumentBytes, moved) == FileBytes::read && moved.getSize() <= maxDocumentBytes &&
        isKeptAside(moved, aside))
        aside.deleteFile();

    return true;
}

} // namespace tavrin::melvora
