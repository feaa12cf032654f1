#include "framework/ui/Panel.h"

#include "framework/ui/BasePeer.h"
#include "framework/ui/DesktopWindows.h"
#include "framework/ui/RunVariables.h"
#include "framework/ui/TvrLookAndFeel.h"

#include <cmath>
#include <utility>

namespace tavrin
{

Panel::Panel(juce::Rectangle<int> bounds, bool closeOnOutsideClick, juce::Component* ownerComponent)
    : juce::Component("Panel"),
      owner(ownerComponent),
      closesOnOutsideClick(closeOnOutsideClick),
      initialBounds(bounds)
{
    setBounds(initialBounds);
    setOpaque(false);
    shadow.setOwner(this);

    // The owner's effective look: its own, its nearest parent's, else the default.
    if (ownerComponent != nullptr)
        setLookAndFeel(&ownerComponent->getLookAndFeel());
}

Panel::~Panel()
{
    stopWatchingTarget();
    closing.exchange(1);
    setLookAndFeel(nullptr);
}

void Panel::show(juce::Rectangle<int> area, ResultCallback onDismissed)
{
    target = getTargetComponent();

    juce::Point<int> centre;
    juce::Point<int> size{getWidth(), getHeight()};
    bool positioned = true;

    if (area.getWidth() >= 1 && area.getHeight() >= 1)
    {
        centre = area.getCentre();
        size = {initialBounds.getWidth(), initialBounds.getHeight()};
    }
    else if (auto* ownerComponent = owner.get())
    {
        centre = {ownerComponent->getWidth() / 2, ownerComponent->getHeight() / 2};
        size = {initialBounds.getWidth(), initialBounds.getHeight()};
    }
    else if (auto* watched = target.get())
    {
        centre = watched->getScreenBounds().getCentre();
    }
    else if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(mousePositionSource()))
    {
        centre = display->userArea.getCentre();
    }
    else
    {
        positioned = false;
    }

    if (owner == nullptr)
    {
        auto* source = editorOpenedOver != nullptr ? editorOpenedOver.get() : target.get();
        scale = source != nullptr ? juce::Component::getApproximateScaleFactorForComponent(source) : 1.0f;
    }

    if (positioned && owner == nullptr)
    {
        size = sizeOnScreen(size, mostOnScreen(area, centre));
        setBounds(juce::Rectangle<int>(size.x, size.y).withPosition(placeOnScreen(centre, size)));
    }
    else if (positioned)
        setBounds(centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y);
    resized();

    if (auto* ownerComponent = owner.get())
    {
        setVisible(true);
        ownerComponent->addChildComponent(this);
        setAlwaysOnTop(true);
    }
    else
    {
        // Before the window is made: JUCE makes a window again to change this.
        if (!juce::JUCEApplicationBase::isStandaloneApp())
            setAlwaysOnTop(true);
        addToDesktop(0);
        // JUCE sends a window's bounds again with its first image, and its size hints with them, which
        // drops the gravity below: that image is made now, before the window is mapped.
        if (auto* peer = getPeer())
        {
            peer->repaint(getLocalBounds());
            peer->performAnyPendingRepaintsNow();
            keepPlaceInsideFrame(*this);
            placeAsked = peer->getBounds().getPosition();
            settledBy.reset();
        }
        // Before it is mapped, when a window manager reads what the window is.
        if (auto* editor = editorOpenedOver.get())
            makeDialogOf(*this, *editor);
    }

    if (target == nullptr && juce::Desktop::getInstance().getNumComponents() > 0)
        target = juce::Desktop::getInstance().getComponent(0);
    if (auto* watched = target.get())
    {
        watched->removeComponentListener(this);
        watched->addComponentListener(this);
    }

    if (modal)
    {
        dismissed = std::move(onDismissed);
        enterModalState(true, modalEndCallback(), !keptAfterDismiss);
        toFront(true);
    }
    else
    {
        toFront(true);
        setVisible(true);
    }
}

juce::ModalComponentManager::Callback* Panel::modalEndCallback()
{
    return juce::ModalCallbackFunction::create(
        [panel = juce::Component::SafePointer<Panel>(this)](int r)
        {
            if (panel != nullptr)
                panel->modalStateEnded(r);
        });
}

void Panel::modalStateEnded(int r)
{
    // JUCE ends the modal state of a window that is minimised, and a window manager minimises a
    // dialog with its editor's window: nobody chose to close the panel, which takes no input
    // meanwhile. It stays modal, to come back with the editor. A panel that is not kept is being
    // deleted.
    if (std::exchange(endedByMinimising, false) && keptAfterDismiss && isOnDesktop() && !isClosing())
    {
        // Without the focus: a minimised window cannot take it.
        enterModalState(false, modalEndCallback(), false);
        return;
    }
    if (dismissed)
        dismissed(r);
}

void Panel::minimisationStateChanged(bool minimised)
{
    // Cleared by the restore: a window manager may mark the panel minimised again once it is modal
    // anew, and no end of the modal state follows that; a later OK must still close it.
    endedByMinimising = minimised && isCurrentlyModal(false);
}

void Panel::runModal(juce::Rectangle<int> area, ResultCallback onDismissed)
{
    keptAfterDismiss = true;
    show(area, std::move(onDismissed));
}

void Panel::showOnMessageThread()
{
    juce::MessageManager::getInstance()->callFunctionOnMessageThread(
        [](void* panel) -> void*
        {
            static_cast<Panel*>(panel)->show();
            return nullptr;
        },
        this);
}

float Panel::getDesktopScaleFactor() const
{
    return scale * juce::Component::getDesktopScaleFactor();
}

// A window's bounds count in its own scale; the screen's in the desktop's.
juce::Point<int> Panel::placeOnScreen(juce::Point<int> centre, juce::Point<int> size) const
{
    const auto scaled = (size.toFloat() * scale).roundToInt();
    auto area = juce::Rectangle<int>(centre.x - scaled.x / 2, centre.y - scaled.y / 2, scaled.x, scaled.y);
    // Shifted into the work area; one larger than it keeps its top-left corner there.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(area))
        area = area.constrainedWithin(display->userArea);
    return (area.getPosition().toFloat() / scale).roundToInt();
}

juce::Point<int> Panel::mostOnScreen(juce::Rectangle<int> area, juce::Point<int> centre) const
{
    constexpr int unlimited = 1 << 20;
    juce::Point<int> most{unlimited, unlimited};
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(centre))
        most = {display->userArea.getWidth(), display->userArea.getHeight()};
    if (area.getWidth() >= 1 && area.getHeight() >= 1)
        most.x = juce::jmin(most.x, area.getWidth());
    return {static_cast<int>(std::floor(static_cast<float>(most.x) / scale)),
            static_cast<int>(std::floor(static_cast<float>(most.y) / scale))};
}

void Panel::closeWithResult(int r)
{
    result = r;
    endedByMinimising = false;
    exitModalState(r);
}

juce::Component* Panel::getTargetComponent()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* topLevel = desktop.getComponent(i);

        if (auto* window = dynamic_cast<juce::ResizableWindow*>(topLevel))
            if (auto* peer = dynamic_cast<BasePeer*>(window->getContentComponent()))
                return peer;

        if (auto* peer = findBasePeerBelow(*topLevel))
            if (peer->getScreenBounds().contains(mousePositionSource()))
                return peer;
    }

    return nullptr;
}

void Panel::mouseDown(const juce::MouseEvent& e)
{
    // Dragged where the user wants it.
    placeAsked.reset();
    dragStart = e.getPosition();
}

void Panel::mouseDrag(const juce::MouseEvent& e)
{
    if (isClosing())
        return;

    if (auto* parent = getParentComponent())
    {
        const auto topLeft = e.getEventRelativeTo(parent).getPosition() - dragStart;
        const int width = juce::jmin(parent->getWidth(), getWidth());
        const int height = juce::jmin(parent->getHeight(), getHeight());
        const int x = juce::jlimit(0, juce::jmax(0, parent->getWidth() - getWidth()), juce::jmax(0, topLeft.x));
        const int y = juce::jlimit(0, juce::jmax(0, parent->getHeight() - getHeight()), juce::jmax(0, topLeft.y));
        setBounds(x, y, width, height);
    }
    else
    {
        setTopLeftPosition((e.getScreenPosition().toFloat() / scale).roundToInt() - dragStart);
    }
}

void Panel::mouseDoubleClick(const juce::MouseEvent&)
{
    if (closesOnDoubleClick)
        exitModalState(0);
}

void Panel::paint(juce::Graphics& g)
{
    // Whatever the look-and-feel: a panel made without an owner keeps JUCE's default one. Where nothing
    // blends its desktop window, transparent corners would show black: they are square there.
    const bool roundCorners = !isOnDesktop() || shadow.displayBlends();
    tvrLookAndFeel::fillPanelBackground(g, getWidth(), getHeight(), roundCorners);
    tvrLookAndFeel::drawPanelOutline(g, getWidth(), getHeight(), roundCorners);
}

bool Panel::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && modal)
        exitModalState(0);
    return true;
}

void Panel::broughtToFront()
{
    if (isClosing())
        return;
    resized();
    moveToThePlaceAsked();
}

void Panel::moved()
{
    moveToThePlaceAsked();
}

// fvwm moves a dialog it has just shown a little lower, as it lays out the frame's title; asked again,
// it moves the window back. Only a move while the window settles is undone: later ones are the user's.
void Panel::moveToThePlaceAsked()
{
    if (!placeAsked || !isViewableOnScreen(*this))
        return;
    const auto now = juce::Time::getMillisecondCounter();
    if (!settledBy)
        settledBy = now + settlingMs;
    auto* peer = getPeer();
    if (peer == nullptr || now > *settledBy)
    {
        placeAsked.reset();
        return;
    }
    if (peer->getBounds().getPosition() != *placeAsked)
        moveOnScreen(*this, *std::exchange(placeAsked, std::nullopt));
}

void Panel::inputAttemptWhenModal()
{
    if (closesOnOutsideClick)
    {
        // A kept panel belongs to its creator: it is closed, never deleted, by a click outside.
        if (keptAfterDismiss)
            exitModalState(0);
        else
            deleteSelf();
        return;
    }

    if (juce::Component::getCurrentlyModalComponent() == this)
        toFront(true);
}

void Panel::componentVisibilityChanged(juce::Component& component)
{
    if (component.isShowing() || keptAfterDismiss)
        return;
    deleteSelf();
}

void Panel::componentBeingDeleted(juce::Component&)
{
    if (!keptAfterDismiss)
        deleteSelf();
}

void Panel::stopWatchingTarget()
{
    if (auto* watched = target.get())
        watched->removeComponentListener(this);
}

void Panel::deleteSelf()
{
    stopWatchingTarget();
    closing.exchange(1);
    delete this;
}

} // namespace tavrin
