// JUCE hands its X11 connection and its lazily loaded Xlib only to units that ask for them before
// its header is read: this unit is compiled without the precompiled header and outside the batches.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "framework/ui/DesktopWindows.h"

#include "framework/ui/XErrorTrap.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <cstring>

namespace tavrin
{

namespace
{
::Display* jucesDisplay()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}

// Xlib takes the events that came before a reply into its own queue. JUCE reads its connection only
// when the socket turns readable: an event taken by a request made here, outside JUCE's reading, would
// wait for some later one (an expose after a return from another desktop left a panel black for
// seconds). Ends after the scope's requests and their error trap; the events then read are handed to
// JUCE once the current message is done.
class QueuedEventsHandedOn
{
public:
    explicit QueuedEventsHandedOn(::Display* connection) : display(connection) {}
    ~QueuedEventsHandedOn()
    {
        if (display == nullptr || juce::X11Symbols::getInstance()->xEventsQueued(display, QueuedAlready) <= 0)
            return;
        juce::MessageManager::callAsync(
            []
            {
                if (auto* current = jucesDisplay())
                    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(
                        juce::X11Symbols::getInstance()->xConnectionNumber(current));
            });
    }

private:
    ::Display* display;

    JUCE_DECLARE_NON_COPYABLE(QueuedEventsHandedOn)
};

// The window of the component's peer: its own where it is on the desktop, else its top-level parent's.
::Window windowOf(juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? reinterpret_cast<::Window>(peer->getNativeHandle()) : 0;
}

struct ParentAndRoot
{
    ::Window parent = 0;
    ::Window root = 0;
};

// Both 0 where the server cannot tell.
ParentAndRoot parentAndRootOf(::Display* display, ::Window window)
{
    auto& x = *juce::X11Symbols::getInstance();
    ParentAndRoot found;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (x.xQueryTree(display, window, &found.root, &found.parent, &children, &count) == 0)
        return {};
    if (children != nullptr)
        x.xFree(children);
    return found;
}

bool bearsWmState(::Display* display, ::Window window)
{
    const auto wmState = juce::XWindowSystemUtilities::Atoms::getIfExists(display, "WM_STATE");
    if (wmState == None)
        return false;
    const juce::XWindowSystemUtilities::GetXProperty read(display, window, wmState, 0, 2, false, wmState);
    return read.success && read.actualType == wmState;
}

// The window itself or its nearest ancestor that a window manager manages, else the child of the
// root that holds it; 0 where the server cannot tell. Call under an error trap: the windows above
// one of this process's may be anyone's, and go at any time.
::Window managedTopLevelOf(::Display* display, ::Window window)
{
    for (;;)
    {
        if (bearsWmState(display, window))
            return window;
        const auto [parent, root] = parentAndRootOf(display, window);
        if (parent == 0)
            return 0;
        if (parent == root)
            return window;
        window = parent;
    }
}
} // namespace

bool displayBlendsTransparentWindows()
{
    auto* display = jucesDisplay();
    if (display == nullptr)
        return false;

    const QueuedEventsHandedOn handOn(display);
    auto& x = *juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const int screen = x.xDefaultScreen(display);
    const auto selection =
        juce::XWindowSystemUtilities::Atoms::getCreating(display, ("_NET_WM_CM_S" + juce::String(screen)).toRawUTF8());
    if (x.xGetSelectionOwner(display, selection) == None)
        return false;

    XVisualInfo wanted{};
    wanted.screen = screen;
    wanted.depth = 32;
    wanted.c_class = TrueColor;
    int found = 0;
    auto* visuals = x.xGetVisualInfo(display, VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &found);
    if (visuals != nullptr)
        x.xFree(visuals);
    return found > 0;
}

void placeDirectlyBehind(juce::Component& window, juce::Component& owner)
{
    if (!window.isOnDesktop() || !owner.isOnDesktop())
        return;
    auto* display = jucesDisplay();
    const auto above = windowOf(owner);
    const auto below = windowOf(window);
    if (display == nullptr || above == 0 || below == 0 || above == below)
        return;

    const QueuedEventsHandedOn handOn(display);
    XErrorTrap trap(display);
    // XRestackWindows leaves the first window where it is and puts each following one under the one
    // before: siblings, children of the root. A window manager's frame holds a managed window.
    const auto aboveParent = parentAndRootOf(display, above);
    const auto belowParent = parentAndRootOf(display, below);
    if (aboveParent.parent == 0 || belowParent.parent != belowParent.root)
        return;
    ::Window stack[] = {aboveParent.parent == aboveParent.root ? above : aboveParent.parent, below};
    juce::X11Symbols::getInstance()->xRestackWindows(display, stack, 2);
}

void makeDialogOf(juce::Component& window, juce::Component& editor)
{
    if (!window.isOnDesktop())
        return;
    auto* display = jucesDisplay();
    const auto dialog = windowOf(window);
    const auto shown = windowOf(editor);
    if (display == nullptr || dialog == 0 || shown == 0)
        return;

    const QueuedEventsHandedOn handOn(display);
    auto& x = *juce::X11Symbols::getInstance();
    ::Window topLevel = 0;
    {
        XErrorTrap trap(display);
        topLevel = managedTopLevelOf(display, shown);
        if (trap.caughtError())
            topLevel = 0;
    }
    if (topLevel == 0 || topLevel == dialog)
        return;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto transientFor = juce::XWindowSystemUtilities::Atoms::getCreating(display, "WM_TRANSIENT_FOR");
    x.xChangeProperty(display, dialog, transientFor, XA_WINDOW, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&topLevel), 1);
    const auto windowType = juce::XWindowSystemUtilities::Atoms::getCreating(display, "_NET_WM_WINDOW_TYPE");
    const ::Atom dialogType = juce::XWindowSystemUtilities::Atoms::getCreating(display, "_NET_WM_WINDOW_TYPE_DIALOG");
    x.xChangeProperty(display, dialog, windowType, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&dialogType), 1);
    x.xFlush(display);
}

void keepPlaceInsideFrame(juce::Component& window)
{
    auto* display = jucesDisplay();
    const auto handle = window.isOnDesktop() ? windowOf(window) : 0;
    if (display == nullptr || handle == 0)
        return;

    const QueuedEventsHandedOn handOn(display);
    // WM_SIZE_HINTS: 18 items, the flags first and the gravity last.
    constexpr unsigned long items = 18;
    constexpr long winGravityFlag = 1L << 9;
    long hints[items] = {};
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    {
        const juce::XWindowSystemUtilities::GetXProperty read(display, handle, XA_WM_NORMAL_HINTS, 0, items, false,
                                                              XA_WM_SIZE_HINTS);
        if (read.success && read.actualType == XA_WM_SIZE_HINTS && read.actualFormat == 32 && read.data != nullptr)
            std::memcpy(hints, read.data, sizeof(long) * juce::jmin(items, read.numItems));
    }
    hints[0] |= winGravityFlag;
    hints[items - 1] = StaticGravity;
    juce::X11Symbols::getInstance()->xChangeProperty(display, handle, XA_WM_NORMAL_HINTS, XA_WM_SIZE_HINTS, 32,
                                                     PropModeReplace, reinterpret_cast<const unsigned char*>(hints),
                                                     static_cast<int>(items));
}

void moveOnScreen(juce::Component& window, juce::Point<int> topLeft)
{
    auto* display = jucesDisplay();
    auto* peer = window.getPeer();
    const auto handle = window.isOnDesktop() ? windowOf(window) : 0;
    if (display == nullptr || peer == nullptr || handle == 0)
        return;

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto place = displays.logicalToPhysical(peer->getBounds().withPosition(topLeft));
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xMoveResizeWindow(display, handle, place.getX(), place.getY(),
                                                       static_cast<unsigned int>(place.getWidth()),
                                                       static_cast<unsigned int>(place.getHeight()));
    juce::X11Symbols::getInstance()->xFlush(display);
}

unsigned long dialogOwnerOf(juce::Component& window)
{
    auto* display = jucesDisplay();
    const auto dialog = window.isOnDesktop() ? windowOf(window) : 0;
    if (display == nullptr || dialog == 0)
        return 0;

    XErrorTrap trap(display);
    const juce::XWindowSystemUtilities::GetXProperty read(display, dialog, XA_WM_TRANSIENT_FOR, 0, 1, false, XA_WINDOW);
    ::Window owner = 0;
    if (read.success && read.actualType == XA_WINDOW && read.actualFormat == 32 && read.numItems == 1 &&
        read.data != nullptr)
        std::memcpy(&owner, read.data, sizeof owner);
    return trap.caughtError() ? 0 : owner;
}

bool isViewableOnScreen(juce::Component& component)
{
    auto* display = jucesDisplay();
    const auto window = windowOf(component);
    if (display == nullptr || window == 0)
        return false;

    const QueuedEventsHandedOn handOn(display);
    XErrorTrap trap(display);
    XWindowAttributes attributes{};
    return juce::X11Symbols::getInstance()->xGetWindowAttributes(display, window, &attributes) != 0 &&
           !trap.caughtError() && attributes.map_state == IsViewable;
}

juce::Rectangle<int> screenBoundsNow(juce::Component& component)
{
    const auto believed = component.getScreenBounds();
    auto* peer = component.getPeer();
    auto* display = jucesDisplay();
    const auto window = windowOf(component);
    if (peer == nullptr || display == nullptr || window == 0)
        return believed;

    const QueuedEventsHandedOn handOn(display);
    auto& x = *juce::X11Symbols::getInstance();
    int left = 0, top = 0;
    {
        XErrorTrap trap(display);
        ::Window child = 0;
        const auto root = x.xRootWindow(display, x.xDefaultScreen(display));
        if (x.xTranslateCoordinates(display, window, root, 0, 0, &left, &top, &child) == 0 || trap.caughtError())
            return believed;
    }
    const auto now = juce::Desktop::getInstance().getDisplays().physicalToLogical(juce::Point<int>(left, top));
    return believed + (now - peer->localToGlobal(juce::Point<int>()));
}

unsigned long keyboardFocusWindow()
{
    auto* display = jucesDisplay();
    if (display == nullptr)
        return 0;

    const QueuedEventsHandedOn handOn(display);
    ::Window focused = None;
    int revertTo = 0;
    juce::X11Symbols::getInstance()->xGetInputFocus(display, &focused, &revertTo);
    return focused == None || focused == PointerRoot ? 0 : focused;
}

bool isWindowOfThisProcess(unsigned long window)
{
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (reinterpret_cast<unsigned long>(juce::ComponentPeer::getPeer(i)->getNativeHandle()) == window)
            return true;
    return false;
}

} // namespace tavrin
