// JUCE hands its X11 connection and its lazily loaded Xlib only to units that ask for them before
// its header is read: this unit is compiled without the precompiled header and outside the batches.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "framework/ui/DesktopWindows.h"

namespace tavrin
{

namespace
{
::Display* jucesDisplay()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}

// The ancestor that is a child of the root: a window manager may have put the window into a frame.
::Window topLevelOf(::Display* display, ::Window window)
{
    auto& x = *juce::X11Symbols::getInstance();

    for (;;)
    {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (x.xQueryTree(display, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            x.xFree(children);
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

bool isViewableOnScreen(juce::Component& component)
{
    auto* peer = component.getPeer();
    auto* display = jucesDisplay();
    if (peer == nullptr || display == nullptr)
        return false;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    XWindowAttributes attributes{};
    return juce::X11Symbols::getInstance()->xGetWindowAttributes(
               display, reinterpret_cast<::Window>(peer->getNativeHandle()), &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

} // namespace tavrin
