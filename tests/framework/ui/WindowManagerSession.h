#pragma once

// A real window manager on the test's own display, and a host's top-level window that it manages,
// for tests of how desktop windows go and come back with their editor's. openbox, fvwm or twm
// (scripts/setup.sh) is started on $DISPLAY and ended with the session; it is driven as a pager or a
// user would, by the EWMH and ICCCM client messages to the root window, each sent on a connection of
// the session's own. The requests return at once; a test waits for what the queries answer. Message
// thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin::test
{

enum class WindowManager
{
    // Its stock configuration: four desktops.
    openbox,
    // Debian's stock window styles (decorated dialogs, 5-px borders), four desktops, no modules.
    fvwm,
    // Its defaults (2-px borders, a title bar on every window, dialogs too), with the fonts every X
    // server has; windows without a place of their own go anywhere, not where the user would put them.
    // No desktops: it does not take the EWMH messages.
    twm,
};

class WindowManagerSession
{
public:
    explicit WindowManagerSession(WindowManager which = WindowManager::openbox);
    ~WindowManagerSession();

    // Whether the window manager runs and manages the screen.
    bool isRunning() const { return running; }

    void switchToDesktop(long index);
    // The root's _NET_CURRENT_DESKTOP; -1 for none.
    long currentDesktop() const;

    // A user's click of the first button at a point of the screen, through the X server (XTest): the
    // pointer goes there, and the press and the release reach whatever window is under it then, as a
    // hand's would, after any grab the window manager holds.
    void clickAt(juce::Point<int> screenPoint);

private:
    void* display = nullptr;
    int process = 0;
    bool running = false;
    juce::TemporaryFile configuration;

    JUCE_DECLARE_NON_COPYABLE(WindowManagerSession)
};

// A host's top-level window as its toolkit makes one (not override-redirect): the window manager frames
// and manages it. A plug-in's editor is embedded in it (its id as the parent of the editor's window).
class ManagedHostWindow
{
public:
    explicit ManagedHostWindow(juce::Rectangle<int> bounds);
    ~ManagedHostWindow();

    unsigned long getId() const { return window; }
    // ICCCM WM_STATE as the window manager marks it: NormalState (1), IconicState (3); -1 for none
    // (not managed, or let go).
    long state() const;
    void minimise();
    // Asks the window manager to show and focus it, as a pager does.
    void activate();
    // Whether the keyboard focus is on it (a window manager may leave it elsewhere for a while).
    bool hasFocus() const;
    // The client unmaps it (ICCCM withdrawal), and maps it again.
    void withdraw();
    void map();
    // Hands the keyboard focus to a window embedded in it, as a host's toolkit does on a click there.
    void focusEmbedded(unsigned long embedded);
    // Moves a window embedded in it, as a host lays out its plug-in's. The X server tells that window's
    // client after everything it told that client before: a mark of what the client has heard.
    void moveEmbedded(unsigned long embedded, juce::Point<int> topLeft);

private:
    void* display = nullptr;
    unsigned long window = 0;

    JUCE_DECLARE_NON_COPYABLE(ManagedHostWindow)
};

} // namespace tavrin::test
