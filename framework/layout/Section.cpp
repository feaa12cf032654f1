/*
 * Keeps the section tree and its bound components in step. Sections own their children and hold a
 * bound component by weak reference. Each section listens to its component: a resize flows back
 * into the section's bounds, a new parent brings the effective visibility, and a deletion clears
 * ownership. Tree changes reparent components into the root section's component through setParent
 * and order them with restackComponents. Adding or removing a child lays out again with the
 * current bounds when they have area.
 */
#include "framework/layout/Section.h"

#include "framework/layout/BasicArranger.h"

#include <algorithm>
#include <limits>

namespace tavrin::Layout
{
namespace
{
bool hasArea(juce::Rectangle<int> r)
{
    return r.getWidth() > 0 && r.getHeight() > 0;
}

void removeFromParent(juce::Component& c)
{
    if (auto* p = c.getParentComponent())
        p->removeChildComponent(p->getIndexOfChildComponent(&c));
}
} // namespace

// Every section starts with a BasicArranger, so children are placed with no further setup.
Section::Section(const juce::String& sectionName) : name(sectionName), arranger(std::make_unique<BasicArranger>())
{
}

Section::Section(const juce::String& sectionName, juce::Component* boundComponent) : Section(sectionName)
{
    setComponent(boundComponent, false);
}

Section::~Section()
{
    // The listener goes first, so taking the component out of its parent does not call back into a
    // section being destroyed.
    if (auto* c = component.get())
    {
        c->removeComponentListener(this);
        removeFromParent(*c);
        if (ownsComponent)
            delete c;
    }
    boundsCallbacks.clear();
    children.clear(true);
}

Section* Section::addChild(Section* child)
{
    // Walks from here up to the root: adding this section or an ancestor would make a cycle, so
    // the child comes back unadded.
    for (const Section* s = this; s != nullptr; s = s->parent)
        if (s == child)
            return child;

    if (child == nullptr)
        return nullptr;

    child->setParent(this);
    children.add(child);
    if (hasArea(bounds))
        setBounds(bounds);
    return child;
}

Section* Section::addChildNamed(const juce::String& childName)
{
    return addChild(new Section(childName));
}

Section* Section::addChildForComponent(juce::Component* childComponent)
{
    // A null component still gets a section, with an empty name and nothing bound.
    auto* child = new Section(childComponent == nullptr                       ? juce::String()
                              : childComponent->getComponentID().isNotEmpty() ? childComponent->getComponentID()
                                                                              : childComponent->getName());
    child->setComponent(childComponent, true);
    return addChild(child);
}

void Section::removeChild(Section* child)
{
    if (child == nullptr || !children.contains(child))
        return;

    if (auto* c = child->getComponent())
        removeFromParent(*c);
    children.removeObject(child, true);

    if (hasArea(bounds))
        setBounds(bounds);
}

void Section::deleteAllChildren()
{
    children.clear(true);
}

juce::Array<Section*> Section::getChildren() const
{
    juce::Array<Section*> list;
    list.addArray(children);
    return list;
}

juce::String Section::getPath() const
{
    if (parent == nullptr)
        return {};

    const auto parentPath = parent->getPath();
    // A child of the root has an empty parent path, so root, A, B yields "A/B".
    return parentPath.isEmpty() ? name : parentPath + "/" + name;
}

juce::Component* Section::setComponent(juce::Component* newComponent, bool owned)
{
    // Read before releaseComponent clears it. Re-binding an owned component with owned true keeps
    // it alive: the flag is set again, and old equals new, so it is not deleted.
    const bool oldOwned = ownsComponent;
    auto* old = releaseComponent();

    component = newComponent;
    if (newComponent != nullptr)
    {
        const auto inner = margin.subtractedFrom(bounds);
        newComponent->setBounds(componentInsets.subtractedFrom(inner));
        newComponent->addComponentListener(this);
        // Re-running setParent moves the new component, and those of the subtree, into the root's
        // component.
        setParent(parent);
        ownsComponent = owned;
        restackComponents();
    }

    // Re-binding the component the section owns must not delete it.
    if (oldOwned && old != newComponent)
        delete old;

    return newComponent;
}

juce::Component* Section::setComponentNotOwned(juce::Component* newComponent)
{
    return setComponent(newComponent, false);
}

juce::Component* Section::releaseComponent()
{
    auto* c = component.get();
    if (c == nullptr)
        return nullptr;

    c->removeComponentListener(this);
    removeFromParent(*c);
    component = nullptr;
    ownsComponent = false;
    return c;
}

void Section::setParent(Section* newParent)
{
    parent = newParent;

    auto* c = getComponent();
    if (c != nullptr && parent != nullptr)
    {
        auto* root = parent;
        while (root->parent != nullptr)
            root = root->parent;

        // A component bound twice in one tree must never become its own ancestor.
        auto* host = root->getComponent();
        // Skipped when the component already sits in the host, is the host, or contains it.
        if (host != nullptr && c->getParentComponent() != host && c != host && !c->isParentOf(host))
        {
            c->setVisible(true);
            host->addChildComponent(c, -1);
        }
    }

    for (auto* child : children)
        child->setParent(this);
}

void Section::setComponentInsets(juce::BorderSize<int> insets)
{
    componentInsets = clampBorder(insets);
}

void Section::setComponentInsets(int all)
{
    setComponentInsets(juce::BorderSize<int>(all));
}

juce::Array<juce::Component*> Section::restackComponents()
{
    juce::Array<juce::Component*> list;
    for (auto* child : children)
        list.addArray(child->restackComponents());

    auto* c = getComponent();
    // Without a component, the children's list goes up for an ancestor to order against.
    if (c == nullptr)
        return list;

    if (!list.isEmpty())
    {
        // Unparented components cannot be restacked; they go last.
        const auto stackIndex = [](juce::Component* x)
        {
            auto* p = x->getParentComponent();
            return p != nullptr ? p->getIndexOfChildComponent(x) : std::numeric_limits<int>::max();
        };
        std::stable_sort(list.begin(), list.end(),
                         [&](juce::Component* a, juce::Component* b) { return stackIndex(a) < stackIndex(b); });
        // This component goes behind the backmost of its descendants' components: with them at
        // stack indices 3 and 5, it goes behind index 3.
        c->toBehind(list.getFirst());
    }
    // Being behind all its descendants, this component alone stands for the subtree: anything an
    // ancestor puts behind it is behind them too.
    return {c};
}

Section& Section::setVisibility(Visibility newVisibility)
{
    if (newVisibility != visibility)
    {
        visibility = newVisibility;
        updateComponentVisibility();
    }
    return *this;
}

Visibility Section::getEffectiveVisibility() const
{
    // The nearest setting wins: a section set hidden under a collapsed parent reads hidden.
    for (const Section* s = this; s != nullptr; s = s->parent)
        if (s->visibility != visible)
            return s->visibility;
    return visible;
}

void Section::updateComponentVisibility()
{
    if (auto* c = getComponent())
        c->setVisible(isEffectivelyVisible());

    for (auto* child : children)
        child->updateComponentVisibility();
}

void Section::setBoundsCallback(int key, std::function<void(Section*)> callback)
{
    boundsCallbacks[key] = std::move(callback);
}

void Section::removeBoundsCallback(int key)
{
    boundsCallbacks.erase(key);
}

void Section::notifyBoundsCallbacks()
{
    // A callback may change the map, so each is copied before it runs.
    for (auto it = boundsCallbacks.begin(); it != boundsCallbacks.end();)
    {
        const auto key = it->first;
        auto callback = it->second;
        if (callback)
            callback(this);
        // Resumes after the key just run, so a callback may add or erase entries; one added with a
        // higher key still runs this round.
        it = boundsCallbacks.upper_bound(key);
    }
}

void Section::componentMovedOrResized(juce::Component& movedComponent, bool, bool wasResized)
{
    if (!wasResized || &movedComponent != getComponent())
        return;

    const auto c = movedComponent.getBounds();
    // Grows the component back by insets and margin. A component at (10,10,80,40) with insets 2
    // and margin 3 gives section (5,5,90,50), and setBounds then finds the component already in
    // place.
    setBounds({c.getX() - componentInsets.getLeft() - margin.getLeft(),
               c.getY() - componentInsets.getTop() - margin.getTop(),
               c.getWidth() + componentInsets.getLeftAndRight() + margin.getLeftAndRight(),
               c.getHeight() + componentInsets.getTopAndBottom() + margin.getTopAndBottom()});
}

void Section::componentParentHierarchyChanged(juce::Component& changedComponent)
{
    // Once in a parent, the component takes the effective visibility, overriding the
    // setVisible(true) that setParent applies before adding it.
    if (&changedComponent == getComponent() && changedComponent.getParentComponent() != nullptr)
        changedComponent.setVisible(isEffectivelyVisible());
}

void Section::componentBeingDeleted(juce::Component& deletedComponent)
{
    if (&deletedComponent != component.get())
        return;

    // The weak reference empties itself; ownership is cleared so the section no longer counts the
    // component as owned.
    deletedComponent.removeComponentListener(this);
    ownsComponent = false;
}

} // namespace tavrin::Layout
