#pragma once

// The per-user settings file, one object per process: hold it through
// juce::SharedResourcePointer<UserSettings>, and every processor instance (and its editor) shares
// it. The first holder, when it holds the lock, moves a file of its user's left by an older release into
// the current folder (another account's stays where it is) and deletes the new files of stores that were
// stopped before they moved them into place; the file itself is opened and read on first use.
//
// Presets: other instances, and other processes (both plug-in modules), save to the same file.
// readMicrotuningPresets and updateMicrotuningPresets read the file again first, and an update writes
// it back while holding one lock across the threads of this process and across processes
// (SettingsFileLock.h), so that everyone's presets are kept. The file is read once per use, and what
// is kept is taken from the bytes that were checked (SettingsFileCheck.h); the framework never reads
// the path itself. A file that the framework would read only in part is copied aside first, as
// "Melvora.settings.unreadable" beside it (readable by no more accounts than the file), and never
// silently lost; so is a readable file whose presets entry does not parse, before an update replaces
// the entry. A file that the framework's reader must not see (SettingsFileCheck.h, DocumentScreen.h)
// is moved there instead, and the instance starts without it; the first file stored in its place takes
// the mode and group of the storer's copy set aside last, as a file replaced would. Something at the
// file's place that is not a regular file, or cannot be read, is neither read nor moved, and nothing
// replaces it. A file is replaced only by a complete new one moved into its place (SettingsFileIo.h), so
// that a full disk leaves it as it was. A link at the file's path that leads to a regular file stays a link: the file
// it leads to is read, set aside and replaced in its own folder, and is never left without a file;
// one whose path is not UTF-8 text is met as something that is not a regular file. Links and folders, on
// the way and at the file's name, are followed, and the file or a copy of it taken as the user's, only
// where root or the user the step runs for made them (FollowedWay.h): at another account's, nothing is
// read and stores fail, naming it and its owner.
//
// Every step (making folders, reading, setting aside, the lock, the store, the sweep, the move) runs
// with the rights of the user the process acts for (ActingUser.h), decided for each call from what is on
// disk then: root acting for a user reads and writes only what that user could, and what it makes is the
// user's. A call that is refused, or whose identity cannot be taken, reads nothing and stores nothing, and
// says why in one line through juce::Logger (a store, in its result too). Lines are written with the
// thread's own rights, once the step has given the user's back.
//
// Threads: any; calls are serialised. A cancellation of the calling thread takes effect when the call
// ends, never inside it (CancellationHeldBack.h); the constructor leaves it pending. Allocates. When
// another process holds the lock for more than five seconds, or the lock cannot be taken at all
// (SettingsFileLock.h: in a folder of another user's), an update fails and writes nothing. Every store
// that fails (that, a full disk, a folder that cannot be written, rights that cannot be taken) says why,
// naming the path, in its result and in one line through juce::Logger. A process without the lock only
// reads: it sets nothing aside, moves no older file, and writes nothing.
// The PropertiesFile of getPropertiesFile writes itself at once on every change, through the same
// lock and checks; a change made on it directly writes the entries this process holds, and is not
// merged with other processes' changes, so presets change through updateMicrotuningPresets.

#include "plugin/settings/ActingUser.h"
#include "plugin/settings/OpenFolder.h"
#include "plugin/settings/StoreResult.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace tavrin::melvora
{

class SettingsFileLock;

class UserSettings final
{
public:
    UserSettings();
    ~UserSettings();

    // Never null; lives as long as this object.
    juce::PropertiesFile* getPropertiesFile();

    // The stored "MicrotuningPresets" element as the file holds it now; null when there is none or
    // it is not XML that passes the document screen.
    std::unique_ptr<juce::XmlElement> readMicrotuningPresets();

    // Under the lock: reads the file again, hands change the stored "MicrotuningPresets" element (a new
    // empty one when there is none or it is not XML that passes the screen), and, when change returns true, stores the
    // element and writes the file. Stored when the file holds the changed element afterwards;
    // unchanged, and nothing written, when change returns false.
    StoreResult updateMicrotuningPresets(const std::function<bool(juce::XmlElement& presets)>& change);

    // Appends a copy of the preset as the last child of "MicrotuningPresets", as updateMicrotuningPresets.
    StoreResult appendMicrotuningPreset(const juce::XmlElement& preset);

private:
    class Properties;

    // What the file holds now (its bytes as read, and the entries taken from them), and whether a new
    // file may take its place: when it is absent, readable, or set aside whole (otherwise `replacing`
    // failed, saying why). `place` is where its content lives: the file, or the regular file a link at
    // its path leads to.
    struct FileNow
    {
        FileInFolder place;
        juce::MemoryBlock bytes;
        // Of the file the bytes were read from.
        struct stat status
        {
        };
        juce::StringPairArray entries{true};
        StoreResult replacing = StoreResult::stored();
    };

    // updateMicrotuningPresets with the properties' lock held; logs nothing.
    StoreResult updateWhileHeld(const std::function<bool(juce::XmlElement& presets)>& change);
    // The lock for a store, its folder made first.
    std::unique_ptr<SettingsFileLock> lockForStore() const;
    // Why a store cannot take the lock, or a read find the file, naming the path.
    juce::String whyNotLocked(const SettingsFileLock& fileLock) const;
    // Reads the file again with the rights of the user the step is for (loadWhileLocked); false, and a
    // line, when the step may not read. Its lines are written once the thread's own rights are back.
    bool readAsActingUser();
    // The file is the lock's place, found when the lock was taken.
    FileNow readWhileLocked(const SettingsFileLock& fileLock) const;
    // Reads the file again, and the properties hold its entries.
    FileNow loadWhileLocked(const SettingsFileLock& fileLock);
    void storeDirectChange();
    // Whom this step runs for, from what is on disk now.
    ActingFor actingNow() const;

    const juce::PropertiesFile::Options options;
    // An empty path when there is no settings file (SettingsFile.h): no folder opens for it, so nothing
    // is read and every store fails.
    const juce::File file;
    std::unique_ptr<Properties> properties;
    bool opened = false;

    JUCE_DECLARE_NON_COPYABLE(UserSettings)
};

} // namespace tavrin::melvora
