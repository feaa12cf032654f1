#pragma once

// Where the per-user settings file lives, how a file left by an older release reaches the current
// folder, and the element under which the user's microtuning presets are stored.
//
// Folders on Linux: $XDG_CONFIG_HOME (~/.config when it is unset, empty, not absolute or not UTF-8 text) followed
// by "Tavrin/Melvora"; older releases used "Tavrin". The file is "Melvora.settings" in either. When HOME
// is needed and holds bytes that are not UTF-8 text, there is no settings file: nothing is read, and
// stores fail.
// Threads: any. Nothing here locks; UserSettings runs the move under its inter-process lock, acting
// for its user.

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>

namespace tavrin::melvora
{

// The options of the current file (current true) or of the older releases' file. The file is
// written at once on every change, compressed, with case-insensitive keys. Never ask them for
// getDefaultFile: settingsFilePath names the file.
juce::PropertiesFile::Options makeSettingsFileOptions(bool current);

// The current file (current true) or the older releases' file; nothing when there is none.
std::optional<juce::File> settingsFilePath(bool current);

// Makes the current file's folder, and those on the way to it, with the calling thread's rights: the
// configuration folder that holds "Tavrin" private (0700), "Tavrin" and "Melvora" 0755, under the umask
// (FolderWithParents.h).
bool makeSettingsFolder(const juce::File& currentFile);

// moveOldSettingsFile from the older releases' file to the current one.
void migrateSettingsFile();

// Whether the old file (or a link to a file) is there and belongs to the user whose rights the calling
// thread has (ActingUser.h): only its owner moves it. Another account sharing the folder neither moves
// nor takes it, nor makes the new folder for it.
bool isOwnOldSettingsFile(const juce::File& oldFile);

// Moves the old file to the new one when the old one is the calling user's own (isOwnOldSettingsFile) and
// the new one does not exist, creating the new folder first (makeSettingsFolder), with the calling thread's
// rights. The move runs between the two folders held open (OpenFolder.h), and what arrives is the user's
// own entry, or goes back: another account's entry swapped in at the old name leaves the new folder, and
// the user's file put back in its place takes the new name. Failures are ignored: the old file then stays
// where it is.
void moveOldSettingsFile(const juce::File& oldFile, const juce::File& newFile);

// A new, empty "MicrotuningPresets" element.
std::unique_ptr<juce::XmlElement> createMicrotuningPresetsElement();

} // namespace tavrin::melvora
