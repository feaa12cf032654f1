/*
 * Tests an overlay that sits over a target component and outlines the sections of a layout tree. A
 * shared fixture builds a padded root with three children from markup, then fixes the inspector's
 * clock. Before each snapshot it also injects the mouse position, so every paint is reproducible.
 * The tests cover the text form of a section's rectangles, and check that only the toggle paints
 * while it is off. With the toggle on, they check the outline colours and thickness and the report
 * box under the mouse. They also check that the overlay tracks the target's size until the target
 * is deleted.
 */
#include "framework/layout/LayoutInspector.h"

#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/framework/layout/PaintedSheet.h"

namespace
{
using tavrin::Layout::LayoutInspector;
using tavrin::Layout::Section;

using LayoutInspectorTest = tavrin::test::MessageThreadFixture;

TEST_F(LayoutInspectorTest, DescribesSectionsWithUnlimitedSizesAsTilde)
{
    // 999999 turns into ~ only in the width or height field; the same value in x or y still prints
    // as a number.
    EXPECT_EQ(tavrin::Layout::formatSectionRect(-3, 4, 999999, 20), "-3, 4, ~, 20");
    EXPECT_EQ(tavrin::Layout::formatSectionRect(999999, 999999, 5, 6), "999999, 999999, 5, 6");

    Section root("root");
    auto* child = root.addChildNamed("A")->addChildNamed("B");
    child->setMaxHeight(20).setMinWidth(7);
    child->setBounds({3, 4, 30, 20});
    // The path leaves out root. setMinWidth fills the third field of min and setMaxHeight the
    // fourth of max, while the max width that was never set prints as ~.
    EXPECT_EQ(tavrin::Layout::describeSection(*child),
              juce::StringArray({"A/B", "3, 4, 30, 20 | min 0, 0, 7, 0 | max 0, 0, ~, 20"}));
}

// root (padding 5) > Outer (margin 10) > Inner 40 high, Hidden 20 high (hidden), Sibling 30 high, in
// a 200 x 150 target. Drawn rectangles (position and preferred size): root (0, 0, 200, 120), Outer
// (5, 5, 190, 110), Inner (15, 15, 170, 40), Sibling (15, 75, 170, 30).
struct InspectedTree
{
    // The order matters: padding and markup are set first, then the target gets its size, then the
    // inspector is made over it.
    InspectedTree()
    {
        root.setPadding(5);
        root.applyMarkupText("Outer margin=10 { Inner height=40, Hidden height=20 visibility=hidden, "
                             "Sibling height=30 }",
                             {});
        target.setSize(200, 150);
        inspector = std::make_unique<LayoutInspector>(root, target);
        // The clock value seeds the outline colours, which the colour test rebuilds with
        // juce::Random(1234).
        inspector->setClock([] { return juce::int64{1234}; });
    }

    juce::Image paint(juce::Point<int> mouse)
    {
        // Hover depends only on the point passed in, never on the real pointer.
        inspector->setMousePositionSource([mouse] { return mouse; });
        return inspector->createComponentSnapshot(inspector->getLocalBounds(), true, 1.0f);
    }

    juce::Component target;
    // Members are destroyed in reverse order: the inspector first, then root, then the target both
    // of them refer to.
    Section root{"root", &target};
    std::unique_ptr<LayoutInspector> inspector;
};

// Counts the pixels in the half-open area that exactly equal the colour, row by row.
int countPixels(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt(x, y) == colour ? 1 : 0;
    return n;
}

TEST_F(LayoutInspectorTest, DrawsNothingWhileItsToggleIsOff)
{
    InspectedTree tree;
    // The inspector takes the target's whole 200 x 150 area, from the origin.
    EXPECT_EQ(tree.inspector->getBounds(), juce::Rectangle<int>(0, 0, 200, 150));

    // The mouse at (100, 50) would be over Inner, but with the toggle off nothing reacts. The two
    // areas checked cover everything right of x 120 and below y 24.
    const auto image = tree.paint({100, 50});

    // Only the toggle itself (top left, 120 x 24) paints.
    for (const auto& area : {juce::Rectangle<int>(120, 0, 80, 150), juce::Rectangle<int>(0, 24, 120, 126)})
        EXPECT_EQ(countPixels(image, area, juce::Colours::transparentBlack), area.getWidth() * area.getHeight());
}

TEST_F(LayoutInspectorTest, OutlinesVisibleSectionsAndReportsTheInnermostUnderTheMouse)
{
    InspectedTree tree;
    // dontSendNotification flips the state without running any toggle callbacks.
    tree.inspector->getEnableToggle().setToggleState(true, juce::dontSendNotification);

    // Colours in pre-order from the seeded generator: saturation first, then hue.
    juce::Random random(1234);
    // Hidden still takes a colour from the sequence, so Sibling's is the fifth even though Hidden
    // is never drawn.
    juce::Array<juce::Colour> colours; // root, Outer, Inner, Hidden, Sibling
    for (int i = 0; i < 5; ++i)
    {
        // Each colour draws saturation before hue; swapping the two nextFloat calls would change
        // every colour after the first draw.
        const float saturation = 0.5f + 0.5f * random.nextFloat();
        colours.add(juce::Colour(random.nextFloat(), saturation, 1.0f, 1.0f));
    }
    const auto &rootColour = colours[0], &outer = colours[1], &inner = colours[2], &sibling = colours[4];
    const auto clear = juce::Colours::transparentBlack;

    // The mouse over Inner: root, Outer and Inner are 3 pixels thick, Sibling 1.
    const auto image = tree.paint({100, 50});
    tavrin::test::writePaintedSheet(image, "layout-inspector.png");
    struct Probe
    {
        int x, y;
        juce::Colour colour;
    };
    // Right edges: root at 199, thick to 197; Outer at 5 + 190 - 1 = 194, thick to 192; Inner at
    // 15 + 170 - 1 = 184, thick to 182; Sibling 1 pixel at 184. y 60 lies where Hidden would sit,
    // between Inner's bottom at 54 and Sibling's top at 75.
    const Probe probes[] = {
        {199, 100, rootColour}, {197, 100, rootColour}, {196, 100, clear}, {194, 100, outer},
        {192, 100, outer},      {191, 100, clear},      {184, 50, inner},  {182, 50, inner},
        {181, 50, clear},       {184, 90, sibling},     {183, 90, clear},  {184, 60, clear}, // Hidden is not outlined
    };
    for (const auto& p : probes)
        EXPECT_EQ(image.getPixelAt(p.x, p.y), p.colour) << p.x << ", " << p.y;

    // The report box: translucent black ending at the mouse's height.
    const juce::Colour boxColour(0x80000000);
    // Rows 40 to 49 hold more than 200 box pixels, and none are found from the mouse's row 50
    // down.
    EXPECT_GT(countPixels(image, {0, 40, 200, 10}, boxColour), 200);
    EXPECT_EQ(countPixels(image, {0, 50, 200, 100}, boxColour), 0);

    // Colours stay from one paint to the next, whatever the clock says then.
    tree.inspector->setClock([] { return juce::int64{99}; });
    // (-50, -50) lies outside every section, so nothing is hovered.
    const auto again = tree.paint({-50, -50});
    EXPECT_EQ(again.getPixelAt(184, 90), sibling);
    // At 197 root's outline was 3 pixels thick while hovered; with nothing hovered it drops back
    // to a single pixel.
    EXPECT_EQ(again.getPixelAt(197, 100), clear); // nothing hovered: 1 pixel outlines, no box
    EXPECT_EQ(countPixels(again, {0, 0, 200, 150}, boxColour), 0);
}

TEST_F(LayoutInspectorTest, FollowsItsTargetUntilItIsGone)
{
    // The target is on the heap so the test can delete it while the inspector still exists.
    auto target = std::make_unique<juce::Component>();
    target->setSize(50, 40);
    Section root("root");
    LayoutInspector inspector(root, *target);

    target->setSize(80, 60);
    // The new size is awaited through the fixture's runUntil rather than checked at once.
    EXPECT_TRUE(runUntil([&] { return inspector.getBounds() == juce::Rectangle<int>(0, 0, 80, 60); }));

    EXPECT_TRUE(inspector.isFollowingTarget());
    target.reset();
    EXPECT_TRUE(runUntil([&] { return !inspector.isFollowingTarget(); }));
    // Once the target is gone, the inspector keeps the last bounds it followed.
    EXPECT_EQ(inspector.getBounds(), juce::Rectangle<int>(0, 0, 80, 60));
}

} // namespace
