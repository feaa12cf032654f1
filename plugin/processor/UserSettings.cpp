#include "plugin/processor/UserSettings.h"

#include "plugin/processor/DocumentScreen.h"
#include "plugin/processor/SettingsFile.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tavrin::melvora
{

namespace
{
enum class SettingsFileCondition
{
    readable,
    incomplete, // the framework reads part of it, or nothing
    refused,    // the framework's reader must not see it
};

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

// Reads the stream up to one byte past the document screen's size; false when it holds more than that size.
bool readAtMost(juce::InputStream& stream, juce::MemoryOutputStream& content)
{
    content.writeFromInputStream(stream, static_cast<juce::int64>(maxDocumentBytes) + 1);
    return content.getDataSize() <= maxDocumentBytes;
}

// The framework first reads only the first 8192 bytes of an XML file, to check its root element, and
// steps past their end when a character of several bytes is cut there. It writes its XML settings in
// ASCII, escaping every other character, so a file with other bytes is not one of its own.
bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The framework's reader accepts a damaged binary file after reading only part of it (or nothing),
// and reads whatever an XML file holds; this one wants every entry the file announces, and refuses
// what the framework's reader must never see: more than the document screen's size, decompressed or
// not, and XML that the screen refuses.
SettingsFileCondition examine(const juce::File& settingsFile)
{
    juce::FileInputStream stream(settingsFile);
    juce::MemoryOutputStream raw;

    if (!stream.openedOk())
        return SettingsFileCondition::incomplete;

    if (!readAtMost(stream, raw))
        return SettingsFileCondition::refused;

    const auto* bytes = static_cast<const char*>(raw.getData());
    const auto size = raw.getDataSize();
    const auto tag = size >= 4 ? static_cast<int>(juce::ByteOrder::littleEndianInt(bytes)) : 0;

    if (tag == compressedBinaryTag)
    {
        juce::MemoryInputStream compressed(bytes + 4, size - 4, false);
        juce::GZIPDecompressorInputStream decompressed(compressed);
        juce::MemoryOutputStream content;

        if (!readAtMost(decompressed, content))
            return SettingsFileCondition::refused;

        return holdsEveryEntry(content.getMemoryBlock()) ? SettingsFileCondition::readable
                                                         : SettingsFileCondition::incomplete;
    }

    if (tag == binaryTag)
        return holdsEveryEntry(juce::MemoryBlock(bytes + 4, size - 4)) ? SettingsFileCondition::readable
                                                                       : SettingsFileCondition::incomplete;

    const std::string_view text(bytes, size);

    if (screenDocument(text) != DocumentVerdict::accepted || !isAscii(text))
        return SettingsFileCondition::refused;

    const auto document = parseScreenedXml(text);
    return document != nullptr && document->hasTagName("PROPERTIES") ? SettingsFileCondition::readable
                                                                     : SettingsFileCondition::incomplete;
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
    return parseScreenedXml(settings.getValue(presetsKey));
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

    auto presets = parseScreenedXml(settings.getValue(presetsKey));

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
        // A file that the framework must not read and that cannot be set aside stays where it is, and
        // this process works without a file: nothing is read from it and nothing is saved over it.
        const auto aside = setAsideIfUnreadable();
        properties = std::make_unique<juce::PropertiesFile>(aside.mayBeRead ? file : juce::File(), options);
    }

    return *properties;
}

bool UserSettings::reloadWhileLocked(juce::PropertiesFile& settings)
{
    const auto aside = setAsideIfUnreadable();

    if (!aside.mayBeRead)
        return false;

    // The framework's reload adds the file's entries to those in memory; an entry that another
    // process removed must go too.
    const juce::ScopedLock propertiesLock(settings.getLock());
    settings.getAllProperties().clear();
    settings.reload();
    return aside.kept;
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
