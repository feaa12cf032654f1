#pragma once

// A soft shadow behind a component, kept in a window of its own that follows the component: a
// sibling just behind it when the component has a parent, a transparent desktop window just under
// the component's when the component is itself on the desktop and the display can blend such a
// window (a compositor runs); else none. The window exists only while the component shows with a
// positive size. Where a desktop shadow window comes or goes, the desktop windows of this process
// under it are repainted there. Message thread.

#include "framework/ui/CompositingWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin
{

class DropShadowFX : public juce::ComponentListener
{
public:
    // How far the shadow window reaches beyond the owner on every side.
    static constexpr int shadowMargin = 40;

    class ShadowWindow : public juce::Component
    {
    public:
        ShadowWindow(juce::Component& shadowOwner, const juce::DropShadow& shadowToPaint);

        void paint(juce::Graphics& g) override;
        void resized() override { repaint(); }
        float getDesktopScaleFactor() const override;

    private:
        juce::Component::SafePointer<juce::Component> target;
        juce::DropShadow shadow;
        juce::Point<int> targetOffset{shadowMargin, shadowMargin};
    };

    explicit DropShadowFX(const juce::DropShadow& shadowDescriptor);
    ~DropShadowFX() override;

    // Follows c (never null) from now on; a second call with the same component does nothing.
    void setOwner(juce::Component* c);
    juce::Component* getOwner() const { return owner; }
    ShadowWindow* getShadowWindow() const { return window.getComponent(); }
    // Whether the display blends the owner's desktop window, as the shadow last saw it: the owner's
    // look and its shadow follow one answer.
    bool displayBlends() const { return compositing.blends(); }
    // While the owner's desktop window is taken off the screen under JUCE's feet, the shadow goes too.
    void setOwnerWindowHidden(bool hidden);

    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentBroughtToFront(juce::Component& component) override;
    void componentVisibilityChanged(juce::Component& component) override;
    void componentChildrenChanged(juce::Component& component) override;
    void componentParentHierarchyChanged(juce::Component& component) override;

private:
    void updateParent();
    void updateShadow();
    void deleteWindow();
    void repaintWhatLiesUnder(juce::Rectangle<int> screenArea);
    void compositingChanged();

    juce::Component* owner = nullptr;
    juce::DropShadow shadow;
    juce::Component::SafePointer<ShadowWindow> window;
    bool updating = false;
    bool ownerWindowHidden = false;
    juce::Component::SafePointer<juce::Component> parent;
    // Followed while the owner shows on the desktop, where a compositor may stop or start at any time.
    CompositingWatch compositing{[this] { compositingChanged(); }};

    JUCE_DECLARE_NON_COPYABLE(DropShadowFX)
};

} // namespace tavrin
