/*
 * Interns a fixed list of window-manager atom names on the X server through one display connection
 * that is opened on the first call and never closed, and reports whether that connection could be
 * opened.
 */
#include "tools/host/WindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace melvora::host
{
bool internWindowManagerAtoms()
{
    // The lambda runs only on the first call; the static makes later calls return its first result
    // without reopening or interning again.
    static ::Display* const display = []
    {
        auto* opened = XOpenDisplay(nullptr);
        // A failed open leaves the static null for good, so every later call also returns false
        // without retrying.
        if (opened == nullptr)
            return opened;
        // The last argument False (only_if_exists) makes the server create each atom that does not
        // exist yet.
        for (const char* name : {"WM_PROTOCOLS",
                                 "WM_TAKE_FOCUS",
                                 "WM_DELETE_WINDOW",
                                 "_NET_WM_PING",
                                 "WM_CHANGE_STATE",
                                 "WM_STATE",
                                 "_NET_WM_WINDOW_TYPE",
                                 "_NET_WM_STATE",
                                 "_NET_WM_STATE_HIDDEN",
                                 "_NET_WM_STATE_FULLSCREEN",
                                 "_NET_FRAME_EXTENTS",
                                 "_NET_WORKAREA",
                                 "_MOTIF_WM_HINTS",
                                 "_WIN_HINTS",
                                 "KWM_WIN_DECORATION",
                                 "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
                                 "_NET_WM_ALLOWED_ACTIONS",
                                 "_NET_WM_ACTION_RESIZE",
                                 "_NET_WM_ACTION_FULLSCREEN",
                                 "_NET_WM_ACTION_MINIMIZE",
                                 "_NET_WM_ACTION_CLOSE",
                                 "_NET_WM_WINDOW_TYPE_COMBO",
                                 "_NET_WM_WINDOW_TYPE_NORMAL"})
            XInternAtom(opened, name, False);
        // Waits for the server to handle every request, so the atoms exist before the function
        // returns.
        XSync(opened, False);
        return opened; // kept open: atoms last while a client is connected
    }();
    return display != nullptr;
}
} // namespace melvora::host
