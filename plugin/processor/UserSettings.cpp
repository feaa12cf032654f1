#include "plugin/processor/UserSettings.h"

#include "plugin/processor/SettingsFile.h"

#include <cstring>

namespace tavrin::melvora
{

namespace
{
constexpr int lockTimeoutMilliseconds = 5000; // a save waits this long for another process, then fails
const char* const presetsKey = "MicrotuningPresets";

// The framework's binary settings formats: a four-character tag, then (compressed or not) the number
// of entries and each entry's key and value as zero-terminated text.
constexpr int binaryTag = static_cast<int>(juce::ByteOrder::makeInt('P', 'R', 'O', 'P'));
constexpr int compressedBinaryTag = static_cast<int>(juce::ByteOrder::makeInt('C', 'P', 'R', 'P'));

// One lock per settings file, so that users (and tests with their own folders) do not share one.
juce::String lockNameFor(const juce::File& settingsFile)
{
    return "Tavrin.Melvora.settings." + juce::String::toHexString(settingsFile.getFullPathName().hashCode64());
}

bool holdsEveryEntry(const juce::MemoryBlock& content)
{
    if (content.getSize() < sizeof(juce::uint32))
        return false;

    const auto count = static_cast<int>(juce::ByteOrder::littleEndianInt(content.getData()));

    if (count < 0)
        return false;

    const auto* text = static_cast<const char*>(content.getData());
    const auto size = content.getSize();
    auto position = sizeof(juce::uint32);

    for (juce::int64 string = 0; string < 2 * static_cast<juce::int64>(count); ++string)
    {
        const auto* end = static_cast<const char*>(std::memchr(text + position, 0, size - position));

        if (end == nullptr)
            return false;

        position = static_cast<std::size_t>(end - text) + 1;
    }

    return true;
}

// The framework's reader accepts a damaged binary file after reading only part of it (or nothing);
// this one wants every entry the file announces.
bool isCompletelyReadable(const juce::File& settingsFile)
{
    juce::FileInputStream stream(settingsFile);

    if (!stream.openedOk())
        return false;

    const auto tag = stream.readInt();
    juce::MemoryBlock content;

    if (tag == compressedBinaryTag)
    {
        juce::SubregionStream compressed(&stream, 4, -1, false);
        juce::GZIPDecompressorInputStream decompressed(compressed);
        decompressed.readIntoMemoryBlock(content);
    }
    else if (tag == binaryTag)
    {
        stream.readIntoMemoryBlock(content);
    }
    else
    {
        return juce::parseXMLIfTagMatches(settingsFile, "PROPERTIES") != nullptr;
    }

    return holdsEveryEntry(content);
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
    auto& settings = openWhileLocked();

    // Without the lock the read still runs: files are replaced whole, never seen half-written.
    reloadWhileLocked(settings);
    return settings.getXmlValue(presetsKey);
}

bool UserSettings::updateMicrotuningPresets(const std::function<bool(juce::XmlElement&)>& change)
{
    const juce::ScopedLock scopedLock(lock);
    const FileLock fileLock(processLock);

    if (!fileLock.isLocked())
        return false;

    auto& settings = openWhileLocked();

    // An unreadable file that cannot be kept aside is not overwritten.
    if (!reloadWhileLocked(settings))
        return false;

    auto presets = settings.getXmlValue(presetsKey);

    if (presets == nullptr)
        presets = createMicrotuningPresetsElement();

    if (!change(*presets))
        return false;

    settings.setValue(presetsKey, presets.get());

    if (settings.needsToBeSaved())
    {
        // The write failed. Left pending, it would be retried later without reading the file again,
        // over other processes' changes; the next update reads the file afresh instead.
        settings.setNeedsToBeSaved(false);
        return false;
    }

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

juce::PropertiesFile& UserSettings::openWhileLocked()
{
    if (properties == nullptr)
    {
        keepUnreadableCopy();
        properties = std::make_unique<juce::PropertiesFile>(file, options);
    }

    return *properties;
}

bool UserSettings::reloadWhileLocked(juce::PropertiesFile& settings)
{
    const auto kept = keepUnreadableCopy();

    // The framework's reload adds the file's entries to those in memory; an entry that another
    // process removed must go too.
    const juce::ScopedLock propertiesLock(settings.getLock());
    settings.getAllProperties().clear();
    settings.reload();
    return kept;
}

bool UserSettings::keepUnreadableCopy() const
{
    if (!file.existsAsFile() || isCompletelyReadable(file))
        return true;

    // "Melvora.settings.unreadable", then "Melvora.settings2.unreadable" and so on: one copy of each
    // unreadable content.
    for (const auto& kept : file.getParentDirectory().findChildFiles(juce::File::findFiles, false,
                                                                      file.getFileName() + "*.unreadable"))
        if (kept.hasIdenticalContentTo(file))
            return true;

    return file.copyFileTo(file.getSiblingFile(file.getFileName() + ".unreadable").getNonexistentSibling(false));
}

} // namespace tavrin::melvora
