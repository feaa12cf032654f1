#pragma once

// A folder held open, and a file in it. The folder's path is looked at once, when it is opened: what is
// then read, written, renamed and deleted through it stays in that folder, even when a link on the way
// to it is re-pointed meanwhile, and whichever path (a link, a bind mount) led to it.
//
// Threads: any.

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

namespace tavrin::melvora
{

class OpenFolder final
{
public:
    // Follows links on the way, as opening the path would.
    explicit OpenFolder(const juce::File& folder);
    ~OpenFolder();

    bool isOpen() const noexcept { return handle >= 0; }
    int descriptor() const noexcept { return handle; }

    // The system's error text for why it is not open; empty when it is.
    juce::String problem() const;

private:
    int handle = -1;
    int error = 0;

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
