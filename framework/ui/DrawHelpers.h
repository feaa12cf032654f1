#pragma once

// The library's shared drawing vocabulary. Its main shape is the box: a rounded rectangle with a flat
// fill, an inner shadow along the top, left and right edges and a thin outline whose colour tells
// the state (normal, highlighted, on). Connected edges (juce::Button::ConnectedEdgeFlags: left 1,
// right 2, top 4, bottom 8) lose their rounding and their shadow, so joined controls read as one.
//
// Colours and sizes come from the top of a configuration stack that a look-and-feel owns; a painter
// may push a modified copy for one drawing (ScopedConfiguration). Shadow gradients are anchored at
// the graphics context's origin (right shadows at the path's width), so boxes are meant to be drawn
// at (0, 0). Message thread, inside paint calls.

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>

namespace tavrin::DrawHelpers
{

// One appearance of a box.
struct BoxStyle
{
    juce::Colour fillColour;
    juce::Colour topShadowColour;
    juce::Colour sideShadowColour;
    juce::Colour outlineColour;
    juce::Colour highlightedOutlineColour; // pointer over, popup open
    juce::Colour onOutlineColour;          // toggle state set
    float cornerSize = 0.0f;
    float shadowWidth = 0.0f;
    float outlineThickness = 1.0f;
};

// The default is the library's dark box when enabled and nothing visible when disabled; creators
// fill in what they need, the disabled style in particular.
struct Configuration
{
    Configuration();

    BoxStyle enabled;
    BoxStyle disabled;
};

// Never empty while in use: it is made with one configuration and popping keeps the last one.
using ConfigurationStack = std::deque<Configuration>;

void pushConfiguration(ConfigurationStack& stack);
void popConfiguration(ConfigurationStack& stack);
Configuration& getConfiguration(ConfigurationStack& stack);
BoxStyle getStyle(const ConfigurationStack& stack, bool useEnabledStyle);

// Pushes a copy of the top for the holder to modify; pops it again when it ends. Scopes nest.
class ScopedConfiguration
{
public:
    explicit ScopedConfiguration(ConfigurationStack& stack);
    virtual ~ScopedConfiguration();

    Configuration& get() { return getConfiguration(*stack); }

private:
    ConfigurationStack* stack;

    JUCE_DECLARE_NON_COPYABLE(ScopedConfiguration)
};

// --- Drawing from the top configuration -----------------------------------------------------------

void drawBox(ConfigurationStack& stack, juce::Graphics& g, const juce::Rectangle<float>& area, bool isOn,
             bool isHighlighted, bool useEnabledStyle, int connectedEdgeFlags);
void drawBox(ConfigurationStack& stack, juce::Graphics& g, const juce::Rectangle<float>& area, bool isOn,
             bool isHighlighted, int connectedEdgeFlags);

// Strokes the path's outline, shrunk by half a pixel on every side so the stroke stays inside it.
void drawPathInBox(ConfigurationStack& stack, juce::Graphics& g, juce::Path path, bool isOn, bool isHighlighted,
                   bool useEnabledStyle);

// The box outline: a corner is rounded only when neither of its edges is connected.
juce::Path createBoxPath(const ConfigurationStack& stack, const juce::Rectangle<float>& area, int connectedEdgeFlags,
                         bool useEnabledStyle);

void fillBox(const ConfigurationStack& stack, juce::Graphics& g, const juce::Path& path, bool useEnabledStyle);

// On wins over highlighted.
juce::Colour getOutlineColour(const ConfigurationStack& stack, bool isOn, bool isHighlighted, bool useEnabledStyle);

void shadeTopAndSides(const ConfigurationStack& stack, juce::Graphics& g, const juce::Path& path, bool useEnabledStyle);

// One edge's shadow; side is a juce::Justification bit: left 1, right 2, top 8, bottom 16.
void shadeEdge(const ConfigurationStack& stack, juce::Graphics& g, const juce::Path& path, int side,
               bool useEnabledStyle);

// --- Free drawing ---------------------------------------------------------------------------------

// A filled, inner-shadowed (full strength at the top, half at the sides) and outlined rounded
// rectangle; nothing for an area without extent, no outline when it would look like the fill.
void drawRoundedRectangle(juce::Graphics& g, const juce::Rectangle<float>& area, float cornerSize,
                          float outlineThickness, juce::FillType fill, juce::FillType outlineFill, float shadowSize,
                          juce::Colour shadowColour);

void fillEdgeShadow(juce::Graphics& g, const juce::Path& path, int side, float size, juce::Colour colour);

void strokePathInset(juce::Graphics& g, juce::Path path, const juce::FillType& fill, float thickness);

juce::Path createRoundedRectanglePath(const juce::Rectangle<float>& area, float cornerSize);

// The text's glyph outlines on one line, shrunk (never enlarged) to fit the area and placed in it by
// the justification's left/right and top/bottom bits, else centred; empty for an area without extent.
juce::Path createTextPath(const juce::String& text, const juce::Font& font, const juce::Rectangle<float>& area,
                          int justificationFlags);

// A triangle pointing up (down when flipped), fitted into the area and scaled about its centre.
void fillShapeScaled(juce::Graphics& g, const juce::Rectangle<float>& area, const juce::Colour& colour, float scale,
                     float height, bool flip);

// The image as a mask in the current colour, centred, at full size or halved until it fits.
void drawImageCentred(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area);

// juce::Graphics::drawImageWithin with the image as a mask in the current colour.
void drawImageWithin(juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, int placementFlags);

} // namespace tavrin::DrawHelpers
