#include "tests/framework/ui/DesktopFixture.h"

#include <X11/Xlib.h>

namespace tavrin::test
{

namespace
{
juce::int64 eventTime = 1000;
juce::ComponentPeer* pressedPeer = nullptr;

// The top-most visible desktop window under the point.
juce::ComponentPeer* peerAt(juce::Point<int> screenPoint)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        auto* window = desktop.getComponent(i);
        if (window->isVisible() && window->getScreenBounds().contains(screenPoint))
            if (auto* peer = window->getPeer())
                return peer;
    }
    return nullptr;
}

void sendMouse(juce::ComponentPeer* peer, juce::Point<int> screenPoint, juce::ModifierKeys modifiers)
{
    if (peer == nullptr || !juce::ComponentPeer::isValidPeer(peer))
        return;
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal(screenPoint.toFloat()),
                           modifiers, juce::MouseInputSource::defaultPressure,
                           juce::MouseInputSource::defaultOrientation, eventTime += 50);
}
} // namespace

bool prepareDisplay()
{
    static ::Display* const display = [] {
        auto* opened = XOpenDisplay(nullptr);
        if (opened == nullptr)
            return opened;
        for (const char* name :
             {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
              "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN",
              "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_WIN_HINTS", "KWM_WIN_DECORATION",
              "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_RESIZE",
              "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE",
              "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_NORMAL"})
            XInternAtom(opened, name, False);
        XSync(opened, False);
        return opened; // kept open: atoms last while a client is connected
    }();
    return display != nullptr;
}

void DesktopFixture::press(juce::Point<int> screenPoint)
{
    pressedPeer = peerAt(screenPoint);
    sendMouse(pressedPeer, screenPoint, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    dispatchPending();
}

// Drags and releases go to the window that was pressed, as with a real pointer.
void DesktopFixture::dragTo(juce::Point<int> screenPoint)
{
    sendMouse(pressedPeer, screenPoint, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    dispatchPending();
}

void DesktopFixture::release(juce::Point<int> screenPoint)
{
    sendMouse(pressedPeer, screenPoint, juce::ModifierKeys());
    dispatchPending();
}

void DesktopFixture::click(juce::Point<int> screenPoint)
{
    press(screenPoint);
    release(screenPoint);
}

} // namespace tavrin::test
