#include "framework/ui/DropShadowFX.h"

#include "framework/ui/DesktopWindows.h"

namespace tavrin
{

DropShadowFX::ShadowWindow::ShadowWindow(juce::Component& shadowOwner, const juce::DropShadow& shadowToPaint)
    : juce::Component("Shadow"),
      target(&shadowOwner),
      shadow(shadowToPaint)
{
    setInterceptsMouseClicks(false, false);
}

void DropShadowFX::ShadowWindow::paint(juce::Graphics& g)
{
    if (auto* owner = target.getComponent())
    {
        juce::Path outline;
        outline.addRoundedRectangle(0.0f, 0.0f, static_cast<float>(owner->getWidth()),
                                    static_cast<float>(owner->getHeight()), 6.0f, 6.0f, true, true, true, true);
        outline.applyTransform(juce::AffineTransform::translation(targetOffset.toFloat()));
        shadow.drawForPath(g, outline);
    }
}

float DropShadowFX::ShadowWindow::getDesktopScaleFactor() const
{
    if (auto* owner = target.getComponent())
        return owner->getDesktopScaleFactor();
    return juce::Component::getDesktopScaleFactor();
}

DropShadowFX::DropShadowFX(const juce::DropShadow& shadowDescriptor) : shadow(shadowDescriptor)
{
}

DropShadowFX::~DropShadowFX()
{
    if (owner != nullptr)
        owner->removeComponentListener(this);
    updating = true;
    deleteWindow(); // while the owner, which lies above the shadow, is known
    owner = nullptr;
    updateParent();
}

void DropShadowFX::setOwner(juce::Component* c)
{
    jassert(c != nullptr);
    if (c == nullptr || c == owner)
        return;

    if (owner != nullptr)
        owner->removeComponentListener(this);

    owner = c;
    updateParent();
    owner->removeComponentListener(this); // listeners are kept once
    owner->addComponentListener(this);
    updateShadow();
}

void DropShadowFX::setOwnerWindowHidden(bool hidden)
{
    ownerWindowHidden = hidden;
    updateShadow();
}

void DropShadowFX::componentMovedOrResized(juce::Component& component, bool, bool)
{
    if (&component == owner)
        updateShadow();
}

void DropShadowFX::componentBroughtToFront(juce::Component& component)
{
    if (&component == owner)
        updateShadow();
}

void DropShadowFX::componentVisibilityChanged(juce::Component& component)
{
    if (&component == owner)
        updateShadow();
}

void DropShadowFX::componentChildrenChanged(juce::Component&)
{
    updateShadow();
}

void DropShadowFX::componentParentHierarchyChanged(juce::Component& component)
{
    if (&component != owner)
        return;
    updateParent();
    updateShadow();
}

void DropShadowFX::updateParent()
{
    if (auto* previous = parent.getComponent())
        previous->removeComponentListener(this);

    parent = owner != nullptr ? owner->getParentComponent() : nullptr;

    if (auto* current = parent.getComponent())
    {
        current->removeComponentListener(this);
        current->addComponentListener(this);
    }
}

void DropShadowFX::deleteWindow()
{
    auto* gone = window.getComponent();
    const auto area = gone != nullptr && gone->isOnDesktop() ? gone->getScreenBounds() : juce::Rectangle<int>();
    delete gone;
    window = nullptr;
    repaintWhatLiesUnder(area);
}

// A desktop shadow window that comes or goes changes what shows of the windows under it, and the X
// server's expose event may not come: a compositor that stopped left the editor black where the
// shadow had been in 6 stops of 22. Those of this process are repainted there; a sibling shadow's
// parent repaints itself.
void DropShadowFX::repaintWhatLiesUnder(juce::Rectangle<int> screenArea)
{
    if (screenArea.isEmpty())
        return;

    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        auto* under = desktop.getComponent(i);
        if (under == owner || under == window.getComponent() || !under->isShowing())
            continue;
        // One pixel more each way, for rounding between scales.
        const auto area = under->getLocalArea(nullptr, screenArea).expanded(1).getIntersection(under->getLocalBounds());
        if (!area.isEmpty())
            under->repaint(area);
    }
}

void DropShadowFX::compositingChanged()
{
    updateShadow();
    // The owner may look different where nothing blends it (a panel's corners do).
    if (owner != nullptr)
        owner->repaint();
}

void DropShadowFX::updateShadow()
{
    if (updating)
        return;

    const juce::ScopedValueSetter<bool> guard(updating, true);
    compositing.follow(owner != nullptr && owner->isShowing() && owner->isOnDesktop() && !ownerWindowHidden);

    // Where nothing blends a desktop shadow window, it would cover the owner's surroundings in black.
    if (owner == nullptr || !owner->isShowing() || owner->getWidth() <= 0 || owner->getHeight() <= 0 ||
        (owner->isOnDesktop() && (ownerWindowHidden || !compositing.blends())))
    {
        deleteWindow();
        return;
    }

    const bool comes = window == nullptr;
    if (comes)
    {
        auto* created = new ShadowWindow(*owner, shadow);
        window = created;
        created->setVisible(true);

        if (owner->isOnDesktop())
        {
            created->setSize(1, 1);
            created->addToDesktop(juce::ComponentPeer::windowIgnoresKeyPresses |
                                  juce::ComponentPeer::windowIsTemporary |
                                  juce::ComponentPeer::windowIgnoresMouseClicks);
        }
        else if (auto* ownerParent = owner->getParentComponent())
        {
            ownerParent->addAndMakeVisible(created);
        }
    }

    auto* shadowWindow = window.getComponent();
    const auto area = owner->getBounds().expanded(shadowMargin);
    shadowWindow->setBounds(area.getX(), area.getY(), juce::jmax(0, area.getWidth()), juce::jmax(0, area.getHeight()));
    if (shadowWindow->isOnDesktop())
    {
        placeDirectlyBehind(*shadowWindow, *owner);
        if (comes)
            repaintWhatLiesUnder(shadowWindow->getScreenBounds());
    }
    else
    {
        shadowWindow->toBehind(owner);
    }
}

} // namespace tavrin
