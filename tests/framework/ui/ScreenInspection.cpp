// JUCE hands its X11 connection only to units that ask for it before its header is read.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "tests/framework/ui/ScreenInspection.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <cstdlib>
#include <string>

namespace tavrin::test
{

namespace
{
::Display* jucesDisplay()
{
    // Queries made here see the requests JUCE has already made on this connection. When there is
    // no display (null), callers return empty values or do nothing.
    return juce::XWindowSystem::getInstance()->getDisplay();
}

// JUCE names a window after its component, in UTF-8.
juce::String nameOf(::Display* display, ::Window window)
{
    // Zero-initialised so that value stays null unless XGetWMName fills it.
    XTextProperty property{};
    if (XGetWMName(display, window, &property) == 0 || property.value == nullptr)
        return {};
    const auto* text = reinterpret_cast<const char*>(property.value);
    const auto length = static_cast<int>(property.nitems);
    // A name that is not valid UTF-8 becomes an empty string. The property is freed in both cases.
    const auto name =
        juce::CharPointer_UTF8::isValidString(text, length) ? juce::String::fromUTF8(text, length) : juce::String();
    XFree(property.value);
    return name;
}

// The number of bits a channel mask is shifted by.
int shiftOf(unsigned long mask)
{
    // Counts trailing zero bits: a red mask 0xff0000 gives 16 and 0x00ff00 gives 8. A zero mask
    // gives 0 instead of looping forever.
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}
} // namespace

std::vector<TopLevelWindow> mappedTopLevelWindows()
{
    std::vector<TopLevelWindow> windows;
    auto* display = jucesDisplay();
    if (display == nullptr)
        return windows;

    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    // XQueryTree lists the children in stacking order, bottom-most first, which gives the vector
    // its order. It allocates the array freed below.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return windows;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes{};
        // IsViewable means the window and every ancestor are mapped. As direct children of the
        // root, the attributes' x and y are already screen positions.
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        windows.push_back({children[i],
                           nameOf(display, children[i]),
                           {attributes.x, attributes.y, attributes.width, attributes.height}});
    }
    if (children != nullptr)
        XFree(children);
    return windows;
}

unsigned long nativeWindowOf(juce::Component& component)
{
    // Only a component on the desktop has a peer of its own. On Linux its native handle holds the
    // X window id, so it is cast back rather than looked up.
    auto* peer = component.isOnDesktop() ? component.getPeer() : nullptr;
    return peer != nullptr ? reinterpret_cast<::Window>(peer->getNativeHandle()) : 0;
}

bool isViewable(unsigned long window)
{
    auto* display = jucesDisplay();
    XWindowAttributes attributes{};
    // Any failure, such as an unknown or destroyed window, reads as not viewable.
    return display != nullptr && XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

juce::Rectangle<int> boundsOnScreen(unsigned long window)
{
    auto* display = jucesDisplay();
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    ::Window child = 0;
    // The attributes give a position relative to the parent, which a window manager's frame
    // changes, so the window's origin is translated into root coordinates. For example, 10, 20
    // inside a frame at 100, 50 yields 110, 70.
    if (display == nullptr || XGetWindowAttributes(display, window, &attributes) == 0 ||
        attributes.map_state != IsViewable ||
        XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child) == 0)
        return {};
    return {x, y, attributes.width, attributes.height};
}

void readJucesConnection()
{
    // Runs the callback JUCE registered for the connection's file descriptor, as its event loop
    // would when the descriptor becomes readable.
    if (auto* display = jucesDisplay())
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(ConnectionNumber(display));
}

unsigned long jucesNextRequest()
{
    auto* display = jucesDisplay();
    // NextRequest is Xlib's serial for the next request. It is read locally, so nothing is
    // flushed.
    return display != nullptr ? NextRequest(display) : 0;
}

bool jucesRequestAnswered(unsigned long request)
{
    auto* display = jucesDisplay();
    // Compares with the last serial Xlib has seen answered, with no round trip to the server.
    return display != nullptr && LastKnownRequestProcessed(display) >= request;
}

namespace
{
// The pixels of the root window inside the area, read on `display`.
juce::Image grabRoot(::Display* display, juce::Rectangle<int> area)
{
    // Cleared to black and at least 1 by 1 pixel, so an empty area or a failed read still yields a
    // valid image.
    juce::Image image(juce::Image::RGB, juce::jmax(1, area.getWidth()), juce::jmax(1, area.getHeight()), true,
                      juce::SoftwareImageType());
    if (area.isEmpty())
        return image;

    auto* grabbed = XGetImage(display, DefaultRootWindow(display), area.getX(), area.getY(),
                              static_cast<unsigned int>(area.getWidth()), static_cast<unsigned int>(area.getHeight()),
                              AllPlanes, ZPixmap);
    if (grabbed == nullptr)
        return image;

    // Each channel is masked, then shifted down. With masks 0xff0000, 0xff00 and 0xff, the pixel
    // 0x336699 becomes red 0x33, green 0x66 and blue 0x99.
    const int shifts[] = {shiftOf(grabbed->red_mask), shiftOf(grabbed->green_mask), shiftOf(grabbed->blue_mask)};
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto pixel = XGetPixel(grabbed, x, y);
            image.setPixelAt(x, y,
                             juce::Colour(static_cast<juce::uint8>((pixel & grabbed->red_mask) >> shifts[0]),
                                          static_cast<juce::uint8>((pixel & grabbed->green_mask) >> shifts[1]),
                                          static_cast<juce::uint8>((pixel & grabbed->blue_mask) >> shifts[2])));
        }
    XDestroyImage(grabbed);
    return image;
}
} // namespace

juce::Image grabScreen(juce::Rectangle<int> area)
{
    auto* display = jucesDisplay();
    if (display == nullptr)
        return grabRoot(nullptr, {});

    // Waits until the server has processed every request queued on JUCE's connection, drawing
    // included, so the pixels read show them. False keeps queued events.
    XSync(display, False);
    return grabRoot(display, area);
}

juce::Image grabScreenAside(juce::Rectangle<int> area)
{
    // A separate connection neither flushes nor waits on JUCE's queue, so the capture shows only
    // what the server has done so far.
    auto* own = XOpenDisplay(nullptr);
    if (own == nullptr)
        return grabRoot(nullptr, {});
    auto image = grabRoot(own, area);
    XCloseDisplay(own);
    return image;
}

void movePointerTo(juce::Point<int> screenPoint)
{
    auto* own = XOpenDisplay(nullptr);
    if (own == nullptr)
        return;
    // With None as the source window, the pointer moves to absolute root coordinates wherever it
    // is.
    XWarpPointer(own, None, DefaultRootWindow(own), 0, 0, 0, 0, screenPoint.x, screenPoint.y);
    // The move is processed before the connection closes, so the crossing and motion events have
    // been generated when this returns.
    XSync(own, False);
    XCloseDisplay(own);
}

ServerWaitCount::ServerWaitCount()
{
    // JUCE calls Xlib through X11Symbols' function pointers, so swapping the xSync entry
    // intercepts JUCE's waits. Direct XSync calls like the ones in this file bypass it.
    auto& symbols = *juce::X11Symbols::getInstance();
    // The count and the saved pointer are static because a plain function pointer carries no
    // object. The count restarts at each construction.
    waits = 0;
    replaced = symbols.xSync;
    symbols.xSync = &countedSync;
}

ServerWaitCount::~ServerWaitCount()
{
    juce::X11Symbols::getInstance()->xSync = replaced;
}

void ServerWaitCount::countedSync(_XDisplay* display, int discard)
{
    // Counts the wait, then forwards the same arguments, so the wait itself is unchanged.
    ++waits;
    replaced(display, discard);
}

Likeness likeness(const juce::Image& screen, const juce::Image& painted)
{
    int alike = 0, ink = 0, inkAlike = 0;
    for (int y = 0; y < painted.getHeight(); ++y)
        for (int x = 0; x < painted.getWidth(); ++x)
        {
            const auto wanted = painted.getPixelAt(x, y);
            const auto shown = screen.getPixelAt(x, y);
            // Scales a painted channel by its alpha, as it looks over black: red 200 at alpha 128
            // expects 200 * 128 / 255 = 100.
            const auto channel = [&wanted](juce::uint8 value) { return value * wanted.getAlpha() / 255; };
            const int expected[] = {channel(wanted.getRed()), channel(wanted.getGreen()), channel(wanted.getBlue())};
            const int actual[] = {shown.getRed(), shown.getGreen(), shown.getBlue()};
            bool same = true, bright = false;
            for (int c = 0; c < 3; ++c)
            {
                // A pixel matches when every channel is within 24 of the expected value. It counts
                // as ink when any expected channel reaches 0x60.
                same = same && std::abs(expected[c] - actual[c]) <= 24;
                bright = bright || expected[c] >= 0x60;
            }
            alike += same;
            ink += bright;
            inkAlike += bright && same;
        }
    // Both results are shares from 0 to 1. With no ink pixel the ink share is 0. The screen is
    // read at the painted image's coordinates, so it must start at the component's top-left
    // corner.
    return {alike / static_cast<double>(painted.getWidth() * painted.getHeight()),
            ink > 0 ? inkAlike / static_cast<double>(ink) : 0.0};
}

HostTopLevelWindow::HostTopLevelWindow(juce::Rectangle<int> bounds)
{
    auto* own = XOpenDisplay(nullptr);
    // Without a connection, display stays null and the id 0; every member then does nothing.
    if (own == nullptr)
        return;
    display = own;

    XSetWindowAttributes attributes{};
    attributes.override_redirect = True; // placed where asked, should a window manager run
    // Depth, visual and class are copied from the root. The value mask applies only
    // override-redirect.
    window = XCreateWindow(own, DefaultRootWindow(own), bounds.getX(), bounds.getY(),
                           static_cast<unsigned int>(bounds.getWidth()), static_cast<unsigned int>(bounds.getHeight()),
                           0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    // Mapped and synced before the constructor returns, so an editor can be embedded in a viewable
    // parent.
    setMapped(true);
}

HostTopLevelWindow::~HostTopLevelWindow()
{
    if (auto* own = static_cast<::Display*>(display))
    {
        XDestroyWindow(own, window);
        XCloseDisplay(own);
    }
}

void HostTopLevelWindow::setMapped(bool mapped)
{
    if (auto* own = static_cast<::Display*>(display))
    {
        if (mapped)
            XMapWindow(own, window);
        else
            XUnmapWindow(own, window);
        // Synced so the server has processed the change, and sent its notifications, before this
        // returns.
        XSync(own, False);
    }
}

void HostTopLevelWindow::withdraw()
{
    if (auto* own = static_cast<::Display*>(display))
    {
        XWithdrawWindow(own, window, DefaultScreen(own));
        XSync(own, False);
    }
}

ExposuresWithheld::ExposuresWithheld(juce::Component& component) : window(nativeWindowOf(component))
{
    auto* display = jucesDisplay();
    XWindowAttributes attributes{};
    // On any failure, window is set to 0, so the destructor restores nothing.
    if (display == nullptr || window == 0 || XGetWindowAttributes(display, window, &attributes) == 0)
    {
        window = 0;
        return;
    }
    // your_event_mask is what the asking connection, JUCE's own, selected. Only Expose is dropped;
    // every other event kind JUCE chose stays.
    eventMask = attributes.your_event_mask;
    XSelectInput(display, window, eventMask & ~ExposureMask);
    // Synced so the server applies the new mask before this returns.
    XSync(display, False);
}

ExposuresWithheld::~ExposuresWithheld()
{
    if (auto* display = jucesDisplay(); display != nullptr && window != 0)
        XSelectInput(display, window, eventMask);
}

namespace
{
::Atom compositorSelection(::Display* display)
{
    // A compositing manager owns the selection named after its screen, such as _NET_WM_CM_S0 for
    // screen 0. False creates the atom if it does not exist yet.
    return XInternAtom(display, ("_NET_WM_CM_S" + std::to_string(DefaultScreen(display))).c_str(), False);
}
} // namespace

CompositorClaim::CompositorClaim()
{
    auto* own = XOpenDisplay(nullptr);
    if (own == nullptr)
        return;
    display = own;

    // The selection's owner is what a compositor announces itself by; an unmapped window will do.
    const auto window = XCreateSimpleWindow(own, DefaultRootWindow(own), 0, 0, 1, 1, 0, 0, 0);
    // The 1 by 1 window is never mapped. The ownership belongs to this connection, and the sync
    // makes it visible to other clients before construction ends.
    XSetSelectionOwner(own, compositorSelection(own), window, CurrentTime);
    XSync(own, False);
}

CompositorClaim::~CompositorClaim()
{
    // Given up and answered before the connection goes, so that the next question finds it free.
    if (auto* own = static_cast<::Display*>(display))
    {
        XSetSelectionOwner(own, compositorSelection(own), None, CurrentTime);
        XSync(own, False);
        XCloseDisplay(own);
    }
}

} // namespace tavrin::test
