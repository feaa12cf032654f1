#pragma once

// What the X server shows, for tests of windows on the desktop: the top-level windows in their
// stacking order and the screen's pixels, both read on JUCE's own connection, so that every request
// JUCE made before is answered first. And a compositing manager's claim on the screen (made on a
// connection of its own, without compositing anything): JUCE takes it as a display that blends
// semi-transparent windows. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

struct _XDisplay;

namespace tavrin::test
{

struct TopLevelWindow
{
    unsigned long id = 0;
    juce::String name;
    juce::Rectangle<int> bounds;
};

// The mapped children of the root window, bottom first.
std::vector<TopLevelWindow> mappedTopLevelWindows();

// The X window of a component on the desktop (0 when it has no window of its own).
unsigned long nativeWindowOf(juce::Component& component);

// Whether the X window and all its ancestors are mapped.
bool isViewable(unsigned long window);

// Where a viewable X window is on the screen, in whatever a window manager framed it; empty while
// it is not viewable.
juce::Rectangle<int> boundsOnScreen(unsigned long window);

// Has JUCE read its connection, as it does when bytes arrive on it: events that came in with the
// answer to a request wait in Xlib's queue, unread by JUCE, until more bytes arrive.
void readJucesConnection();

// The number JUCE's connection gives its next request, and whether the server's answers, as Xlib has
// read them on that connection, have passed a request. Neither asks the server anything.
unsigned long jucesNextRequest();
bool jucesRequestAnswered(unsigned long request);

// The screen's pixels inside the area, as an opaque image.
juce::Image grabScreen(juce::Rectangle<int> area);

// The same, read on a connection of its own, as another client sees the screen: nothing is read on
// JUCE's connection for it, so JUCE's requests need not have reached the server yet.
juce::Image grabScreenAside(juce::Rectangle<int> area);

// Moves the pointer to a point of the screen as a user's hand would: the X server sends the windows
// on the way their crossing and motion events. Made on a connection of its own, and answered.
void movePointerTo(juce::Point<int> screenPoint);

// Counts, while it lives, the waits for the X server (XSync) that JUCE and the effect make: both call
// Xlib through JUCE's table of its functions, whose entry the count takes over. The test's own
// requests do not pass there. Message thread.
class ServerWaitCount
{
public:
    ServerWaitCount();
    ~ServerWaitCount();

    int count() const { return waits; }

private:
    static void countedSync(_XDisplay* display, int discard);

    static inline int waits = 0;
    static inline void (*replaced)(_XDisplay*, int) = nullptr;

    JUCE_DECLARE_NON_COPYABLE(ServerWaitCount)
};

// The share of the pixels of a picture of the screen that show what a component paints (its image,
// from the top-left corner; over black where it is transparent), among all and among those of its text
// and controls (any channel 0x60 or brighter: the panels' grey is 0x33, their bars 0x2e).
struct Likeness
{
    double all = 0.0;
    double ink = 0.0;
};
Likeness likeness(const juce::Image& screen, const juce::Image& painted);

// A host's top-level window, made on a connection of its own as another toolkit's would be: a plug-in's
// editor is embedded in it (its id as the parent of the editor's window), and the host hides it and
// shows it again without telling JUCE. Override-redirect: placed where asked, should a window manager
// run.
class HostTopLevelWindow
{
public:
    explicit HostTopLevelWindow(juce::Rectangle<int> bounds);
    ~HostTopLevelWindow();

    unsigned long getId() const { return window; }
    void setMapped(bool mapped);
    // The client withdraws it (ICCCM: unmapped, and a synthetic UnmapNotify sent to the root).
    void withdraw();

private:
    void* display = nullptr;
    unsigned long window = 0;

    JUCE_DECLARE_NON_COPYABLE(HostTopLevelWindow)
};

// While it lives, JUCE's connection selects no Expose events on the component's window: as where the
// X server's expose event never comes. Ends before the window does.
class ExposuresWithheld
{
public:
    explicit ExposuresWithheld(juce::Component& component);
    ~ExposuresWithheld();

private:
    unsigned long window = 0;
    long eventMask = 0;

    JUCE_DECLARE_NON_COPYABLE(ExposuresWithheld)
};

class CompositorClaim
{
public:
    CompositorClaim();
    ~CompositorClaim();

private:
    void* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE(CompositorClaim)
};

} // namespace tavrin::test
