// JUCE hands its X11 connection and its lazily loaded Xlib only to units that ask for them before
// its header is read: this unit is compiled without the precompiled header and outside the batches.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "framework/ui/DesktopWindows.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tavrin
{

namespace
{
::Display* jucesDisplay()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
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

// The ancestor that is a child of the root: a window manager may have put the window into a frame.
::Window topLevelOf(::Display* display, ::Window window)
{
    for (;;)
    {
        const auto [parent, root] = parentAndRootOf(display, window);
        if (parent == 0)
            return 0;
        if (parent == root)
            return window;
        window = parent;
    }
}

// The 32-bit items of a window's property of the type, each cut to its 32 bits; none where the
// window has no such property.
std::vector<unsigned long> cardinalsOf(::Display* display, ::Window window, const char* name, ::Atom propertyType)
{
    const auto property = juce::XWindowSystemUtilities::Atoms::getIfExists(display, name);
    if (property == None || propertyType == None)
        return {};

    const juce::XWindowSystemUtilities::GetXProperty read(display, window, property, 0, 32, false, propertyType);
    if (!read.success || read.actualType != propertyType || read.actualFormat != 32 || read.data == nullptr)
        return {};
    // Xlib hands 32-bit items over as longs.
    std::vector<unsigned long> items(read.numItems);
    std::memcpy(items.data(), read.data, items.size() * sizeof(unsigned long));
    for (auto& item : items)
        item &= 0xFFFFFFFF;
    return items;
}

// The items of a window's ICCCM WM_STATE (the first is its state); none where it has none.
std::vector<unsigned long> wmStateOf(::Display* display, ::Window window)
{
    return cardinalsOf(display, window, "WM_STATE",
                       juce::XWindowSystemUtilities::Atoms::getIfExists(display, "WM_STATE"));
}

// The window itself or its nearest ancestor that a window manager manages (that bears WM_STATE); 0
// where none does.
::Window managedTopLevelOf(::Display* display, ::Window window)
{
    for (;;)
    {
        if (!wmStateOf(display, window).empty())
            return window;
        const auto [parent, root] = parentAndRootOf(display, window);
        if (parent == 0 || parent == root)
            return 0;
        window = parent;
    }
}
} // namespace

bool displayBlendsTransparentWindows()
{
    auto* display = jucesDisplay();
    if (display == nullptr)
        return false;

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
    if (display == nullptr)
        return;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    // XRestackWindows leaves the first window where it is and puts each following one under the one before.
    ::Window stack[] = {topLevelOf(display, reinterpret_cast<::Window>(owner.getPeer()->getNativeHandle())),
                        topLevelOf(display, reinterpret_cast<::Window>(window.getPeer()->getNativeHandle()))};
    if (stack[0] == 0 || stack[1] == 0 || stack[0] == stack[1])
        return;

    auto& x = *juce::X11Symbols::getInstance();
    x.xRestackWindows(display, stack, 2);
    x.xFlush(display);
}

void keepOnAllDesktops(juce::Component& component)
{
    auto* peer = component.isOnDesktop() ? component.getPeer() : nullptr;
    auto* display = jucesDisplay();
    if (peer == nullptr || display == nullptr)
        return;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto& x = *juce::X11Symbols::getInstance();
    const auto window = reinterpret_cast<::Window>(peer->getNativeHandle());
    const auto desktopAtom = juce::XWindowSystemUtilities::Atoms::getCreating(display, "_NET_WM_DESKTOP");
    const long allDesktops = 0xFFFFFFFF;
    x.xChangeProperty(display, window, desktopAtom, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&allDesktops), 1);

    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = desktopAtom;
    request.xclient.format = 32;
    request.xclient.data.l[0] = allDesktops;
    request.xclient.data.l[1] = 1; // asked by an application
    x.xSendEvent(display, x.xDefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                 &request);
    x.xFlush(display);
}

ScreenPresence screenPresenceOf(juce::Component& component)
{
    auto* peer = component.getPeer();
    auto* display = jucesDisplay();
    if (peer == nullptr || display == nullptr)
        return ScreenPresence::away;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto window = reinterpret_cast<::Window>(peer->getNativeHandle());
    XWindowAttributes attributes{};
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes(display, window, &attributes) == 0)
        return ScreenPresence::away;
    if (attributes.map_state == IsViewable)
        return ScreenPresence::viewable;

    // A window manager keeps WM_STATE on the windows it manages and takes it away (or marks them
    // Withdrawn) when their client withdraws them.
    const auto client = managedTopLevelOf(display, window);
    const auto state = client != 0 ? wmStateOf(display, client) : std::vector<unsigned long>();
    if (state.empty() || state[0] == WithdrawnState)
        return ScreenPresence::away;
    if (state[0] == IconicState)
        return ScreenPresence::hiddenByWindowManager;

    const auto hidden = juce::XWindowSystemUtilities::Atoms::getIfExists(display, "_NET_WM_STATE_HIDDEN");
    const auto netState = cardinalsOf(display, client, "_NET_WM_STATE", XA_ATOM);
    if (hidden != None && std::find(netState.begin(), netState.end(), hidden) != netState.end())
        return ScreenPresence::hiddenByWindowManager;

    constexpr unsigned long allDesktops = 0xFFFFFFFF;
    const auto desktop = cardinalsOf(display, client, "_NET_WM_DESKTOP", XA_CARDINAL);
    const auto current = cardinalsOf(display, attributes.root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    if (!desktop.empty() && !current.empty() && desktop[0] != allDesktops && desktop[0] != current[0])
        return ScreenPresence::hiddenByWindowManager;
    return ScreenPresence::away;
}

} // namespace tavrin
