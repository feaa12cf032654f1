/*
 * Attaches a section tree to a host component. The root section is bound, without ownership, to
 * layoutComponent, which setHost adds to the host. componentMovedOrResized then keeps
 * layoutComponent at the host's size. The content root's background is a ColoredBox bound to that
 * section, and it is swapped through replaceContentBackground.
 */
#include "framework/layout/LayoutRoot.h"

#include "framework/layout/ColoredBox.h"

namespace tavrin::Layout
{

LayoutRoot::LayoutRoot()
{
    // layoutComponent is a member, so the section must not own it or delete it.
    rootSection.setComponentNotOwned(&layoutComponent);
    rootSection.addChildNamed("contentRoot");
}

LayoutRoot::~LayoutRoot()
{
    setHost(nullptr);
}

Section* LayoutRoot::getContentRoot()
{
    return rootSection.findByPath("contentRoot");
}

void LayoutRoot::setHost(juce::Component* newHost)
{
    if (auto* current = host.get())
    {
        current->removeChildComponent(current->getIndexOfChildComponent(&layoutComponent));
        current->removeComponentListener(this);
    }
    // The host is cleared before the null check, so setHost(nullptr) leaves the root detached; the
    // destructor relies on this.
    host = nullptr;

    if (newHost == nullptr)
        return;

    host = newHost;
    layoutComponent.setVisible(true);
    // The component is made visible before it is added; index -1 puts it above the host's other
    // children.
    newHost->addChildComponent(layoutComponent, -1);
    newHost->addComponentListener(this);
    layoutComponent.setName(newHost->getName() + "::LayoutComponent");
}

void LayoutRoot::release(bool resetContentFirst)
{
    if (resetContentFirst)
        resetContent();
    setHost(nullptr);
}

void LayoutRoot::resetContent()
{
    auto* contentRoot = getContentRoot();
    if (contentRoot == nullptr)
        return;

    contentRoot->deleteAllChildren();
    contentRoot->setMergeContent(false);
    contentRoot->addChildNamed("Content");
    // Alpha 0xB2 is 178 out of 255.
    replaceContentBackground(*contentRoot, juce::Colours::black.withAlpha(static_cast<juce::uint8>(0xB2)));
}

void LayoutRoot::setContentBackground(juce::Colour colour)
{
    if (auto* contentRoot = getContentRoot())
        replaceContentBackground(*contentRoot, colour);
}

void LayoutRoot::replaceContentBackground(Section& contentRoot, juce::Colour colour)
{
    // Ownership is read before release; an unowned component is let go of the unique_ptr so it is
    // not deleted here.
    const bool owned = contentRoot.ownsBoundComponent();
    std::unique_ptr<juce::Component> previous(contentRoot.releaseComponent());
    if (!owned)
        previous.release();

    // A fully transparent colour leaves the content root with no component at all.
    if (!colour.isTransparent())
        contentRoot.setComponent(new ColoredBox(colour), true);
}

void LayoutRoot::componentMovedOrResized(juce::Component& component, bool, bool wasResized)
{
    // Only resizes of the current host are followed; moves and other components are ignored.
    if (wasResized && &component == host.get())
        layoutComponent.setBounds(0, 0, component.getWidth(), component.getHeight());
}

juce::Rectangle<int> PositionedArea::getArea(const juce::Component* component) const
{
    // Mode 1 converts the area from screen coordinates into the component's own coordinates.
    if (coordinateMode != 1 || component == nullptr)
        return area;
    return component->getLocalArea(nullptr, area);
}

} // namespace tavrin::Layout
