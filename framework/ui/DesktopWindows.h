#pragma once

// What desktop windows need from the window system where JUCE 7.0.5's own calls fall short on X11:
// - Desktop::canUseSemiTransparentWindows answers false whenever JUCE is built without XRender (its
//   default), though JUCE still gives a non-opaque window a 32-bit visual that a compositor blends;
// - ComponentPeer::toBehind hands the two windows to XRestackWindows in the order that puts the
//   other window under the one asked to go behind it;
// - a window of its own that JUCE opens over an editor has no tie to the host's window that shows it.
// The rule here: a window manager carries a panel with its editor's window, as a dialog of it, and X
// is asked only about windows this process made, but for one look at the host's windows, under an
// error trap, when a panel is made a dialog. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin
{

// True when a compositing manager runs on the screen (it holds the screen's _NET_WM_CM_S<n>
// selection) and the screen offers a 32-bit visual: a non-opaque desktop window is then blended with
// what lies behind it. Without one, its transparent pixels show black.
bool displayBlendsTransparentWindows();

// Moves `window`'s top-level window directly under `owner`'s; nothing unless both are on the desktop.
// Where a window manager framed `owner`'s window, the frame is the one restacked, under an error
// trap: the frame is not this process's and may be gone.
void placeDirectlyBehind(juce::Component& window, juce::Component& owner);

// Makes `window`'s desktop window a dialog of the top-level window that shows `editor` (ICCCM
// WM_TRANSIENT_FOR, EWMH _NET_WM_WINDOW_TYPE_DIALOG), so that a window manager that honours
// transients minimises, restores, raises and moves it between desktops and pages with that window.
// The top-level window is the nearest ancestor of the editor's window that a window manager manages
// (bears WM_STATE), else the child of the root that holds it: a host's window, asked about here once
// and under an error trap. Best before `window`'s is mapped; nothing unless `window` is on the desktop
// and `editor` in a window.
void makeDialogOf(juce::Component& window, juce::Component& editor);

// Asks a window manager to frame `window`'s desktop window where the window is (ICCCM StaticGravity)
// rather than put the frame's corner there, keeping the rest of its size hints. JUCE writes the hints
// anew, without it, whenever it sends the window's bounds. Best before the window is mapped; nothing
// unless it is on the desktop. Asks about this process's window only.
void keepPlaceInsideFrame(juce::Component& window);

// Asks for `window`'s desktop window at a place on the screen (the desktop's logical coordinates),
// keeping the gravity that keepPlaceInsideFrame gave it, which JUCE's own moves write over.
void moveOnScreen(juce::Component& window, juce::Point<int> topLeft);

// The window that `window`'s desktop window is a dialog of (its WM_TRANSIENT_FOR); 0 for none. Asks
// about this process's window only, under an error trap.
unsigned long dialogOwnerOf(juce::Component& window);

// Whether the window that shows `component` (its own or its top-level parent's) and all its
// ancestors are mapped, as the X server says of that window alone; false without a window, or where
// it is gone. Asks about this process's window only, under an error trap.
bool isViewableOnScreen(juce::Component& component);

// The component's bounds on the screen, where the X server has its window now. JUCE's answer for a
// window embedded in another's (an editor in its host's window) follows only that window's own events,
// none of which comes when the host's window is placed, moved or mapped again: it can be stale, or
// the screen's origin. Asks about the component's window alone, under an error trap; JUCE's answer
// where the server cannot tell.
juce::Rectangle<int> screenBoundsNow(juce::Component& component);

// The window to which the X server gives the keyboard focus: 0 for none (None, PointerRoot, or no
// display). It asks about no window.
unsigned long keyboardFocusWindow();

// Whether `window` is the window of one of this process's desktop components; no request.
bool isWindowOfThisProcess(unsigned long window);

} // namespace tavrin
