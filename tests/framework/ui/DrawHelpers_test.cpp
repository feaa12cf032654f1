/*
 * Tests the drawing helpers for boxes, shadows, text, images and arrows by rendering them into
 * images and checking chosen pixels or the bounds of what became visible. Most tests build a stack
 * holding one configuration whose enabled style has an opaque fill. Any pixel that differs from
 * that fill therefore shows that an outline or a shadow landed there. Renders worth looking at are
 * also added, under a name, to a render sheet. The configuration test checks scoped push and pop
 * on the same kind of stack, and a few default colours.
 */
#include "framework/ui/DrawHelpers.h"

#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/framework/ui/RenderSheet.h"

namespace
{
namespace DrawHelpers = tavrin::DrawHelpers;
using tavrin::test::renderWith;
using tavrin::test::visibleBounds;

// Opaque fill for the boxes below; comparing a pixel against it tells the fill apart from outline
// and shadow.
const juce::Colour fill(0xff204060);

// Builds a stack with one configuration that differs from the defaults only in the enabled fill
// colour; every other field keeps its default, such as the 4.0 corner size checked later.
DrawHelpers::ConfigurationStack opaqueBoxStack()
{
    DrawHelpers::Configuration configuration;
    configuration.enabled.fillColour = fill;
    return DrawHelpers::ConfigurationStack{configuration};
}

using DrawHelpersTest = tavrin::test::MessageThreadFixture;

TEST_F(DrawHelpersTest, ScopesRestoreTheConfigurationBeforeThemAndTheLastOneStays)
{
    auto stack = opaqueBoxStack();
    // The test expects popping the last entry to leave it in place, so getStyle still has a
    // configuration to read.
    DrawHelpers::popConfiguration(stack);
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(DrawHelpers::getStyle(stack, true).fillColour, fill);

    {
        // Each ScopedConfiguration pushes a copy of the current top and pops it when it leaves
        // scope; get() edits that pushed copy, so its changes vanish with the scope.
        DrawHelpers::ScopedConfiguration outer(stack);
        outer.get().enabled.cornerSize = 9.0f;
        {
            DrawHelpers::ScopedConfiguration inner(stack);
            EXPECT_EQ(DrawHelpers::getStyle(stack, true).cornerSize, 9.0f); // a copy of the top
            inner.get().enabled.cornerSize = 2.0f;
            // Base, outer and inner: three entries.
            EXPECT_EQ(stack.size(), 3u);
        }
        // Leaving the inner scope drops its 2.0, and the outer scope's 9.0 is on top again.
        EXPECT_EQ(DrawHelpers::getStyle(stack, true).cornerSize, 9.0f);
    }
    EXPECT_EQ(stack.size(), 1u);
    // With both scopes gone only the base entry is left, and its corner size was never touched, so
    // it keeps the default of 4.0.
    EXPECT_EQ(DrawHelpers::getStyle(stack, true).cornerSize, 4.0f);

    // The default: a visible dark enabled box, an invisible disabled one.
    const DrawHelpers::Configuration defaults;
    // Defaults are compared as exact ARGB values, so any change to the default colours must update
    // these lines.
    EXPECT_EQ(defaults.enabled.topShadowColour.getARGB(), 0xcc171817u);
    EXPECT_EQ(defaults.enabled.sideShadowColour.getARGB(), 0x33171817u);
    EXPECT_EQ(defaults.disabled.outlineColour.getARGB(), 0u);
}

// Connected edges: square corners and no shadow there; the outline is drawn all round regardless.
TEST_F(DrawHelpersTest, BoxCornersAndShadowsFollowTheConnectedEdges)
{
    auto stack = opaqueBoxStack();
    tavrin::test::RenderSheet sheet("DrawHelpers");

    // One row per edge pattern: the connected-edges value passed to drawBox, whether the top-left
    // corner stays rounded, and whether the top and left shadows appear.
    struct Case
    {
        const char* name;
        int edges;
        bool roundTopLeft, topShadow, leftShadow;
    };
    // As the case names pair them, 1 connects the left edge, 4 the top and 15 all four; a
    // connected edge squares its corners and loses its shadow.
    for (const auto& c :
         {Case{"free", 0, true, true, true}, Case{"top connected", 4, false, false, true},
          Case{"left connected", 1, false, true, false}, Case{"all connected", 15, false, false, false}})
    {
        SCOPED_TRACE(c.name);
        const auto image =
            sheet.add(c.name, renderWith(60, 24,
                                         [&](juce::Graphics& g) {
                                             DrawHelpers::drawBox(stack, g, {0, 0, 60, 24}, false, false, c.edges);
                                         }));

        // A rounded corner leaves pixel (0, 0) outside the shape and fully transparent, while a
        // square corner covers it.
        EXPECT_EQ(image.getPixelAt(0, 0).getAlpha() == 0, c.roundTopLeft);
        if (!c.roundTopLeft)
        {
            // A square corner pixel belongs to the outline, so it has the same colour as the
            // bottom row checked below.
            EXPECT_EQ(image.getPixelAt(0, 0), juce::Colour(0xff666666));
        }
        // Row 1 of the middle column and column 1 of the middle row lie within the shadow's reach
        // when that edge is free, so there they differ from the plain fill.
        EXPECT_EQ(image.getPixelAt(30, 1) != fill, c.topShadow);
        EXPECT_EQ(image.getPixelAt(1, 12) != fill, c.leftShadow);
        EXPECT_EQ(image.getPixelAt(30, 12), fill);                     // no shadow reaches the middle
        EXPECT_EQ(image.getPixelAt(30, 23), juce::Colour(0xff666666)); // no shadow at the bottom
    }

    // With no edges connected, the on and highlighted flags change only the outline colour, which
    // is read on the bottom row where no shadow falls.
    for (const auto& [on, highlighted, outline] :
         {std::tuple{true, true, 0xfff1f1f1u}, std::tuple{false, true, 0xffa5a5a5u}})
    {
        const auto image = sheet.add(on ? "on + highlighted" : "highlighted",
                                     renderWith(60, 24,
                                                [&](juce::Graphics& g) {
                                                    DrawHelpers::drawBox(stack, g, {0, 0, 60, 24}, on, highlighted, 0);
                                                }));
        EXPECT_EQ(image.getPixelAt(30, 23).getARGB(), outline);
    }
}

TEST_F(DrawHelpersTest, RoundedRectangleSkipsWhatWouldNotShow)
{
    const juce::Colour outline(0xffff0000), shadow(0xcc000000);
    // Renders a rounded rectangle with corner size 0 and line thickness 1 into a 40 by 20 image,
    // varying only the area, the outline and the shadow.
    const auto draw =
        [](juce::Rectangle<float> area, juce::Colour outlineColour, float shadowSize, juce::Colour shadowColour)
    {
        return renderWith(
            40, 20,
            [&](juce::Graphics& g)
            { DrawHelpers::drawRoundedRectangle(g, area, 0.0f, 1.0f, fill, outlineColour, shadowSize, shadowColour); });
    };

    // A zero-width area draws nothing at all, even with a visible outline and a size 5 shadow.
    EXPECT_TRUE(visibleBounds(draw({0, 0, 0, 20}, outline, 5, shadow), {0, 0, 40, 20}).isEmpty());
    EXPECT_EQ(draw({0, 0, 40, 20}, fill, 0, shadow).getPixelAt(20, 19), fill); // no outline when it equals the fill
    EXPECT_EQ(draw({0, 0, 40, 20}, outline, 0, shadow).getPixelAt(20, 19), outline);
    EXPECT_EQ(draw({0, 0, 40, 20}, fill, 0, shadow).getPixelAt(20, 1), fill);
    // A shadow with zero alpha leaves row 1 plain even at size 5.
    EXPECT_EQ(draw({0, 0, 40, 20}, fill, 5, shadow.withAlpha(juce::uint8(0))).getPixelAt(20, 1), fill);
    // The same size with a visible shadow darkens row 1.
    EXPECT_NE(draw({0, 0, 40, 20}, fill, 5, shadow).getPixelAt(20, 1), fill);
}

// The side shadows carry half the alpha of the top one: over a transparent box, the left column just
// below the top shadow's reach shows almost the starting colour of a long gradient.
TEST_F(DrawHelpersTest, RoundedRectangleSideShadowsHaveHalfTheAlpha)
{
    // A 1000-pixel shadow over a 40-pixel box barely fades across the image, so pixel (0, 20)
    // shows nearly the starting alpha of each gradient.
    const auto image = renderWith(40, 40,
                                  [](juce::Graphics& g)
                                  {
                                      DrawHelpers::drawRoundedRectangle(
                                          g, {0, 0, 40, 40}, 0.0f, 0.0f, juce::Colours::transparentBlack,
                                          juce::Colours::transparentBlack, 1000.0f, juce::Colour(0xcc000000));
                                  });
    // Three gradients cover the pixel: the top one (0xcc), the left one (0x66) and the right one (0x66,
    // 39.5 of its 1000 pixels along).
    const float top = 0xcc / 255.0f, side = 0x66 / 255.0f, right = side * (1.0f - 39.5f / 1000.0f);
    // Layers combine as 1 minus the product of what each lets through: top 0.8, left 0.4, right
    // 0.4 × 0.9605 ≈ 0.384, giving 1 − 0.2 × 0.6 × 0.616 ≈ 0.926.
    const float expected = 1.0f - (1.0f - top) * (1.0f - side) * (1.0f - right);
    EXPECT_NEAR(image.getPixelAt(0, 20).getFloatAlpha(), expected, 0.01f);
}

TEST_F(DrawHelpersTest, TextPathIsShrunkToFitAndPlacedByTheJustification)
{
    const juce::Font font(20.0f);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, "Wide", 0.0f, 0.0f);
    juce::Path reference;
    glyphs.createPath(reference);
    // Bounds of the text path laid out at the font's own size; this is the reference for the
    // unscaled width and height.
    const auto size = reference.getBounds();

    // Twice the reference in each direction leaves room, so the path keeps its size and only moves
    // according to the justification.
    const juce::Rectangle<float> roomy(10, 10, size.getWidth() * 2, size.getHeight() * 2);
    const auto left = DrawHelpers::createTextPath("Wide", font, roomy, juce::Justification::centredLeft).getBounds();
    EXPECT_NEAR(left.getWidth(), size.getWidth(), 0.01f);
    EXPECT_NEAR(left.getX(), roomy.getX(), 0.01f);
    EXPECT_NEAR(left.getCentreY(), roomy.getCentreY(), 0.01f);

    const auto right = DrawHelpers::createTextPath("Wide", font, roomy, juce::Justification::bottomRight).getBounds();
    EXPECT_NEAR(right.getRight(), roomy.getRight(), 0.01f);
    EXPECT_NEAR(right.getBottom(), roomy.getBottom(), 0.01f);

    // Half the reference width forces a shrink, and the height is expected to shrink by the same
    // factor, so a half-width box gives half-height text, centred.
    const juce::Rectangle<float> narrow(0, 0, size.getWidth() / 2, size.getHeight() * 2);
    const auto shrunk = DrawHelpers::createTextPath("Wide", font, narrow, juce::Justification::centred).getBounds();
    EXPECT_NEAR(shrunk.getWidth(), size.getWidth() / 2, 0.01f);
    EXPECT_NEAR(shrunk.getHeight(), size.getHeight() / 2, 0.01f);
    EXPECT_NEAR(shrunk.getCentreX(), narrow.getCentreX(), 0.01f);

    // A zero-width area yields an empty path; the 0 passed as the justification is an empty flag
    // set.
    EXPECT_TRUE(DrawHelpers::createTextPath("Wide", font, {0, 0, 0, 10}, 0).isEmpty());
}

TEST_F(DrawHelpersTest, ImagesAreHalvedUntilTheyFitAndDrawnAsMasks)
{
    // A 28 by 28 opaque white icon; because it is drawn as a mask, its pixels take the graphics
    // colour, red, rather than white.
    juce::Image icon(juce::Image::ARGB, 28, 28, true);
    icon.clear(icon.getBounds(), juce::Colours::white);

    struct Case
    {
        juce::Rectangle<int> area, drawn;
    };
    // Worked cases: 28 halves to 14 to fit 20 and sits at (20 − 14) / 2 = 3; 28 already fits 40
    // and sits at 6; a 10-wide area needs 28 → 14 → 7, expected at (7, 17); a negative width draws
    // nothing.
    for (const auto& c : {Case{{0, 0, 20, 20}, {3, 3, 14, 14}}, Case{{0, 0, 40, 40}, {6, 6, 28, 28}},
                          Case{{5, 0, 10, 40}, {7, 17, 7, 7}}, Case{{0, 0, -5, 20}, {}}})
    {
        const auto image = renderWith(40, 40,
                                      [&](juce::Graphics& g)
                                      {
                                          g.setColour(juce::Colours::red);
                                          DrawHelpers::drawImageCentred(g, icon, c.area);
                                      });
        EXPECT_EQ(visibleBounds(image, image.getBounds()), c.drawn) << c.area.toString();
        if (!c.drawn.isEmpty())
        {
            EXPECT_EQ(image.getPixelAt(c.drawn.getCentreX(), c.drawn.getCentreY()), juce::Colours::red);
        }
    }
}

TEST_F(DrawHelpersTest, ArrowPointsUpOrDownWhenFlipped)
{
    tavrin::test::RenderSheet sheet("DrawHelpers");
    // Width of the visible pixels in one row, used to tell which end of the arrow is the narrow
    // tip.
    const auto widthOfRow = [](const juce::Image& image, int y) {
        return visibleBounds(image, {0, y, 40, 1}).getWidth();
    };

    for (bool flip : {false, true})
    {
        const auto image = sheet.add(
            flip ? "down" : "up",
            renderWith(40, 40,
                       [&](juce::Graphics& g) {
                           // The 0.4 is the scale the test checks: 40 × 0.4 = 16 pixels wide,
                           // centred at 20.
                           DrawHelpers::fillShapeScaled(g, {0, 0, 40, 40}, juce::Colours::white, 0.4f, 0.707f, flip);
                       }));
        const auto drawn = visibleBounds(image, image.getBounds());
        ASSERT_FALSE(drawn.isEmpty());
        // Scaled to 0.4 about the centre of the fitted shape.
        EXPECT_NEAR(drawn.getWidth(), 16, 1);
        EXPECT_NEAR(drawn.getCentreX(), 20, 1);
        // Rows just inside the top and bottom of the drawn area; an arrow pointing up is narrower
        // at its top row.
        const int upper = widthOfRow(image, drawn.getY() + 1), lower = widthOfRow(image, drawn.getBottom() - 2);
        EXPECT_EQ(upper < lower, !flip);
    }
}

TEST_F(DrawHelpersTest, OutlineOfAPathWithoutHeightStaysFinite)
{
    auto stack = opaqueBoxStack();
    juce::Path line;
    line.startNewSubPath(5, 10);
    line.lineTo(35, 10);
    const auto image =
        renderWith(40, 20, [&](juce::Graphics& g) { DrawHelpers::drawPathInBox(stack, g, line, false, false, true); });
    // Outlining a horizontal line, whose bounds have zero height, must still keep every pixel
    // inside a 3-row band around y 10, spanning x 5 to 35 (31 pixels).
    EXPECT_TRUE(juce::Rectangle<int>(5, 9, 31, 3).contains(visibleBounds(image, image.getBounds())));
}

} // namespace
