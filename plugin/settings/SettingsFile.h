#pragma once

// Where the per-user settings file lives, how a file left by an older release reaches the current
// folder, and the element under which the user's microtuning presets are stored.
//
// Folders on Linux: $XDG_CONFIG_HOME (~/.config when it is unset, empty, not absolute or not UTF-8 text) followed
// by "Tavrin/Melvora"; older releases used "Tavrin". The file is "Melvora.settings" in either.
// Threads: any. Nothing here locks; UserSettings runs the move under its inter-process lock.

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace tavrin::melvora
{

// The options of the current file (current true) or of the older releases' file. The file is
// written at once on every change, compressed, with case-insensitive keys.
juce::PropertiesFile::Options makeSettingsFileOptions(bool current);

// moveOldSettingsFile from the older releases' options to the current ones.
void migrateSettingsFile();

// Moves the old options' file to the new options' file when the old one exists and the new one does
// not, creating the new folder first. Failures are ignored: the old file then stays where it is.
void moveOldSettingsFile(const juce::PropertiesFile::Options& oldOptions,
                         const juce::PropertiesFile::Options& newOptions);

// A new, empty "MicrotuningPresets" element.
std::unique_ptr<juce::XmlElement> createMicrotuningPresetsElement();

} // namespace tavrin::melvora
