#pragma once

// A folder held open, and a file in it. The folder's path is looked at once, when it is opened: what is
// then read, written, renamed and deleted through it stays in that folder, even when a link on the way
// to it is re-pointed meanwhile, and whichever path (a link, a bind mount) led to it. The way to it
// follows only links, and enters only folders, that root or the user whose rights the calling thread has
// made (FollowedWay.h).
//
// Threads: any.

#include "plugin/settings/Descriptor.h"
#include "plugin/settings/FollowedWay.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

namespace tavrin::melvora
{

class OpenFolder final
{
public:
    explicit OpenFolder(const juce::File& folder);
    // The folder the way is in.
    explicit OpenFolder(const FollowedWay& way);

    bool isOpen() const noexcept { return handle.isOpen(); }
    int descriptor() const noexcept { return handle.get(); }

    // Why it is not open, naming the entry at fault, with the system's error text; empty when it is open.
    const juce::String& problem() const noexcept { return why; }

private:
    void open(const FollowedWay& way);

    Descriptor handle;
    juce::String why;

    JUCE_DECLARE_NON_COPYABLE(OpenFolder)
};

// `file` names the file for the framework and for people; every access goes through `folder`, by the
// file's name.
struct FileInFolder
{
    std::shared_ptr<const OpenFolder> folder;
    juce::File file;

    std::string name() const { return file.getFileName().toStdString(); }
    FileInFolder sibling(const juce::String& siblingName) const { return {folder, file.getSiblingFile(siblingName)}; }
};

} // namespace tavrin::melvora
