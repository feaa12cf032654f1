#include "plugin/settings/UserSettings.h"

#include "plugin/settings/CancellationHeldBack.h"
#include "plugin/settings/DocumentScreen.h"
#include "plugin/settings/FolderEntries.h"
#include "plugin/settings/FollowedWay.h"
#include "plugin/settings/SettingsFile.h"
#include "plugin/settings/SettingsFileCheck.h"
#include "plugin/settings/SettingsFileIo.h"
#include "plugin/settings/SettingsFileLock.h"
#include "plugin/settings/SingleLineXml.h"
#include "framework/text/Utf8Text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <tuple>

namespace tavrin::melvora
{

namespace
{
constexpr int lockTimeoutMilliseconds = 5000; // a save waits this long for another process, then fails
const char* const presetsKey = "MicrotuningPresets";

// Calls visit(folder, name) for each entry beside the file named as its copies are:
// "<file's name>…unreadable" (asideName). The file's own name is matched as it is, never as a pattern.
void visitCopiesAside(const FileInFolder& place, const std::function<void(int folder, const char* name)>& visit)
{
    const auto start = place.name();
    constexpr std::string_view end = ".unreadable";

    visitFolderEntries(place.folder->descriptor(),
                       [&](int folder, const char* entry)
                       {
                           const std::string_view name(entry);

                           if (name.size() >= start.size() + end.size() && name.starts_with(start) &&
                               name.ends_with(end))
                               visit(folder, entry);
                       });
}

// The copy of the storer's that was set aside last (its status changed last, as a rename or a new copy
// does), if any. Another account's copy says nothing about the user's file.
std::optional<struct stat> newestCopyAside(const FileInFolder& place)
{
    std::optional<struct stat> newest;
    const auto storer = fileSystemUser();

    visitCopiesAside(place,
                     [&](int folder, const char* name)
                     {
                         struct stat copy
                         {
                         };

                         if (::fstatat(folder, name, &copy, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(copy.st_mode) &&
                             copy.st_uid == storer &&
                             (!newest || std::tie(copy.st_ctim.tv_sec, copy.st_ctim.tv_nsec) >
                                             std::tie(newest->st_ctim.tv_sec, newest->st_ctim.tv_nsec)))
                             newest = copy;
                     });

    return newest;
}

// Failed, and nothing written, when the file with these entries would not read back whole. `replaced`
// describes the file read before, whose mode and group the new one keeps; all zero when none was there.
StoreResult storeWhileLocked(const FileInFolder& place, const juce::StringPairArray& entries,
                             const struct stat& replaced)
{
    // Written only when it will read back: within the size limit, every entry intact.
    const auto bytes = encodeCompressedSettings(entries);

    if (examineSettingsFile(bytes) != SettingsFileCondition::readable)
        return StoreResult::failed("The settings file " + place.file.getFullPathName() +
                                   " would not read back whole with these settings, and is kept as it was");

    if (S_ISREG(replaced.st_mode))
        return replaceFileWithBytes(place, bytes, &replaced);

    // A file set aside that nothing took the place of yet (a store stopped in between, or one after a
    // read that moved it): the new file is readable by no more accounts than it was.
    const auto aside = newestCopyAside(place);
    return replaceFileWithBytes(place, bytes, aside ? &*aside : nullptr);
}

// The one line the log gets for a store that failed.
StoreResult logged(StoreResult result)
{
    if (result.hasFailed())
        juce::Logger::writeToLog("Settings not stored: " + result.problem());

    return result;
}

// Whether a copy beside the file, other than `other`, holds these bytes.
bool isKeptAside(const FileInFolder& place, const juce::MemoryBlock& bytes, const juce::File& other)
{
    bool kept = false;

    visitCopiesAside(place,
                     [&](int, const char* entry)
                     {
                         if (kept || !isUtf8Text(entry))
                             return;

                         const auto copy = place.sibling(juce::String::fromUTF8(entry));
                         juce::MemoryBlock content;
                         kept = copy.file != other &&
                                readFileBytes(copy, bytes.getSize(), content) == FileBytes::read && content == bytes;
                     });

    return kept;
}

FileInFolder asideName(const FileInFolder& place)
{
    // "Melvora.settings.unreadable", then "Melvora.settings2.unreadable" and so on, as the framework
    // numbers a sibling.
    const auto stem = place.file.getFileName();
    const auto separator = juce::CharacterFunctions::isDigit(stem.getLastCharacter()) ? "_" : "";
    auto aside = place.sibling(stem + ".unreadable");

    for (int number = 2; existsInFolder(aside); ++number)
        aside = place.sibling(stem + separator + juce::String(number) + ".unreadable");

    return aside;
}

// `original`: the file the bytes were read from, whose readers alone may read the copy.
StoreResult keepCopy(const FileInFolder& place, const juce::MemoryBlock& bytes, const struct stat& original)
{
    // One copy of each unreadable content, written from the bytes that were checked, and counted only
    // once it is complete.
    return isKeptAside(place, bytes, {}) ? StoreResult::stored()
                                         : replaceFileWithBytes(asideName(place), bytes, &original);
}

// A store runs only with the rights of the user it is for.
StoreResult whetherItCanStore(const ActingUserScope& acting, const juce::File& file)
{
    return acting.holds() ? StoreResult::stored()
                          : StoreResult::failed("The settings file " + file.getFullPathName() +
                                                " cannot be stored: " + acting.problem());
}

// Ends the scope, and then writes the store's line, with the thread's own rights. A store after which the
// thread cannot be set back fails, whatever it wrote: the host must learn that the thread's rights are not
// what they were. Its line says whether the file holds the change.
StoreResult endedAndLogged(ActingUserScope& acting, const juce::File& file, const StoreResult& result)
{
    const auto notBack = acting.end();

    if (notBack.isEmpty())
        return logged(result);

    if (result.isStored())
    {
        auto stored =
            StoreResult::failed("The settings file " + file.getFullPathName() + " holds the change, but " + notBack);
        juce::Logger::writeToLog("Settings stored, thread not put back: " + stored.problem());
        return stored;
    }

    return logged(StoreResult::failed(
        (result.hasFailed() ? result.problem() + "; and " : "The settings file " + file.getFullPathName() + ": ") +
        notBack));
}

// A read runs only with them too; the one line for one that cannot.
bool whetherItCanRead(const ActingUserScope& acting, const juce::File& file)
{
    if (!acting.holds())
        juce::Logger::writeToLog("Settings not read: The settings file " + file.getFullPathName() +
                                 " cannot be read: " + acting.problem());

    return acting.holds();
}

// `filled`: a link leads to the place, and must keep leading to a file, readable by no more accounts
// than `original`, the file moved.
StoreResult moveAside(const FileInFolder& place, bool filled, const struct stat& original)
{
    // The empty file that takes the place is complete before anything moves: on a full disk the link
    // would otherwise lead nowhere, and the next store would put a file in the link's place.
    std::optional<ReplacementFile> empty;

    if (filled && !empty.emplace(place, encodeCompressedSettings({}), &original).isWritten())
        return StoreResult::failed(empty->problem());

    // Renamed, not copied: nothing is written, whatever its size, and nothing is lost when another
    // program put a different file in its place since it was read.
    const auto aside = asideName(place);

    if (!renameInFolder(place, aside))
    {
        const juce::String why(std::strerror(errno));
        return StoreResult::failed("The settings file " + place.file.getFullPathName() +
                                   ", which must not be read, cannot be moved aside (" + why + ")");
    }

    if (empty)
        empty->moveIntoPlace();

    // A content that was kept before is not kept twice.
    juce::MemoryBlock moved;

    if (readFileBytes(aside, maxDocumentBytes, moved) == FileBytes::read && moved.getSize() <= maxDocumentBytes &&
        isKeptAside(place, moved, aside.file))
        deleteInFolder(aside);

    return StoreResult::stored();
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
      file(settingsFilePath(true).value_or(juce::File())),
      properties(std::make_unique<Properties>(*this, options))
{
    // An unwind from here would leave the shared object half made for the holder that makes it.
    const CancellationHeldBack heldBack(CancellationHeldBack::AtTheEnd::leaveItPending);
    const ActingUserScope acting(actingNow());

    if (!acting.holds())
        return;

    // Under the lock: two processes starting together must not both move (the second move would
    // delete the file the first one had just put in place), and one that may not store here moves
    // nothing into the folder.
    {
        // The lock lives in the current folder, which the move would make anyway.
        if (const auto older = settingsFilePath(false); older && isOwnOldSettingsFile(*older))
            makeSettingsFolder(file);

        const SettingsFileLock fileLock(file, lockTimeoutMilliseconds);

        // Only under the lock: without it, another process's store may be writing its new file now.
        if (fileLock.isLocked())
        {
            migrateSettingsFile();
            removeReplacementLeftovers(*fileLock.place(), file);
        }
    }

    // Where a link leads nowhere (or once did), stores write beside the link itself.
    if (const auto found = fileBehindLink(file); found.place && found.place->file != file)
    {
        const SettingsFileLock linkLock(file, lockTimeoutMilliseconds, SettingsFileLock::Follow::nothing);

        if (linkLock.isLocked())
            removeReplacementLeftovers(*linkLock.place(), file);
    }
}

UserSettings::~UserSettings() = default;

ActingFor UserSettings::actingNow() const
{
    return actingUserFor(file.getParentDirectory());
}

juce::PropertiesFile* UserSettings::getPropertiesFile()
{
    const CancellationHeldBack heldBack;
    const juce::ScopedLock scopedLock(properties->getLock());

    if (!opened)
        readAsActingUser();

    return properties.get();
}

std::unique_ptr<juce::XmlElement> UserSettings::readMicrotuningPresets()
{
    const CancellationHeldBack heldBack;
    const juce::ScopedLock scopedLock(properties->getLock());

    if (!readAsActingUser())
        return nullptr;

    return parseScreenedXml(properties->getValue(presetsKey));
}

StoreResult UserSettings::updateMicrotuningPresets(const std::function<bool(juce::XmlElement&)>& change)
{
    const CancellationHeldBack heldBack;
    const juce::ScopedLock scopedLock(properties->getLock());
    ActingUserScope acting(actingNow());

    if (const auto rights = whetherItCanStore(acting, file); rights.hasFailed())
        return logged(rights);

    return endedAndLogged(acting, file, updateWhileHeld(change));
}

StoreResult UserSettings::appendMicrotuningPreset(const juce::XmlElement& preset)
{
    return updateMicrotuningPresets(
        [&preset](juce::XmlElement& presets)
        {
            presets.addChildElement(new juce::XmlElement(preset));
            return true;
        });
}

StoreResult UserSettings::updateWhileHeld(const std::function<bool(juce::XmlElement&)>& change)
{
    const auto fileLock = lockForStore();

    if (!fileLock->isLocked())
        return StoreResult::failed(whyNotLocked(*fileLock));

    // An unreadable file that cannot be kept aside is not overwritten.
    const auto now = loadWhileLocked(*fileLock);

    if (now.replacing.hasFailed())
        return now.replacing;

    const auto stored = properties->getValue(presetsKey);
    auto presets = parseScreenedXml(stored);

    if (presets == nullptr)
    {
        // Presets the list could not show are kept whole, in a copy of the file, before the new
        // element replaces them.
        if (stored.isNotEmpty())
            if (const auto kept = keepCopy(now.place, now.bytes, now.status); kept.hasFailed())
                return kept;

        presets = createMicrotuningPresetsElement();
    }

    if (!change(*presets))
        return StoreResult::unchanged();

    const auto text = toSingleLineXml(*presets);
    auto entries = properties->getAllProperties();
    entries.set(presetsKey, text);

    if (parseScreenedXml(text) == nullptr)
        return StoreResult::failed("The presets would not read back from the settings file " + file.getFullPathName() +
                                   ", which is kept as it was");

    if (auto result = storeWhileLocked(now.place, entries, now.status); result.hasFailed())
        return result;

    properties->getAllProperties().set(presetsKey, text);
    return StoreResult::stored();
}

std::unique_ptr<SettingsFileLock> UserSettings::lockForStore() const
{
    // The lock lives in the file's folder, which the first store makes.
    makeSettingsFolder(file);
    return std::make_unique<SettingsFileLock>(file, lockTimeoutMilliseconds);
}

juce::String UserSettings::whyNotLocked(const SettingsFileLock& fileLock) const
{
    // The person reading the host's log learns why, and which path to mend.
    return file == juce::File() ? "No settings folder can be named (HOME is not UTF-8 text, or there is no home folder)"
                                : fileLock.problem();
}

UserSettings::FileNow UserSettings::readWhileLocked(const SettingsFileLock& fileLock) const
{
    FileNow now;

    // A link to a file that cannot be named is met like something that is not a file.
    if (!fileLock.place())
    {
        now.replacing = StoreResult::failed(whyNotLocked(fileLock));
        return now;
    }

    now.place = *fileLock.place();

    switch (readFileBytes(now.place, maxDocumentBytes, now.bytes, &now.status))
    {
    case FileBytes::absent:
        return now;
    case FileBytes::notAFile:
        now.replacing = StoreResult::failed("The settings file " + now.place.file.getFullPathName() +
                                            " is not a regular file, and nothing replaces it");
        return now;
    case FileBytes::unreadable:
    {
        const juce::String why(std::strerror(errno));
        now.replacing = StoreResult::failed("The settings file " + now.place.file.getFullPathName() +
                                            " cannot be read (" + why + "), and nothing replaces it");
        return now;
    }
    case FileBytes::anotherAccounts:
        now.replacing = StoreResult::failed("The settings file " +
                                            whyNotTaken(now.status, now.place.file.getFullPathName().toStdString()));
        return now;
    case FileBytes::read:
        break;
    }

    auto reading = readSettingsFile(now.bytes);

    // Only one who may store here sets anything aside.
    switch (reading.condition)
    {
    case SettingsFileCondition::readable:
        now.entries = std::move(reading.entries);
        break;
    // The framework's entries are shown; the file is replaced only once it is kept whole.
    case SettingsFileCondition::incomplete:
        now.entries = std::move(reading.entries);
        now.replacing = fileLock.isLocked() ? keepCopy(now.place, now.bytes, now.status)
                                            : StoreResult::failed(whyNotLocked(fileLock));
        break;
    case SettingsFileCondition::refused:
        now.replacing = fileLock.isLocked() ? moveAside(now.place, now.place.file != file, now.status)
                                            : StoreResult::failed(whyNotLocked(fileLock));
        break;
    }

    return now;
}

bool UserSettings::readAsActingUser()
{
    juce::String entryRefused;

    {
        const ActingUserScope acting(actingNow());

        if (!whetherItCanRead(acting, file))
            return false;

        // Without the lock the read still runs: files are replaced whole, never seen half-written.
        const SettingsFileLock fileLock(file, lockTimeoutMilliseconds);
        loadWhileLocked(fileLock);

        if (fileLock.refusedAnEntry())
            entryRefused = fileLock.problem();
    }

    if (entryRefused.isNotEmpty())
        juce::Logger::writeToLog("Settings not read: " + entryRefused);

    return true;
}

UserSettings::FileNow UserSettings::loadWhileLocked(const SettingsFileLock& fileLock)
{
    auto now = readWhileLocked(fileLock);
    auto& entries = properties->getAllProperties();
    entries.clear();
    entries.addArray(now.entries);
    opened = true;
    return now;
}

void UserSettings::storeDirectChange()
{
    // Called with the properties' lock held, as every call here takes it first.
    const CancellationHeldBack heldBack;
    ActingUserScope acting(actingNow());

    if (const auto rights = whetherItCanStore(acting, file); rights.hasFailed())
    {
        logged(rights);
        return;
    }

    const auto stored = [this]
    {
        const auto fileLock = lockForStore();

        if (!fileLock->isLocked())
            return StoreResult::failed(whyNotLocked(*fileLock));

        const auto now = readWhileLocked(*fileLock);
        return now.replacing.hasFailed() ? now.replacing
                                         : storeWhileLocked(now.place, properties->getAllProperties(), now.status);
    }();
    endedAndLogged(acting, file, stored);
}

} // namespace tavrin::melvora
