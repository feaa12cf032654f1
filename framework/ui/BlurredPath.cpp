/*
 * Adds blurred drop shadows behind the paths of a drawable. addBlurredPaths finds every
 * DrawablePath below the drawable and inserts a BlurredPath as its first child to paint that
 * path's shadow. An AddedShadows listener ties the lifetime of those shadows to the drawable.
 */
#include "framework/ui/BlurredPath.h"

#include "framework/layout/ComponentSelector.h"

#include <cmath>

namespace tavrin
{

namespace
{
// Deletes the shadows added to a drawable when the drawable goes, unless something deleted them
// first (a DrawableComposite deletes all its children itself). Deletes itself with the drawable.
class AddedShadows : public juce::ComponentListener
{
public:
    explicit AddedShadows(juce::Component& drawable) { drawable.addComponentListener(this); }

    void add(juce::Component& shadow) { shadows.add(&shadow); }

    // A shadow that was already deleted reads as null through its SafePointer, so deleting it
    // again does nothing. The listener is removed before the object deletes itself.
    void componentBeingDeleted(juce::Component& drawable) override
    {
        drawable.removeComponentListener(this);
        for (auto& shadow : shadows)
            delete shadow.getComponent();
        delete this;
    }

private:
    juce::Array<juce::Component::SafePointer<juce::Component>> shadows;
};

juce::Path movedToOrigin(const juce::Path& path)
{
    // Shifts the path so the rounded top-left of its bounds lies at the origin, so a top-left of
    // (12.4, 7.6) moves by (-12, -8).
    const auto topLeft = path.getBounds().getTopLeft();
    auto moved = path;
    moved.applyTransform(juce::AffineTransform::translation(-std::round(topLeft.x), -std::round(topLeft.y)));
    return moved;
}
} // namespace

BlurredPath::BlurredPath(const juce::Path& sourcePath, const juce::DropShadow& shadowToDraw)
    : BlurredPath(sourcePath, movedToOrigin(sourcePath), shadowToDraw)
{
}

BlurredPath::BlurredPath(const juce::Path& sourcePath, const juce::Path& pathOfShadow,
                         const juce::DropShadow& shadowToDraw)
    : path(sourcePath),
      shadowPath(pathOfShadow),
      shadow(shadowToDraw)
{
}

void BlurredPath::paint(juce::Graphics& g)
{
    shadow.drawForPath(g, shadowPath);
}

std::unique_ptr<juce::Drawable> BlurredPath::createCopy() const
{
    // The copy is given both stored paths, so the shadow path is not shifted a second time.
    return std::make_unique<BlurredPath>(path, shadowPath, shadow);
}

void addBlurredPaths(juce::Component& drawable, const juce::DropShadow& shadow)
{
    if (shadow.colour.getAlpha() == 0)
        return;

    const auto paths = ComponentSelector::findAll({"**", ComponentSelector::typeStep<juce::DrawablePath>()}, &drawable);

    AddedShadows* owner = nullptr;
    for (auto* found : paths)
    {
        auto* source = dynamic_cast<juce::DrawablePath*>(found);
        if (source == nullptr)
            continue;
        // The listener is created only once a path is found, so a drawable without paths gets no
        // listener.
        if (owner == nullptr)
            owner = new AddedShadows(drawable);

        auto* blurred = new BlurredPath(source->getPath(), shadow);
        blurred->setVisible(true);
        // Index 0 places the shadow behind the drawable's other children.
        drawable.addChildComponent(blurred, 0);
        owner->add(*blurred);
    }
}

} // namespace tavrin
