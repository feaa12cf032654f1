#pragma once

// A bare X server (Xvfb without a window manager) lacks the window-manager atoms, and JUCE 7.0.5
// looks them up "only if they exist" and then fails when it puts a window on the desktop. This interns
// them on a connection of its own that stays open for the rest of the process, so that they last as
// long as the server. Call it before JUCE opens its own connection. Any thread; once per process.

namespace melvora::host
{
// False when no display can be opened (DISPLAY unset or the server unreachable).
bool internWindowManagerAtoms();
} // namespace melvora::host
