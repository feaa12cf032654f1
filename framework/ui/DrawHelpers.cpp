/*
 * Implements the box painters. Each styled function reads the top of the stack through styleOf,
 * choosing its enabled or disabled BoxStyle. It builds a path, fills it, adds edge shadows through
 * fillSide and strokes an outline inset by half a pixel. drawBox runs these steps in that order,
 * so the shadows lie over the fill and the outline is drawn last over both. The free drawing
 * functions take colours and sizes as arguments and share only fillSide and the inset stroke with
 * the box painters.
 */
#include "framework/ui/DrawHelpers.h"

#include <cmath>

namespace tavrin::DrawHelpers
{
namespace
{
// The connected-edge bits of juce::Button under short names, so createBoxPath and drawBox can test
// the caller's flags directly.
enum Edge
{
    left = juce::Button::ConnectedOnLeft,
    right = juce::Button::ConnectedOnRight,
    top = juce::Button::ConnectedOnTop,
    bottom = juce::Button::ConnectedOnBottom
};

const juce::Colour transparentBlack(0x00000000);

// Reads only the top entry, so the stack must hold at least one configuration.
const BoxStyle& styleOf(const ConfigurationStack& stack, bool useEnabledStyle)
{
    return useEnabledStyle ? stack.back().enabled : stack.back().disabled;
}

// A linear gradient: beyond the end point the fill keeps the end colour, so only a band between
// start and end is shaded and the rest of the path gets `to`.
void fillWithGradient(juce::Graphics& g, const juce::Path& path, juce::Colour from, juce::Point<float> start,
                      juce::Colour to, juce::Point<float> end)
{
    g.setFillType(juce::FillType(juce::ColourGradient(from, start, to, end, false)));
    g.fillPath(path);
}

// The shadow of one edge (a juce::Justification side bit), fading from `from` to `to`.
void fillSide(juce::Graphics& g, const juce::Path& path, int side, float depth, juce::Colour from, juce::Colour to)
{
    const auto b = path.getBounds();

    switch (side)
    {
    case juce::Justification::left:
        // The start is at x 0, not at the path's left edge. A path drawn at x 0 with depth 5 is
        // therefore shaded from x 0 to x 5.
        fillWithGradient(g, path, from, {0.0f, 0.0f}, to, {b.getX() + depth, 0.0f});
        break;
    case juce::Justification::right:
        // The band starts at the path's width, not at its right edge. For a box at (0, 0) that is
        // 100 wide with depth 5, the band runs from x 100 back to x 95.
        fillWithGradient(g, path, from, {b.getWidth(), 0.0f}, to, {b.getWidth() - depth, 0.0f});
        break;
    case juce::Justification::top:
        fillWithGradient(g, path, from, {0.0f, 0.0f}, to, {0.0f, b.getY() + depth});
        break;
    case juce::Justification::bottom:
        fillWithGradient(g, path, from, {0.0f, b.getHeight()}, to, {0.0f, b.getHeight() - depth});
        break;
    default:
        break;
    }
}

// Maps the path's bounds half a pixel inwards on every side; an axis without extent is left alone.
juce::Path insetByHalfAPixel(juce::Path path)
{
    const auto b = path.getBounds();
    // For width 20 at x 10, sx is 19/20 = 0.95 and the offset is 10 + 0.5 − 10 × 0.95 = 1. So x 10
    // maps to 10.5 and x 30 maps to 29.5. A width under 1 gives sx 0, which collapses every point
    // to x + 0.5.
    const float sx = b.getWidth() > 0.0f ? juce::jmax(b.getWidth() - 1.0f, 0.0f) / b.getWidth() : 1.0f;
    const float sy = b.getHeight() > 0.0f ? juce::jmax(b.getHeight() - 1.0f, 0.0f) / b.getHeight() : 1.0f;
    path.applyTransform(
        juce::AffineTransform(sx, 0.0f, b.getX() + 0.5f - b.getX() * sx, 0.0f, sy, b.getY() + 0.5f - b.getY() * sy));
    return path;
}

// Mitered joins keep the corners of connected edges square, and butt caps add no length past an
// open path's ends.
const juce::PathStrokeType insetStroke(float thickness)
{
    return juce::PathStrokeType(thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
}
} // namespace

Configuration::Configuration()
{
    const juce::Colour shadow(0xff171817);
    enabled.fillColour = transparentBlack;
    enabled.topShadowColour = shadow.withAlpha(0.8f);
    enabled.sideShadowColour = shadow.withAlpha(0.2f);
    enabled.outlineColour = juce::Colour(0xff666666);
    enabled.highlightedOutlineColour = juce::Colour(0xffa5a5a5);
    enabled.onOutlineColour = juce::Colour(0xfff1f1f1);
    enabled.cornerSize = 4.0f;
    enabled.shadowWidth = 5.0f;
    enabled.outlineThickness = 1.0f;

    // The disabled style still strokes at thickness 1, but every colour is transparent, so nothing
    // shows.
    disabled.fillColour = disabled.topShadowColour = disabled.sideShadowColour = transparentBlack;
    disabled.outlineColour = disabled.highlightedOutlineColour = disabled.onOutlineColour = transparentBlack;
    disabled.cornerSize = 0.0f;
    disabled.shadowWidth = 0.0f;
    disabled.outlineThickness = 1.0f;
}

void pushConfiguration(ConfigurationStack& stack)
{
    // Copies the top, so a new scope starts from the current look; the stack must not be empty.
    stack.push_back(stack.back());
}

void popConfiguration(ConfigurationStack& stack)
{
    // Keeps the last configuration, so unbalanced pops cannot empty the stack.
    if (stack.size() > 1)
        stack.pop_back();
}

Configuration& getConfiguration(ConfigurationStack& stack)
{
    return stack.back();
}

BoxStyle getStyle(const ConfigurationStack& stack, bool useEnabledStyle)
{
    return styleOf(stack, useEnabledStyle);
}

// Keeps a pointer to the stack, so the stack must outlive the scope.
ScopedConfiguration::ScopedConfiguration(ConfigurationStack& s) : stack(&s)
{
    pushConfiguration(*stack);
}

ScopedConfiguration::~ScopedConfiguration()
{
    popConfiguration(*stack);
}

juce::Path createBoxPath(const ConfigurationStack& stack, const juce::Rectangle<float>& area, int edges,
                         bool useEnabledStyle)
{
    const float corner = styleOf(stack, useEnabledStyle).cornerSize;
    // For edges = left | top (5), only the bottom-right corner stays rounded: each other corner
    // touches a connected edge.
    const auto free = [edges](int a, int b) { return (edges & (a | b)) == 0; };

    juce::Path path;
    path.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), corner, corner,
                             free(left, top), free(right, top), free(left, bottom), free(right, bottom));
    return path;
}

void fillBox(const ConfigurationStack& stack, juce::Graphics& g, const juce::Path& path, bool useEnabledStyle)
{
    g.setColour(styleOf(stack, useEnabledStyle).fillColour);
    g.fillPath(path);
}

juce::Colour getOutlineColour(const ConfigurationStack& stack, bool isOn, bool isHighlighted, bool useEnabledStyle)
{
    const auto& style = styleOf(stack, useEnabledStyle);
    return isOn ? style.onOutlineColour : isHighlighted ? style.highlightedOutlineColour : style.outlineColour;
}

void shadeEdge(const ConfigurationStack& stack, juce::Graphics& g, const juce::Path& path, int side,
               bool useEnabledStyle)
{
    const auto& style = styleOf(stack, useEnabledStyle);
    // A bottom shadow requested directly also takes the top colour.
    const bool vertical = side == juce::Justification::top || side == juce::Justification::bottom;
    fillSide(g, path, side, style.shadowWidth, vertical ? style.topShadowColour : style.sideShadowColour,
             transparentBlack);
}

// Shades the top and both sides even where they are connected, unlike drawBox.
void shadeTopAndSides(const ConfigurationStack& stack, juce::Graphics& g, const juce::Path& path, bool useEnabledStyle)
{
    shadeEdge(stack, g, path, juce::Justification::top, useEnabledStyle);
    shadeEdge(stack, g, path, juce::Justification::left, useEnabledStyle);
    shadeEdge(stack, g, path, juce::Justification::right, useEnabledStyle);
}

void drawPathInBox(ConfigurationStack& stack, juce::Graphics& g, juce::Path path, bool isOn, bool isHighlighted,
                   bool useEnabledStyle)
{
    g.setColour(getOutlineColour(stack, isOn, isHighlighted, useEnabledStyle));
    // The path is taken by value so the half-pixel inset changes a copy.
    g.strokePath(insetByHalfAPixel(std::move(path)), insetStroke(styleOf(stack, useEnabledStyle).outlineThickness));
}

void drawBox(ConfigurationStack& stack, juce::Graphics& g, const juce::Rectangle<float>& area, bool isOn,
             bool isHighlighted, bool useEnabledStyle, int edges)
{
    // Fill first, then shadows, then outline; drawing in another order would cover the shadows or
    // the outline.
    const auto path = createBoxPath(stack, area, edges, useEnabledStyle);
    fillBox(stack, g, path, useEnabledStyle);

    // The bottom edge never has a shadow.
    if ((edges & top) == 0)
        shadeEdge(stack, g, path, juce::Justification::top, useEnabledStyle);
    if ((edges & left) == 0)
        shadeEdge(stack, g, path, juce::Justification::left, useEnabledStyle);
    if ((edges & right) == 0)
        shadeEdge(stack, g, path, juce::Justification::right, useEnabledStyle);

    drawPathInBox(stack, g, path, isOn, isHighlighted, useEnabledStyle);
}

void drawBox(ConfigurationStack& stack, juce::Graphics& g, const juce::Rectangle<float>& area, bool isOn,
             bool isHighlighted, int edges)
{
    // Uses the enabled style.
    drawBox(stack, g, area, isOn, isHighlighted, true, edges);
}

void drawRoundedRectangle(juce::Graphics& g, const juce::Rectangle<float>& area, float cornerSize,
                          float outlineThickness, juce::FillType fill, juce::FillType outlineFill, float shadowSize,
                          juce::Colour shadowColour)
{
    // An area without extent draws nothing: no fill, shadow or outline.
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    const auto path = createRoundedRectanglePath(area, cornerSize);

    // A plain colour with zero alpha is skipped; gradients and tiled images are always filled.
    if (fill.isGradient() || fill.isTiledImage() || fill.colour.getAlpha() != 0)
    {
        g.setFillType(fill);
        g.fillPath(path);
    }

    if (shadowSize > 0.0f && shadowColour.getAlpha() != 0)
    {
        // Half the alpha, rounded to the nearest integer with halves to even.
        const auto halfAlpha =
            static_cast<juce::uint8>(juce::jmin(255.0, std::nearbyint(shadowColour.getAlpha() * 0.5)));
        // Alpha 255 becomes 128 and alpha 1 becomes 0, so a very faint shadow loses its sides.
        const auto half = shadowColour.withAlpha(halfAlpha);

        // Top at full strength, sides at half strength, and no bottom shadow.
        fillSide(g, path, juce::Justification::top, shadowSize, shadowColour, shadowColour.withAlpha(juce::uint8(0)));
        fillSide(g, path, juce::Justification::left, shadowSize, half, half.withAlpha(juce::uint8(0)));
        fillSide(g, path, juce::Justification::right, shadowSize, half, half.withAlpha(juce::uint8(0)));
    }

    if (outlineThickness > 0.0f && outlineFill != fill)
    {
        const auto b = path.getBounds();
        auto outline = path;
        // Not keeping proportions maps the bounds (0, 0, 40, 20) to (0.5, 0.5, 39, 19), the same
        // half-pixel inset that insetByHalfAPixel applies.
        outline.scaleToFit(b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax(b.getWidth() - 1.0f, 0.0f),
                           juce::jmax(b.getHeight() - 1.0f, 0.0f), false);
        g.setFillType(outlineFill);
        g.strokePath(outline, insetStroke(outlineThickness));
    }
}

void fillEdgeShadow(juce::Graphics& g, const juce::Path& path, int side, float size, juce::Colour colour)
{
    // Fades to the same colour at zero alpha, so the hue stays the same across the band.
    fillSide(g, path, side, size, colour, colour.withAlpha(juce::uint8(0)));
}

void strokePathInset(juce::Graphics& g, juce::Path path, const juce::FillType& fill, float thickness)
{
    g.setFillType(fill);
    g.strokePath(insetByHalfAPixel(std::move(path)), insetStroke(thickness));
}

juce::Path createRoundedRectanglePath(const juce::Rectangle<float>& area, float cornerSize)
{
    juce::Path path;
    // All four corners are rounded, whatever the caller's edges.
    path.addRoundedRectangle(area, cornerSize);
    return path;
}

juce::Path createTextPath(const juce::String& text, const juce::Font& font, const juce::Rectangle<float>& area,
                          int justificationFlags)
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return {};

    juce::GlyphArrangement glyphs;
    // The line is laid out at the origin with a huge width, so no text is cut off before scaling.
    glyphs.addCurtailedLineOfText(font, text, 0.0f, 0.0f, 1.0e10f, false);
    juce::Path path;
    glyphs.createPath(path);

    auto b = path.getBounds();
    // Glyphs 200 × 40 in an area 100 × 40 give a ratio of 2, so they are scaled about the origin
    // to 100 × 20; the translation below then places them.
    const float ratio = juce::jmax(b.getHeight() / area.getHeight(), b.getWidth() / area.getWidth());
    if (ratio > 1.0f)
    {
        path.applyTransform(juce::AffineTransform::scale(1.0f / ratio));
        b = path.getBounds();
    }

    // When both bits of an axis are set, right wins over left and bottom wins over top.
    const float dx = (justificationFlags & juce::Justification::right) != 0  ? area.getRight() - b.getRight()
                     : (justificationFlags & juce::Justification::left) != 0 ? area.getX() - b.getX()
                                                                             : area.getCentreX() - b.getCentreX();
    const float dy = (justificationFlags & juce::Justification::bottom) != 0 ? area.getBottom() - b.getBottom()
                     : (justificationFlags & juce::Justification::top) != 0  ? area.getY() - b.getY()
                                                                             : area.getCentreY() - b.getCentreY();
    path.applyTransform(juce::AffineTransform::translation(dx, dy));
    return path;
}

void fillShapeScaled(juce::Graphics& g, const juce::Rectangle<float>& area, const juce::Colour& colour, float scale,
                     float height, bool flip)
{
    g.setColour(colour);

    juce::Path triangle;
    // A triangle one unit wide with its apex at the top and its base at y = height; the fit below
    // gives it its real size.
    triangle.startNewSubPath(0.5f, 0.0f);
    triangle.lineTo(0.0f, height);
    triangle.lineTo(1.0f, height);
    triangle.closeSubPath();

    // Mirroring about the x axis moves the shape to negative y; the fit that follows brings it
    // back into the area.
    if (flip)
        triangle.applyTransform(juce::AffineTransform::scale(1.0f, -1.0f));

    // Keeps proportions, so the triangle fills the area's shorter direction and is centred along
    // the other.
    triangle.applyTransform(triangle.getTransformToScaleToFit(area, true, juce::Justification::centred));
    const auto centre = triangle.getBounds().getCentre();
    // Scaling about the centre keeps the fitted position: scale 0.5 halves the triangle around the
    // same point.
    triangle.applyTransform(juce::AffineTransform::scale(scale, scale, centre.x, centre.y));
    g.fillPath(triangle);
}

void drawImageCentred(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
{
    // An area without extent can hold no image, however often it is halved.
    if (image.isNull() || area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    juce::Rectangle<int> size(0, 0, image.getWidth(), image.getHeight());
    const juce::Rectangle<int> room(0, 0, area.getWidth(), area.getHeight());
    // An image 64 × 64 in an area 40 × 50 is halved once, to 32 × 32. Repeated halving reaches 0 ×
    // 0, which always fits, so the loop ends.
    while (!room.contains(size))
        size = {size.getX() / 2, size.getY() / 2, size.getWidth() / 2, size.getHeight() / 2};

    // The image is usually drawn at a smaller size than its own, so higher-quality resampling is
    // requested.
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    // Centring uses integer halves: for size 32 in an area 40 × 50 at (0, 0), the image goes to
    // (4, 9).
    g.drawImageWithin(image, area.getX() + area.getWidth() / 2 - size.getWidth() / 2,
                      area.getY() + area.getHeight() / 2 - size.getHeight() / 2, size.getWidth(), size.getHeight(),
                      juce::RectanglePlacement::centred, true);
}

void drawImageWithin(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, int placementFlags)
{
    // The flags are cast straight to juce::RectanglePlacement, so callers pass that type's flag
    // values.
    g.drawImageWithin(image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                      juce::RectanglePlacement(placementFlags), true);
}

} // namespace tavrin::DrawHelpers
