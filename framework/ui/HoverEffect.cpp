/*
 * Makes a component translucent while the mouse is over it or over a child, or while it is
 * disabled. The setter listens to the component and calls update, which installs or clears the one
 * HoverImageEffect kept in the component's properties.
 */
#include "framework/ui/HoverEffect.h"

namespace tavrin
{

HoverAndDisableStateEffectSetter::HoverAndDisableStateEffectSetter(juce::Component& target, float opacityFactor)
    : component(&target),
      opacity(opacityFactor)
{
    // true also delivers events from all nested children, so moving onto a child still counts as
    // over.
    target.addMouseListener(this, true);
    // Removing first keeps a single component registration.
    target.removeComponentListener(this);
    target.addComponentListener(this);
}

HoverAndDisableStateEffectSetter::~HoverAndDisableStateEffectSetter()
{
    // Unregisters only when the component still exists.
    if (auto* target = component.getComponent())
    {
        target->removeMouseListener(this);
        target->removeComponentListener(this);
    }
}

void HoverAndDisableStateEffectSetter::update()
{
    auto* target = component.getComponent();
    if (target == nullptr)
        return;

    const bool shows = (disabledEnabled && !target->isEnabled()) || (hoverEnabled && target->isMouseOver(true));
    if (shows)
    {
        setHoverImageEffect(*target, opacity);
    }
    else if (target->getComponentEffect() != nullptr)
    {
        // This clears whatever effect is set, and only when one is set, so leaving a component
        // that has no effect causes no repaint.
        target->setComponentEffect(nullptr);
        target->repaint();
    }
}

void HoverImageEffect::applyEffect(juce::Image& image, juce::Graphics& g, float, float alpha)
{
    // For example, alpha 1 with opacity 0.5 draws at half alpha.
    image.multiplyAllAlphas(alpha * opacity);
    if (image.isValid() && !g.isClipEmpty())
        g.drawImageAt(image, 0, 0);
}

void addHoverAndDisableStateEffect(juce::Component& component, float opacity)
{
    auto& properties = component.getProperties();
    // The property holds the reference-counted setter and keeps it alive with the component's
    // properties.
    if (dynamic_cast<HoverAndDisableStateEffectSetter*>(
            properties[HoverAndDisableStateEffectSetter::propertyKey].getObject()))
        return;
    properties.set(HoverAndDisableStateEffectSetter::propertyKey,
                   new HoverAndDisableStateEffectSetter(component, opacity));
}

void setHoverImageEffect(juce::Component& component, float opacity)
{
    auto& properties = component.getProperties();
    auto* effect = dynamic_cast<HoverImageEffect*>(properties[HoverImageEffect::propertyKey].getObject());
    if (effect == nullptr)
    {
        properties.set(HoverImageEffect::propertyKey, new HoverImageEffect(opacity));
        effect = dynamic_cast<HoverImageEffect*>(properties[HoverImageEffect::propertyKey].getObject());
    }

    // The effect is set only when it differs, so repeated updates while hovering do not reinstall
    // it.
    if (effect != nullptr && component.getComponentEffect() != effect)
        component.setComponentEffect(effect);
}

} // namespace tavrin
