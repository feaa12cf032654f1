#pragma once

// A layout section: a named rectangle in a tree, with size limits, margin and padding, a visibility,
// an owned arranger that places its children, and optionally a bound component that follows the
// section's bounds.
//
// Box model: bounds less the margin is the inner area; the bound component gets the inner area less
// the component insets; the children are arranged in the inner area less the padding (the padding
// counts only when there is a child).
//
// Components: every bound component of a tree is a child of the root section's component, never of
// another section's; a section's component sits behind the components of its descendants. An owned
// component is deleted by the section (when it is unbound or the section goes); any other is only
// taken out of its parent. A bound component deleted elsewhere leaves the section without one.
//
// Paths: "A/B" names child B of child A; ".." is the parent; "*/X/..." finds the first section named
// X depth first (pre-order, this section included) and goes on below it. Failed lookups through
// findByPath write one diagnostic line.
//
// Threads: message thread only, like the components it moves; no locks.

#include "framework/layout/ArrangerBase.h"
#include "framework/layout/SizeConstraints.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tavrin::Layout
{

enum Visibility
{
    visible = 0,
    hidden = 1,    // invisible components, but the section keeps its room and is still arranged
    collapsed = 2, // invisible components, no room, subtree not arranged
};

class Section : public juce::ComponentListener
{
public:
    explicit Section(const juce::String& name);
    // Binds the component without taking ownership.
    Section(const juce::String& name, juce::Component* component);
    ~Section() override;

    // Tree. addChild takes ownership; a child that would make a cycle is ignored. A section is laid
    // out again after addChild and removeChild when its bounds are not empty.
    Section* addChild(Section* child);
    Section* addChildNamed(const juce::String& name);
    // Named by the component's ID, else its name; the section owns the component.
    Section* addChildForComponent(juce::Component* component);
    // Deletes child with its subtree; a section that is not a child is left alone.
    void removeChild(Section* child);
    void deleteAllChildren();
    juce::Array<Section*> getChildren() const;
    Section* getParent() { return parent; }
    const Section* getParent() const { return parent; }
    juce::String getName() const { return name; }
    // Names from below the root down to this section, joined by "/"; empty for a root.
    juce::String getPath() const;
    Section* findByPath(const juce::String& path);
    Section* tryFindByPath(const juce::String& path);

    // Component binding. The previous component is released, and deleted when it was owned and is
    // not the new one.
    juce::Component* setComponent(juce::Component* newComponent, bool owned);
    juce::Component* setComponentNotOwned(juce::Component* newComponent);
    juce::Component* releaseComponent();
    juce::Component* getComponent() const { return component.get(); }
    bool ownsBoundComponent() const { return ownsComponent; }
    // Sets the parent and moves the subtree's components into the root section's component.
    void setParent(Section* newParent);
    // Insets are kept within +-999999 pixels; negative ones enlarge the component.
    void setComponentInsets(juce::BorderSize<int> insets);
    void setComponentInsets(int all);
    juce::BorderSize<int> getComponentInsets() const { return componentInsets; }

    // Size limits (see SizeConstraints). A pixel setter also clears the fraction of the same limit.
    // Setters of the width alone set both content-merge flags, all others clear them.
    Section& setSize(int width, int height);
    Section& setMinSize(int width, int height);
    Section& setMaxSize(int width, int height);
    Section& setRelativeSize(float width, float height);
    Section& setMinRelativeSize(float width, float height);
    Section& setMaxRelativeSize(float width, float height);
    Section& setHeight(int height);
    Section& setMinHeight(int height);
    Section& setMaxHeight(int height);
    Section& setRelativeHeight(float fraction);
    Section& setMinRelativeHeight(float fraction);
    Section& setMaxRelativeHeight(float fraction);
    Section& setWidth(int width);
    Section& setMinWidth(int width);
    Section& setMaxWidth(int width);
    Section& setRelativeWidth(float fraction);
    Section& setMinRelativeWidth(float fraction);
    Section& setMaxRelativeWidth(float fraction);
    Section& setSizeLimit(bool isMaximum, int width, int height);
    Section& setRelativeSizeLimit(bool isMaximum, float width, float height);
    // Both limits (or both fractions) of one dimension.
    Section& setDimension(bool isHeight, int value);
    Section& setRelativeDimension(bool isHeight, float fraction);
    Section& setDimensionLimit(bool isHeight, bool isMaximum, int value);
    Section& setRelativeDimensionLimit(bool isHeight, bool isMaximum, float fraction);
    const SizeConstraints& getConstraints() const { return constraints; }

    // Borders are kept within +-999999 pixels.
    Section& setMargin(juce::BorderSize<int> newMargin);
    Section& setPadding(juce::BorderSize<int> newPadding);
    Section& setPadding(int all);
    juce::BorderSize<int> getMargin() const { return margin; }
    juce::BorderSize<int> getPadding() const { return padding; }
    // juce::Justification flags: where the parent's arranger puts this section across its cell.
    Section& setJustification(int flags);
    int getJustification() const { return justification; }
    // Whether getSizeConstraints intersects the own width or height range with the children's needs.
    void setMergeContent(bool value, bool isHeight);
    void setMergeContent(bool value);
    bool getMergeContent(bool isHeight) const { return isHeight ? mergeContentHeight : mergeContentWidth; }
    bool hasRelativeSize(bool isHeight) const { return constraints.hasFraction(isHeight); }

    // None of these lays the section out again.
    void setArranger(std::unique_ptr<ArrangerBase> newArranger);
    ArrangerBase* getArranger() const { return arranger.get(); }
    void arrangeVertically(int spacing);
    void arrangeHorizontally();

    // Effective visibility: the first setting other than visible from here up to the root.
    Section& setVisibility(Visibility newVisibility);
    Visibility getVisibility() const { return visibility; }
    Visibility getEffectiveVisibility() const;
    bool isEffectivelyVisible() const { return getEffectiveVisibility() == visible; }
    void updateComponentVisibility();

    // Layout.
    void setBounds(juce::Rectangle<int> newBounds);
    juce::Rectangle<int> getBounds() const { return bounds; }
    SizeConstraints getSizeConstraints() const;
    juce::Rectangle<int> getPreferredSize() const;
    juce::Rectangle<int> getPreferredBounds() const;
    // Again with the bound component's bounds, or with the preferred size.
    void updateLayout();
    void resolveRelativeSizes(juce::Rectangle<int> area);
    void restoreDeclaredSizes();

    // Called after every setBounds, in ascending key order; a key replaces the callback it held.
    void setBoundsCallback(int key, std::function<void(Section*)> callback);
    void removeBoundsCallback(int key);
    void notifyBoundsCallbacks();

    // Markup (the language: MarkupTokens.h): builds child sections and sets attributes below this section,
    // then lays out again. Problems are reported line by line and never stop the application.
    void applyMarkupText(std::string markup, const std::map<std::string, std::string>& constants);
    void applyMarkup(juce::String markup, const std::map<std::string, std::string>& constants);

    void componentMovedOrResized(juce::Component& movedComponent, bool wasMoved, bool wasResized) override;
    void componentParentHierarchyChanged(juce::Component& changedComponent) override;
    void componentBeingDeleted(juce::Component& deletedComponent) override;

private:
    Section* tryFindBySegments(const juce::StringArray& segments);
    // Puts each bound component behind those bound below its section; returns the subtree's
    // topmost bound components.
    juce::Array<juce::Component*> restackComponents();

    juce::String name;
    SizeConstraints constraints;
    juce::BorderSize<int> padding;
    juce::BorderSize<int> margin;
    juce::Rectangle<int> bounds;
    std::unique_ptr<ArrangerBase> arranger;
    int justification = juce::Justification::centred;
    bool mergeContentWidth = true;
    bool mergeContentHeight = true;
    Visibility visibility = visible;
    Section* parent = nullptr;
    juce::OwnedArray<Section> children;
    juce::WeakReference<juce::Component> component;
    juce::BorderSize<int> componentInsets;
    bool ownsComponent = false;
    std::map<int, std::function<void(Section*)>> boundsCallbacks;

    JUCE_DECLARE_NON_COPYABLE(Section)
};

} // namespace tavrin::Layout
