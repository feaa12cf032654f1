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
    owner = nullptr;
    updateParent();
    updating = true;
    deleteWindow();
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
    delete window.getComponent();
    window = nullptr;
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

    if (window == nullptr)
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
        placeDirectlyBehind(*shadowWindow, *owner);
    else
        shadowWindow->toBehind(owner);
}

} // namespace tavrin
