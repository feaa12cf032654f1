#pragma once

// What desktop windows need from the window system where JUCE 7.0.5's own calls fall short on X11:
// - Desktop::canUseSemiTransparentWindows answers false whenever JUCE is built without XRender (its
//   default), though JUCE still gives a non-opaque window a 32-bit visual that a compositor blends;
// - ComponentPeer::toBehind hands the two windows to XRestackWindows in the order that puts the
//   other window under the one asked to go behind it.
// Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin
{

// True when a compositing manager runs on the screen (it holds the screen's _NET_WM_CM_S<n>
// selection) and the screen offers a 32-bit visual: a non-opaque desktop window is then blended with
// what lies behind it. Without one, its transparent pixels show black.
bool displayBlendsTransparentWindows();

// Moves `window`'s top-level window directly under `owner`'s; nothing unless both are on the desktop.
void placeDirectlyBehind(juce::Component& window, juce::Component& owner);

// Asks a window manager to keep `component`'s window on every desktop (EWMH _NET_WM_DESKTOP
// 0xFFFFFFFF): read when the window is mapped, and asked for while it is; nothing unless it is on
// the desktop.
void keepOnAllDesktops(juce::Component& component);

// Where the window that shows `component` stands. A host that hides the window it embeds an editor
// in leaves the editor's own window mapped and tells JUCE nothing; this sees it.
enum class ScreenPresence
{
    viewable, // the window and all its ancestors are mapped
    // Its top-level window is still managed and is minimised (ICCCM WM_STATE Iconic, EWMH
    // _NET_WM_STATE_HIDDEN) or on another desktop (_NET_WM_DESKTOP).
    hiddenByWindowManager,
    // Anything else: withdrawn or unmapped by its client, on its way to either, or without a window.
    away
};
ScreenPresence screenPresenceOf(juce::Component& component);

} // namespace tavrin
