#pragma once

// Makes a component translucent while the mouse is over it (or over one of its children) or while it
// is disabled. The setter and the image effect live in the component's properties, so they go with
// the component. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrin
{

class HoverAndDisableStateEffectSetter : public juce::MouseListener,
                                         public juce::ComponentListener,
                                         public juce::ReferenceCountedObject
{
public:
    static constexpr const char* propertyKey = "_moRena_HoverAndDisableStateEffectSetter";

    HoverAndDisableStateEffectSetter(juce::Component& component, float opacity);
    ~HoverAndDisableStateEffectSetter() override;

    void mouseEnter(const juce::MouseEvent&) override { update(); }
    void mouseExit(const juce::MouseEvent&) override { update(); }
    void componentEnablementChanged(juce::Component&) override { update(); }

private:
    void update();

    juce::Component::SafePointer<juce::Component> component;
    bool hoverEnabled = true;
    bool disabledEnabled = true;
    float opacity;
};

class HoverImageEffect : public juce::ImageEffectFilter, public juce::ReferenceCountedObject
{
public:
    static constexpr const char* propertyKey = "_moRena_HoverImageEffect";

    explicit HoverImageEffect(float opacityFactor) : opacity(opacityFactor) {}
    void applyEffect(juce::Image& image, juce::Graphics& g, float scaleFactor, float alpha) override;
    float getOpacity() const { return opacity; }

private:
    float opacity;
};

// Attaches the setter once; later calls do nothing.
void addHoverAndDisableStateEffect(juce::Component& component, float opacity);
// Installs the component's image effect, made on first use with this opacity and reused as it is.
void setHoverImageEffect(juce::Component& component, float opacity);

} // namespace tavrin
