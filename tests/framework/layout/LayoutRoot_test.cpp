/*
 * Tests an object that places a layout component over a host component and keeps a content section
 * tree inside it. The tests attach and detach the host, and check that the layout component
 * follows only the host's size. They also add and remove the content background box, and reset the
 * content to a single fresh section. A panel is painted through nested margins and padding and
 * probed pixel by pixel. Last, an area is converted from screen to local coordinates.
 */
#include "framework/layout/LayoutRoot.h"
#include "framework/layout/ColoredBox.h"

#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/framework/layout/PaintedSheet.h"

namespace
{
using tavrin::ColoredBox;
using tavrin::Layout::LayoutRoot;
using tavrin::Layout::Section;

using LayoutRootTest = tavrin::test::MessageThreadFixture;

TEST_F(LayoutRootTest, CoversItsHostAndFollowsItsSize)
{
    juce::Component panel("Panel");
    LayoutRoot root;

    root.setHost(&panel);
    // The name is the host's name followed by "::LayoutComponent"; an unnamed host leaves just the
    // leading "::".
    EXPECT_EQ(root.getLayoutComponent()->getName(), "Panel::LayoutComponent");
    EXPECT_EQ(root.getLayoutComponent()->getParentComponent(), &panel);
    EXPECT_TRUE(root.getLayoutComponent()->isVisible());

    panel.setBounds(10, 20, 300, 200);
    // The panel sits at (10, 20), but the layout component fills it from (0, 0) in the panel's own
    // coordinates.
    EXPECT_EQ(root.getLayoutComponent()->getBounds(), juce::Rectangle<int>(0, 0, 300, 200));
    EXPECT_EQ(root.getContentRoot()->getBounds(), juce::Rectangle<int>(0, 0, 300, 200));

    root.getLayoutComponent()->setBounds(1, 1, 5, 5);
    // Moving the panel without resizing it leaves the hand-set bounds alone, so only a size change
    // rebinds them.
    panel.setTopLeftPosition(50, 60);
    EXPECT_EQ(root.getLayoutComponent()->getBounds(), juce::Rectangle<int>(1, 1, 5, 5));

    root.setHost(nullptr);
    // A second detach is harmless. After the first one the panel no longer holds the layout
    // component.
    root.setHost(nullptr);
    EXPECT_EQ(panel.getNumChildComponents(), 0);
    panel.setSize(10, 10);
    // Once detached, a resize of the panel no longer reaches the layout component.
    EXPECT_EQ(root.getLayoutComponent()->getBounds(), juce::Rectangle<int>(1, 1, 5, 5));

    juce::Component unnamed;
    root.setHost(&unnamed);
    EXPECT_EQ(root.getLayoutComponent()->getName(), "::LayoutComponent");
}

TEST_F(LayoutRootTest, ContentBackgroundComesAndGoes)
{
    LayoutRoot root;
    auto* contentRoot = root.getContentRoot();

    // An opaque colour binds a ColoredBox that the content root owns.
    root.setContentBackground(juce::Colours::red);
    auto* box = dynamic_cast<ColoredBox*>(contentRoot->getComponent());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->findColour(ColoredBox::colourId), juce::Colours::red);
    EXPECT_TRUE(contentRoot->ownsBoundComponent());

    juce::Component::SafePointer<juce::Component> previous(box);
    // A fully transparent colour unbinds the box and deletes it, which the SafePointer shows by
    // going null.
    root.setContentBackground(juce::Colours::red.withAlpha(0.0f));
    EXPECT_EQ(contentRoot->getComponent(), nullptr);
    EXPECT_EQ(previous.getComponent(), nullptr);
}

TEST_F(LayoutRootTest, ResetContentLeavesOneContentSectionOnTranslucentBlack)
{
    LayoutRoot root;
    auto* contentRoot = root.getContentRoot();
    contentRoot->addChildNamed("Old")->addChildNamed("Older");
    // A component the content root does not own survives the reset.
    juce::Component notOwned;
    // Bound without ownership, so a reset may unbind this component but must not delete it.
    contentRoot->setComponentNotOwned(&notOwned);

    root.resetContent();

    ASSERT_EQ(contentRoot->getChildren().size(), 1);
    EXPECT_EQ(contentRoot->getChildren()[0]->getName(), "Content");
    // Neither merge flag is set on the content root after the reset.
    EXPECT_FALSE(contentRoot->getMergeContent(false) || contentRoot->getMergeContent(true));
    auto* box = dynamic_cast<ColoredBox*>(contentRoot->getComponent());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->findColour(ColoredBox::colourId), juce::Colour(0xB2000000));
    EXPECT_EQ(notOwned.getParentComponent(), nullptr);

    // release(true) leaves the single Content child in place.
    root.release(true);
    EXPECT_EQ(contentRoot->getChildren().size(), 1);
}

// Nested boxes with margins and padding, painted without a display and probed pixel by pixel.
TEST_F(LayoutRootTest, RendersNestedColouredBoxes)
{
    juce::Component panel("Panel");
    LayoutRoot root;
    root.setHost(&panel);
    auto* contentRoot = root.getContentRoot();
    // The margin list [2 4 6 8] is read in BorderSize order: top, left, bottom, right.
    contentRoot->applyMarkupText("Outer margin=5 padding=10 { Inner margin=[2 4 6 8] }", {});
    contentRoot->findByPath("Outer")->setComponent(new ColoredBox(juce::Colours::blue), true);
    contentRoot->findByPath("Outer/Inner")->setComponent(new ColoredBox(juce::Colours::lime), true);
    root.setContentBackground(juce::Colours::red);

    // Sizing the panel lays out the tree; Outer is 120 - 2 * 5 by 100 - 2 * 5, and its padding of
    // 10 puts Inner's slot at (15, 15, 90, 70).
    panel.setSize(120, 100);
    const auto image = panel.createComponentSnapshot(panel.getLocalBounds(), false, 1.0f);
    tavrin::test::writePaintedSheet(image, "layout-nested-boxes.png");

    // Outer: (5, 5, 110, 90); Inner: (15, 15, 90, 70) less its margin, so (19, 17) to (96, 78).
    struct Probe
    {
        int x, y;
        juce::Colour colour;
    };
    // Inner starts at 15 + 4 and 15 + 2 and ends at 15 + 90 - 1 - 8 = 96 and 15 + 70 - 1 - 6 = 78.
    // The blue probes sit one pixel outside each edge.
    const Probe probes[] = {
        {0, 0, juce::Colours::red},    {4, 50, juce::Colours::red},    {119, 99, juce::Colours::red},
        {5, 5, juce::Colours::blue},   {114, 94, juce::Colours::blue}, {15, 15, juce::Colours::blue},
        {18, 17, juce::Colours::blue}, {19, 16, juce::Colours::blue},  {97, 78, juce::Colours::blue},
        {96, 79, juce::Colours::blue}, {19, 17, juce::Colours::lime},  {96, 78, juce::Colours::lime},
    };
    for (const auto& p : probes)
        EXPECT_EQ(image.getPixelAt(p.x, p.y), p.colour) << p.x << ", " << p.y;
}

TEST_F(LayoutRootTest, PositionedAreaConvertsFromTheScreenOnlyWhenAsked)
{
    juce::Component parent;
    juce::Component child;
    parent.setBounds(100, 50, 200, 200);
    parent.addChildComponent(child);
    child.setBounds(10, 20, 50, 50);

    // The second field picks the coordinate space: 0 keeps the area local, 1 marks it as screen
    // coordinates.
    const tavrin::Layout::PositionedArea local{{1, 2, 3, 4}, 0};
    const tavrin::Layout::PositionedArea screen{{111, 72, 3, 4}, 1};
    EXPECT_EQ(local.getArea(&child), juce::Rectangle<int>(1, 2, 3, 4));
    // With no component to convert against, a screen area comes back unchanged.
    EXPECT_EQ(screen.getArea(nullptr), juce::Rectangle<int>(111, 72, 3, 4));
    // The child's screen origin is (100 + 10, 50 + 20), so the screen point (111, 72) becomes
    // local (1, 2).
    EXPECT_EQ(screen.getArea(&child), juce::Rectangle<int>(1, 2, 3, 4));
}

} // namespace
