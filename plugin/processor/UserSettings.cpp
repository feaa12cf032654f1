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

// False, and nothing written, when the file with these entries would not read back whole.
bool storeWhileLocked(const juce::File& place, const juce::StringPairArray& entries)
{
    // Written only when it will read back: within the size limit, every entry intact.
    const auto bytes = encodeCompressedSettings(entries);

    return examineSettingsFile(bytes) == SettingsFileCondition::readable &&
           place.getParentDirectory().createDirectory() && replaceFileWithBytes(place, bytes);
}

// Whether a copy beside the file, other than `other`, holds these bytes.
bool isKeptAside(const juce::File& place, const juce::MemoryBlock& bytes, const juce::File& other)
{
    for (const auto& kept :
         place.getParentDirectory().findChildFiles(juce::File::findFiles, false, place.getFileName() + "*.unreadable"))
    {
        juce::MemoryBlock content;

        if (kept != other && readFileBytes(kept, bytes.getSize(), content) == FileBytes::read && content == bytes)
            return true;
    }

    return false;
}

juce::File asideName(const juce::File& place)
{
    // "Melvora.settings.unreadable", then "Melvora.settings2.unreadable" and so on.
    return place.getSiblingFile(place.getFileName() + ".unreadable").getNonexistentSibling(false);
}

bool keepCopy(const juce::File& place, const juce::MemoryBlock& bytes)
{
    // One copy of each unreadable content, written from the bytes that were checked, and counted only
    // once it is complete.
    return isKeptAside(place, bytes, {}) || replaceFileWithBytes(asideName(place), bytes);
}

bool moveAside(const juce::File& place)
{
    // Renamed, not copied: nothing is written, whatever its size, and nothing is lost when another
    // program put a different file in its place since it was read.
    const auto aside = asideName(place);

    if (std::rename(place.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) != 0)
        return false;

    // A content that was kept before is not kept twice.
    juce::MemoryBlock moved;

    if (readFileBytes(aside, maxDocumentBytes, moved) == FileBytes::read && moved.getSize() <= maxDocumentBytes &&
        isKeptAside(place, moved, aside))
        aside.deleteFile();

    return true;
}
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

    // Only under the lock: without it, another process's store may be writing its new file now.
    if (fileLock.isLocked())
    {
        removeReplacementLeftovers(file);

        if (const auto behind = fileBehindLink(file); behind != file)
            removeReplacementLeftovers(behind);
    }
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
        if (stored.isNotEmpty() && !keepCopy(now.place, now.bytes))
            return false;

        presets = createMicrotuningPresetsElement();
    }

    if (!change(*presets))
        return false;

    const auto text = toSingleLineXml(*presets);
    auto entries = properties->getAllProperties();
    entries.set(presetsKey, text);

    if (parseScreenedXml(text) == nullptr || !storeWhileLocked(now.place, entries))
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
    now.place = fileBehindLink(file);

    switch (readFileBytes(now.place, maxDocumentBytes, now.bytes))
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
        now.replaceable = keepCopy(now.place, now.bytes);
        break;
    case SettingsFileCondition::refused:
        now.replaceable = moveAside(now.place);

        // An empty file at once where a link leads, or the link would lead nowhere until the next
        // store, and that store would put a file in the link's place.
        if (now.replaceable && now.place != file)
            storeWhileLocked(now.place, {});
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

void UserSettings::storeDirectChange()
{
    // Called with the properties' lock held, as every call here takes it first.
    const SettingsFileLock fileLock(file, lockTimeoutMilliseconds);

    if (!fileLock.isLocked())
        return;

    if (const auto now = readWhileLocked(); now.replaceable)
        storeWhileLocked(now.place, properties->getAllProperties());
}

} // namespace tavrin::melvora
