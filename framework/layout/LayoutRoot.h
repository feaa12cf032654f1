#pragma once

// Attaches a section tree to a host component. The root owns its root section and an inner
// component that it keeps at the host's full size; the root section is bound to that inner component,
// so every component of the tree lives in it and the tree is laid out whenever the host is resized.
// The section "contentRoot" below the root is where a panel puts its content.
//
// Threads: message thread only.

#include "framework/layout/Section.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin::Layout
{

struct LayoutRoot : juce::ComponentListener
{
    // Detached: no host, a root section with one child "contentRoot", an empty inner component.
    LayoutRoot();
    ~LayoutRoot() override;

    // The section "contentRoot"; null (with a diagnostic) when the tree has none.
    Section* getContentRoot();
    juce::Component* getLayoutComponent() { return &layoutComponent; }

    // Detaches from the current host, then attaches to newHost unless it is null.
    void setHost(juce::Component* newHost);
    void release(bool resetContentFirst);

    // Leaves the content root with one child "Content", no content merging, and a translucent black
    // background (alpha 178).
    void resetContent();
    // A background of colour for the content root; a fully transparent colour removes it.
    void setContentBackground(juce::Colour colour);

    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;

    juce::WeakReference<juce::Component> host;
    Section rootSection{"root"};
    juce::Component layoutComponent;

private:
    // Binds a new background to the content root; its previous component is deleted only if owned.
    void replaceContentBackground(Section& contentRoot, juce::Colour colour);

    JUCE_DECLARE_NON_COPYABLE(LayoutRoot)
};

// An area in a component's coordinates (mode 0) or in screen coordinates (mode 1).
struct PositionedArea
{
    juce::Rectangle<int> area;
    int coordinateMode = 0;

    // The area in component's coordinates; unchanged for mode 0 or without a component.
    juce::Rectangle<int> getArea(const juce::Component* component) const;
};

} // namespace tavrin::Layout
