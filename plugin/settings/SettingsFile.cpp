#include "plugin/settings/SettingsFile.h"

#include "plugin/settings/ActingUser.h"
#include "plugin/settings/FolderWithParents.h"
#include "plugin/settings/OpenFolder.h"
#include "framework/text/Utf8Text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin::melvora
{

namespace
{
// An absolute folder named by the variable, when it holds one as UTF-8 text (the framework's reading
// of the variable would overflow the heap on other bytes).
std::optional<juce::File> absoluteFolderIn(const char* variable)
{
    const char* const value = std::getenv(variable);

    if (value == nullptr || value[0] != '/' || !isUtf8Text(value))
        return std::nullopt;

    return juce::File(juce::String::fromUTF8(value));
}

// Nothing when HOME holds bytes that are not text: no juce::File names that folder, and another one
// (the account's) is not the one the user named, so the settings are not kept at all.
std::optional<juce::File> homeFolder()
{
    const char* const home = std::getenv("HOME");

    if (home != nullptr && !isUtf8Text(home))
        return std::nullopt;

    if (const auto absolute = absoluteFolderIn("HOME"))
        return absolute;

    // The account's own, as the framework would take it when HOME is unset.
    if (const auto* account = ::getpwuid(::getuid());
        account != nullptr && account->pw_dir != nullptr && account->pw_dir[0] == '/' && isUtf8Text(account->pw_dir))
        return juce::File(juce::String::fromUTF8(account->pw_dir));

    return std::nullopt;
}

std::optional<juce::File> configurationFolder()
{
    // Relative values are invalid by the XDG rules and fall back like an unset one (the framework
    // would take a leading "~" as absolute; the shell did not expand it, so it is not).
    if (const auto configured = absoluteFolderIn("XDG_CONFIG_HOME"))
        return configured;

    if (const auto home = homeFolder())
        return home->getChildFile(".config");

    return std::nullopt;
}

std::optional<juce::File> settingsFolder(bool current)
{
    if (const auto configuration = configurationFolder())
        return configuration->getChildFile(current ? "Tavrin/Melvora" : "Tavrin");

    return std::nullopt;
}

// How often the older file's move gives back another account's entry for what took its place meanwhile.
constexpr int mostExchanges = 3;

// Never over what is at the new name; where the file system cannot promise that (NFS), over what a look
// just before found missing.
bool moveUnlessTaken(const OpenFolder& from, const std::string& name, const OpenFolder& to, const std::string& newName)
{
    if (::renameat2(from.descriptor(), name.c_str(), to.descriptor(), newName.c_str(), RENAME_NOREPLACE) == 0)
        return true;

    struct stat taken
    {
    };

    return errno == EINVAL && ::fstatat(to.descriptor(), newName.c_str(), &taken, AT_SYMLINK_NOFOLLOW) != 0 &&
           errno == ENOENT && ::renameat(from.descriptor(), name.c_str(), to.descriptor(), newName.c_str()) == 0;
}
} // namespace

juce::PropertiesFile::Options makeSettingsFileOptions(bool current)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Melvora";
    options.filenameSuffix = "settings";

    // An absolute folder name: on Linux the framework places the file under the home folder
    // unless the folder name is absolute, and the settings belong under the configuration folder.
    if (const auto folder = settingsFolder(current))
        options.folderName = folder->getFullPathName();

    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = true;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 0;
    options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    options.processLock = nullptr;
    return options;
}

std::optional<juce::File> settingsFilePath(bool current)
{
    // Named here, not by the options' getDefaultFile: that reads HOME through the framework, which
    // overruns its buffer on bytes that are not text.
    if (const auto folder = settingsFolder(current))
        return folder->getChildFile("Melvora.settings");

    return std::nullopt;
}

bool makeSettingsFolder(const juce::File& currentFile)
{
    const auto folder = currentFile.getParentDirectory();
    return makeFolderWithParents(folder, folder.getParentDirectory().getParentDirectory());
}

void migrateSettingsFile()
{
    if (const auto oldFile = settingsFilePath(false), newFile = settingsFilePath(true); oldFile && newFile)
        moveOldSettingsFile(*oldFile, *newFile);
}

bool isOwnOldSettingsFile(const juce::File& oldFile)
{
    // The entry itself is what a move takes: a link is the link's owner's.
    struct stat entry
    {
    };

    return ::lstat(oldFile.getFullPathName().toRawUTF8(), &entry) == 0 && entry.st_uid == fileSystemUser() &&
           oldFile.existsAsFile();
}

void moveOldSettingsFile(const juce::File& oldFile, const juce::File& newFile)
{
    if (!isOwnOldSettingsFile(oldFile) || newFile.exists())
        return;

    makeSettingsFolder(newFile);

    // Both folders held open, so that a link put on the way since leads the file nowhere else.
    const OpenFolder from(oldFile.getParentDirectory());
    const OpenFolder to(newFile.getParentDirectory());
    const auto oldName = oldFile.getFileName().toStdString();
    const auto newName = newFile.getFileName().toStdString();

    if (!from.isOpen() || !to.isOpen() || !moveUnlessTaken(from, oldName, to, newName))
        return;

    // What moved is judged as it arrived: another account's entry, put at the old name meanwhile in a
    // folder it may write to, goes back. Where the old name is taken again (the user's file put back), the
    // two change places, and what came in is judged in turn; where neither can be, it is removed.
    for (int exchanges = 0;; ++exchanges)
    {
        struct stat moved
        {
        };

        if (::fstatat(to.descriptor(), newName.c_str(), &moved, AT_SYMLINK_NOFOLLOW) != 0 ||
            moved.st_uid == fileSystemUser() || moveUnlessTaken(to, newName, from, oldName))
            return;

        if (errno != EEXIST || exchanges == mostExchanges ||
            ::renameat2(to.descriptor(), newName.c_str(), from.descriptor(), oldName.c_str(), RENAME_EXCHANGE) != 0)
        {
            ::unlinkat(to.descriptor(), newName.c_str(), S_ISDIR(moved.st_mode) ? AT_REMOVEDIR : 0);
            return;
        }
    }
}

std::unique_ptr<juce::XmlElement> createMicrotuningPresetsElement()
{
    return std::make_unique<juce::XmlElement>("MicrotuningPresets");
}

} // namespace tavrin::melvora
