/*
 * Sends synthetic mouse input to real desktop windows for the desktop tests. A press looks up the
 * top-most visible window under the screen point, stores its peer in the file-level pressedPeer,
 * and hands that peer an event at the point in its own coordinates. Drags and releases reuse that
 * stored peer. Every event takes a timestamp 50 later than the previous one, and every call then
 * runs pending messages so that the resulting callbacks have happened before it returns.
 */
#include "tests/framework/ui/DesktopFixture.h"

#include "tools/host/WindowManagerAtoms.h"

namespace tavrin::test
{

namespace
{
// Shared event clock, advanced by 50 before each event, so the first event is stamped 1050.
juce::int64 eventTime = 1000;
// Null when nothing was under the last press; drags and releases are then dropped.
juce::ComponentPeer* pressedPeer = nullptr;

// The top-most visible desktop window under the point.
juce::ComponentPeer* peerAt(juce::Point<int> screenPoint)
{
    auto& desktop = juce::Desktop::getInstance();
    // Walks from the highest index down and returns the first visible window containing the point
    // that has a peer.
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
    // Also drops events for a peer that is no longer valid, for example when the window pressed
    // has since closed.
    if (peer == nullptr || !juce::ComponentPeer::isValidPeer(peer))
        return;
    peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal(screenPoint.toFloat()),
                           modifiers, juce::MouseInputSource::defaultPressure,
                           juce::MouseInputSource::defaultOrientation, eventTime += 50);
}
} // namespace

bool prepareDisplay()
{
    return melvora::host::internWindowManagerAtoms();
}

void DesktopFixture::press(juce::Point<int> screenPoint)
{
    pressedPeer = peerAt(screenPoint);
    // The left-button modifier marks a press or drag; a release is sent with no modifiers.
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
    // A click is a press and a release at the same point, each followed by a dispatch.
    press(screenPoint);
    release(screenPoint);
}

} // namespace tavrin::test
