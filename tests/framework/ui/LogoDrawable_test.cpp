/*
 * Checks createLogoDrawable and the TavrinLogo component. Parts with the ids "bubbles" and
 * "tavrin" take the first and second fill wherever their fill or stroke shows, and that colour
 * reaches nested shapes. Other parts, and parts that are missing, are left as they are. Text that
 * does not parse gives no drawable. The embedded logo is rendered into a render sheet and sampled
 * at known pixels. The component keeps the logo in proportion and leaves its transform unchanged
 * when it has no area.
 */
#include "framework/ui/LogoDrawable.h"
#include "framework/ui/TavrinLogo.h"

#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/framework/ui/RenderSheet.h"

#include <functional>

namespace
{
const juce::FillType red(juce::Colours::red);
const juce::FillType blue(juce::Colours::blue);

// Gives nullptr when no child has the id, or when that child is not a DrawableShape.
juce::DrawableShape* part(juce::Drawable& logo, const juce::String& id)
{
    return dynamic_cast<juce::DrawableShape*>(logo.findChildWithID(id));
}

using LogoDrawableTest = tavrin::test::MessageThreadFixture;

TEST_F(LogoDrawableTest, RecoloursEachPartByItsIdWhereItsFillOrStrokeShows)
{
    // All three parts start green. "bubbles" is filled, "tavrin" is only stroked, and "other" is
    // neither of the two recoloured ids.
    const juce::String svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
        <path id="bubbles" fill="#00ff00" d="M0 0 H10 V10 Z"/>
        <path id="tavrin" fill="none" stroke="#00ff00" stroke-width="2" d="M20 20 H40"/>
        <path id="other" fill="#00ff00" d="M50 50 H60 V60 Z"/></svg>)";

    const auto logo = tavrin::createLogoDrawable(svg, red, blue);
    ASSERT_NE(logo, nullptr);

    EXPECT_EQ(part(*logo, "bubbles")->getFill(), red);
    EXPECT_EQ(part(*logo, "tavrin")->getStrokeFill(), blue);
    // With fill="none" only the stroke is recoloured; the invisible fill is not replaced by blue.
    EXPECT_TRUE(part(*logo, "tavrin")->getFill().isInvisible());
    // Parts with other ids keep the colour from the SVG, here opaque green.
    EXPECT_EQ(part(*logo, "other")->getFill().colour, juce::Colour(0xff00ff00));
}

TEST_F(LogoDrawableTest, ShapesNestedInAPartTakeItsColour)
{
    const juce::String svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
        <g id="bubbles"><path fill="#00ff00" d="M0 0 H10 V10 Z"/><g><path fill="#00ff00" d="M5 5 H9 V9 Z"/></g></g>
        <path id="tavrin" fill="#00ff00" d="M20 20 H40 V40 Z"/></svg>)";

    const auto logo = tavrin::createLogoDrawable(svg, red, blue);
    ASSERT_NE(logo, nullptr);

    auto* bubbles = logo->findChildWithID("bubbles");
    ASSERT_NE(bubbles, nullptr);
    int shapes = 0;
    // Walks every descendant, including the inner group, so shapes at any depth must have taken
    // the part's red.
    std::function<void(juce::Component&)> visit = [&](juce::Component& c)
    {
        if (auto* shape = dynamic_cast<juce::DrawableShape*>(&c))
        {
            EXPECT_EQ(shape->getFill().colour, juce::Colours::red);
            ++shapes;
        }
        for (auto* child : c.getChildren())
            visit(*child);
    };
    visit(*bubbles);
    // Two shapes: the direct path and the one inside the nested group.
    EXPECT_EQ(shapes, 2);
    EXPECT_EQ(part(*logo, "tavrin")->getFill().colour, juce::Colours::blue);
}

TEST_F(LogoDrawableTest, APartThatIsMissingChangesNothingAndBadTextGivesNoLogo)
{
    const auto logo = tavrin::createLogoDrawable(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><path id="bubbles" fill="#00ff00" d="M0 0 H10 V10 Z"/></svg>)",
        red, blue);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(part(*logo, "bubbles")->getFill(), red);
    // The SVG has no "tavrin" part, and none is made up for it.
    EXPECT_EQ(logo->findChildWithID("tavrin"), nullptr);

    // Text that is not SVG gives nullptr, not an empty drawable.
    EXPECT_EQ(tavrin::createLogoDrawable("not svg", red, blue), nullptr);
}

// The embedded logo: both parts present and coloured, inside the 800 x 800 canvas.
TEST_F(LogoDrawableTest, EmbeddedLogoPaintsItsPartsInTheGivenColours)
{
    auto logo = tavrin::createLogoDrawable(juce::FillType(juce::Colours::orange), juce::FillType(juce::Colours::grey));
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(part(*logo, "bubbles"), nullptr);
    ASSERT_NE(part(*logo, "tavrin"), nullptr);
    EXPECT_EQ(part(*logo, "bubbles")->getFill().colour, juce::Colours::orange);
    EXPECT_EQ(part(*logo, "tavrin")->getStrokeFill().colour, juce::Colours::grey);
    EXPECT_TRUE(juce::Rectangle<float>(0, 0, 800, 800).contains(logo->getDrawableBounds()));

    tavrin::TavrinLogo component(std::move(logo));
    component.setSize(200, 200);
    tavrin::test::RenderSheet sheet("TavrinLogo");
    // The render is both stored for the sheet's PNG and returned, so the pixels can be checked
    // here.
    const auto image = sheet.add("logo 200 x 200", tavrin::test::renderComponent(component));

    // Scaled by about 0.29 to fit: the middle of the largest bubble, and of the stem of the "i".
    EXPECT_EQ(image.getPixelAt(90, 68), juce::Colours::orange);
    EXPECT_EQ(image.getPixelAt(155, 165), juce::Colours::grey);
}

TEST_F(LogoDrawableTest, LogoComponentLeavesItsPlacementAloneWithoutArea)
{
    tavrin::TavrinLogo component(tavrin::createLogoDrawable(red, blue));
    component.setSize(100, 50);
    // The placement is captured after a valid size, so the later zero-size calls can be compared
    // against it.
    const auto placed = component.getDrawable()->getTransform();
    // Kept in proportion: 50 high, centred across the 100 pixels.
    EXPECT_FLOAT_EQ(placed.mat00, 50.0f / component.getDrawable()->getDrawableBounds().getHeight());

    // Zero width or zero height leaves the earlier transform exactly in place, rather than scaling
    // the logo to nothing.
    component.setSize(0, 50);
    EXPECT_TRUE(component.getDrawable()->getTransform() == placed);
    component.setSize(100, 0);
    EXPECT_TRUE(component.getDrawable()->getTransform() == placed);
}

} // namespace
