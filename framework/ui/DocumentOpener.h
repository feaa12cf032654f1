#pragma once

// Opens the user manual and web pages with the desktop's opener, xdg-open, started directly with
// exactly one argument and never through a shell: a document only when it is a regular file, a web
// page only at an https address. The launch goes through a replaceable function, so that tests can
// record it instead of opening anything. Message thread.

#include <juce_core/juce_core.h>

#include <functional>

namespace tavrin
{

// Starts the program named by arguments[0] with the rest as its arguments; true when it reports
// success.
using ProcessLauncher = std::function<bool(const juce::StringArray& arguments)>;

// The default launcher: fork and exec, no shell. The opener normally hands the document over and
// ends at once; one still running after a few seconds is taken to have opened it.
bool launchWithoutShell(const juce::StringArray& arguments);

inline ProcessLauncher processLauncher = &launchWithoutShell;

// False for an empty path, a missing file, a folder or a device.
bool isRegularFile(const juce::String& path);

// False without launching for an empty path, a missing file, a folder or a device.
bool openLocalDocument(const juce::String& path);
// False without launching for anything but an https address.
bool openWebPage(const juce::String& address);

} // namespace tavrin
