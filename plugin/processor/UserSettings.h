#pragma once

// The per-user settings file, one object per process: hold it through
// juce::SharedResourcePointer<UserSettings>, and every processor instance (and its editor) shares
// it. The first holder moves a file left by an older release into the current folder; the file
// itself is opened and read on first use.
//
// Presets: other instances, and other processes (both plug-in modules), save to the same file.
// readMicrotuningPresets and updateMicrotuningPresets read the file again first, and an update writes
// it back while holding one lock across the threads of this process and across processes, so that
// everyone's presets are kept. A file that cannot be read completely is copied aside first, as
// "Melvora.settings.unreadable" beside it, and never silently lost; so is a readable file whose
// presets entry does not parse, before an update replaces the entry. A file that the framework's
// reader must not see (SettingsFileCheck.h, DocumentScreen.h) is moved there instead, so that the
// framework never reads it, and the instance starts without it. An update writes the file itself,
// and only when the result reads back whole.
//
// Threads: any; calls are serialised. Allocates. A process that holds the lock for more than five
// seconds makes an update fail (false) rather than hang the caller.
// The PropertiesFile of getPropertiesFile writes itself at once on every change; a change made on
// it directly is not merged with other processes' changes, so presets change through
// updateMicrotuningPresets.

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

namespace tavrin::melvora
{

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
    // empty one when there is none or it is not XML that passes the screen), and, when change returns true, stores the element
    // and writes the file. True when the file holds the changed element afterwards.
    bool updateMicrotuningPresets(const std::function<bool(juce::XmlElement& presets)>& change);

    // Appends a copy of the preset as the last child of "MicrotuningPresets", as updateMicrotuningPresets.
    bool appendMicrotuningPreset(const juce::XmlElement& preset);

private:
    class FileLock;

    struct SetAside
    {
        bool kept;      // the file is readable, or a copy of it is kept
        bool mayBeRead; // the framework may read what is at the file's place now
    };

    juce::PropertiesFile& openWhileLocked();
    SetAside openAfterSettingAside();
    // Opens the file, or reads it again when it is open; false when it cannot be read and no copy of
    // it could be kept.
    bool readAgainWhileLocked();
    // False, and nothing written, when the file with these presets would not read back whole.
    bool storeWhileLocked(juce::PropertiesFile& settings, const juce::String& presets);
    SetAside setAsideIfUnreadable() const;
    bool keepCopy() const;

    const juce::PropertiesFile::Options options;
    const juce::File file;
    juce::CriticalSection lock;
    juce::InterProcessLock processLock;
    std::unique_ptr<juce::PropertiesFile> properties;

    JUCE_DECLARE_NON_COPYABLE(UserSettings)
};

} // namespace tavrin::melvora
