/*
 * Starts a real window manager (openbox, fvwm or twm) as a child process on the default X display,
 * and drives it and a host-like top-level window through Xlib. WindowManagerSession and
 * ManagedHostWindow each open their own X connection in their constructor and keep it as a void*,
 * which asDisplay casts back. When that connection failed, every method returns at once or answers
 * -1 or false. The session writes a configuration file for fvwm or twm, spawns the manager, and
 * polls a probe window's WM_STATE until the manager has it, then ends the child on destruction.
 * Requests go to the manager as client messages on the root window through sendToRoot, and answers
 * come back through firstItemOf.
 */
#include "tests/framework/ui/WindowManagerSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

// POSIX's process environment, handed to posix_spawnp so that the window manager inherits DISPLAY
// and the rest of this process's environment.
extern char** environ;

namespace tavrin::test
{

namespace
{
::Display* asDisplay(void* display)
{
    return static_cast<::Display*>(display);
}

// The first 32-bit item of a window's property; -1 where it has none.
long firstItemOf(::Display* display, ::Window window, const char* name)
{
    // With only_if_exists False the atom is created if absent, so the lookup never fails for want
    // of an atom.
    const auto property = XInternAtom(display, name, False);
    ::Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Asks for one 32-bit unit from offset 0, of any type, without deleting the property.
    if (XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) != Success)
        return -1;
    // Xlib hands format-32 data back as an array of C long, so reading a long is right on 64-bit
    // systems too; a missing property comes back with a count of 0 and gives -1.
    const long item = data != nullptr && format == 32 && count > 0 ? *reinterpret_cast<long*>(data) : -1;
    // Any buffer Xlib returned is freed, including one whose item was rejected.
    if (data != nullptr)
        XFree(data);
    return item;
}

// The event names the subject window but is sent to the root with the substructure masks, which is
// how EWMH and ICCCM address a request to the window manager.
void sendToRoot(::Display* display, ::Window window, const char* message, std::initializer_list<long> items)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, message, False);
    event.xclient.format = 32;
    // Items fill data.l in order, and data.l has room for five, so callers pass at most five.
    int i = 0;
    for (const auto item : items)
        event.xclient.data.l[i++] = item;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // Returns once the server has processed the send; the manager may act on the message later.
    XSync(display, False);
}

// The window styles of Debian's stock configuration (/usr/share/fvwm2/default-config/config).
constexpr const char* fvwmConfiguration = R"(DesktopSize 2x2
EwmhNumberOfDesktops 4
Style * SloppyFocus, MouseFocusClickRaises
Style * MinOverlapPlacement, GrabFocusOff, !UsePPosition
Style * DecorateTransient, StackTransientParent
Style * !FPGrabFocusTransient, FPReleaseFocusTransient
Style * BorderWidth 5, HandleWidth 5, MWMButtons, FvwmBorder, FirmBorder
)";

// The stock configuration's choices; the fonts that every X server has, so that twm starts.
constexpr const char* twmConfiguration = R"(NoGrabServer
DecorateTransients
RandomPlacement
TitleFont "fixed"
ResizeFont "fixed"
MenuFont "fixed"
IconFont "fixed"
IconManagerFont "fixed"
)";

// Whether the window manager has marked the window as one it manages (ICCCM WM_STATE).
bool isManaged(::Display* display, ::Window window)
{
    // Any WM_STATE value counts, WithdrawnState (0) included; only a missing or non-32-bit
    // property gives -1.
    return firstItemOf(display, window, "WM_STATE") >= 0;
}
} // namespace

WindowManagerSession::WindowManagerSession(WindowManager which)
{
    auto* own = XOpenDisplay(nullptr);
    // Without a display, process stays 0 and running stays false, so isRunning answers false and
    // the destructor does nothing.
    if (own == nullptr)
        return;
    display = own;

    // Whatever the user's home holds.
    std::vector<const char*> arguments{"openbox", "--sm-disable", "--config-file", "/etc/xdg/openbox/rc.xml"};
    // configurationPath lives until the constructor ends, so the raw UTF-8 pointer put into the
    // argument list stays valid through posix_spawnp.
    const auto configurationPath = configuration.getFile().getFullPathName();
    if (which == WindowManager::fvwm)
    {
        // If the configuration cannot be written, nothing is spawned and running stays false.
        if (!configuration.getFile().replaceWithText(fvwmConfiguration))
            return;
        arguments = {"fvwm", "-f", configurationPath.toRawUTF8()};
    }
    if (which == WindowManager::twm)
    {
        if (!configuration.getFile().replaceWithText(twmConfiguration))
            return;
        arguments = {"twm", "-f", configurationPath.toRawUTF8()};
    }
    // posix_spawnp takes an argv that ends in a null pointer.
    arguments.push_back(nullptr);
    pid_t child = 0;
    // arguments[0] is looked up on PATH; on failure process stays 0, so the destructor sends no
    // signal.
    if (posix_spawnp(&child, arguments[0], nullptr, nullptr, const_cast<char**>(arguments.data()), environ) != 0)
        return;
    process = child;

    // It runs once it manages a window mapped for the purpose.
    const auto probe = XCreateSimpleWindow(own, DefaultRootWindow(own), 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(own, probe);
    XSync(own, False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // running is reassigned on each pass. Polling stops when the probe is managed, when 30 s have
    // passed, or when waitpid reports that the child has exited. For example, a manager that exits
    // at once ends the wait after about one 20 ms step, with running false.
    while (!(running = isManaged(own, probe)) && std::chrono::steady_clock::now() < deadline &&
           waitpid(child, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The probe is destroyed whatever the outcome of the wait.
    XDestroyWindow(own, probe);
    XSync(own, False);
}

WindowManagerSession::~WindowManagerSession()
{
    if (process > 0)
    {
        // twm takes its SIGTERM with its next X event, which may never come: killed after a while.
        kill(process, SIGTERM);
        // Up to 5 s in 20 ms steps, which is about 250 polls before SIGKILL.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (waitpid(process, nullptr, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() >= deadline)
            {
                kill(process, SIGKILL);
                // The blocking wait reaps the killed child, so no zombie is left behind.
                waitpid(process, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // The connection is closed only after the manager has been ended.
    if (auto* own = asDisplay(display))
        XCloseDisplay(own);
}

void WindowManagerSession::switchToDesktop(long index)
{
    if (auto* own = asDisplay(display))
        sendToRoot(own, DefaultRootWindow(own), "_NET_CURRENT_DESKTOP", {index, CurrentTime});
}

long WindowManagerSession::currentDesktop() const
{
    auto* own = asDisplay(display);
    // Reads the value the manager publishes on the root; it is -1 whenever the property is absent.
    return own != nullptr ? firstItemOf(own, DefaultRootWindow(own), "_NET_CURRENT_DESKTOP") : -1;
}

void WindowManagerSession::clickAt(juce::Point<int> screenPoint)
{
    auto* own = asDisplay(display);
    if (own == nullptr)
        return;
    // Screen -1 means the pointer's current screen.
    XTestFakeMotionEvent(own, -1, screenPoint.x, screenPoint.y, CurrentTime);
    // The press and the release are queued back to back; the XSync below makes the server have
    // both before the call returns.
    XTestFakeButtonEvent(own, 1, True, CurrentTime);
    XTestFakeButtonEvent(own, 1, False, CurrentTime);
    XSync(own, False);
}

ManagedHostWindow::ManagedHostWindow(juce::Rectangle<int> bounds)
{
    auto* own = XOpenDisplay(nullptr);
    if (own == nullptr)
        return;
    display = own;
    // No border, and a dark grey background so the window shows on screen.
    window = XCreateSimpleWindow(own, DefaultRootWindow(own), bounds.getX(), bounds.getY(),
                                 static_cast<unsigned int>(bounds.getWidth()),
                                 static_cast<unsigned int>(bounds.getHeight()), 0, 0, 0x303030);
    // Placed where asked, as a host restores its plug-in window.
    XSizeHints hints{};
    // USPosition and USSize mark the geometry as user-specified, which ICCCM managers keep instead
    // of placing the window by their own policy.
    hints.flags = USPosition | USSize;
    hints.x = bounds.getX();
    hints.y = bounds.getY();
    hints.width = bounds.getWidth();
    hints.height = bounds.getHeight();
    XSetWMNormalHints(own, window, &hints);
    XStoreName(own, window, "host");
    // Mapping a non-override-redirect window lets the manager frame it; the manager does so after
    // this returns, so WM_STATE may not be there yet.
    XMapWindow(own, window);
    XSync(own, False);
}

ManagedHostWindow::~ManagedHostWindow()
{
    if (auto* own = asDisplay(display))
    {
        XDestroyWindow(own, window);
        XCloseDisplay(own);
    }
}

long ManagedHostWindow::state() const
{
    auto* own = asDisplay(display);
    return own != nullptr ? firstItemOf(own, window, "WM_STATE") : -1;
}

void ManagedHostWindow::minimise()
{
    if (auto* own = asDisplay(display))
        sendToRoot(own, window, "WM_CHANGE_STATE", {IconicState});
}

void ManagedHostWindow::activate()
{
    if (auto* own = asDisplay(display))
        sendToRoot(own, window, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0});
}

bool ManagedHostWindow::hasFocus() const
{
    auto* own = asDisplay(display);
    if (own == nullptr)
        return false;
    ::Window focused = 0;
    int revertTo = 0;
    XGetInputFocus(own, &focused, &revertTo);
    // Exact match only: when focus is on a window embedded in this one, the answer is false.
    return focused == window;
}

void ManagedHostWindow::withdraw()
{
    auto* own = asDisplay(display);
    if (own == nullptr)
        return;
    // The real unmap comes first; the synthetic UnmapNotify then tells the manager the window is
    // withdrawn, not merely hidden.
    XUnmapWindow(own, window);
    // ICCCM: a synthetic UnmapNotify tells a window manager that the client withdraws the window.
    XEvent event{};
    event.xunmap.type = UnmapNotify;
    // ICCCM puts the root in the event field of the synthetic notice.
    event.xunmap.event = DefaultRootWindow(own);
    event.xunmap.window = window;
    XSendEvent(own, DefaultRootWindow(own), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(own, False);
}

void ManagedHostWindow::map()
{
    if (auto* own = asDisplay(display))
    {
        XMapWindow(own, window);
        XSync(own, False);
    }
}

void ManagedHostWindow::focusEmbedded(unsigned long embedded)
{
    if (auto* own = asDisplay(display))
    {
        // RevertToParent: if the embedded window becomes unviewable, focus falls back to its
        // parent.
        XSetInputFocus(own, embedded, RevertToParent, CurrentTime);
        XSync(own, False);
    }
}

void ManagedHostWindow::moveEmbedded(unsigned long embedded, juce::Point<int> topLeft)
{
    if (auto* own = asDisplay(display))
    {
        // Coordinates are relative to the embedded window's parent.
        XMoveWindow(own, embedded, topLeft.x, topLeft.y);
        XSync(own, False);
    }
}
} // namespace tavrin::test
