/*
 * Tests Section on the message thread provided by MessageThreadFixture. The cases cover its
 * defaults and setter clamping, and how its size limits merge with what its children need. They
 * also cover visibility, and the binding, ownership and parenting of juce components. The rest
 * check bounds placement through margin, insets and padding, cycle refusal, following a bound
 * component's size, and bounds callbacks.
 */
#include "framework/layout/BasicArranger.h"
#include "framework/layout/Section.h"

#include "tests/framework/binding/MessageThreadFixture.h"

namespace
{
using tavrin::Layout::BasicArranger;
using tavrin::Layout::Section;
using tavrin::Layout::SizeRange;

using SectionTest = tavrin::test::MessageThreadFixture;

SizeRange widthOf(const Section& s)
{
    // working(false) is the width range and working(true) the height range; every test here reads
    // the merged result this way.
    return s.getSizeConstraints().working(false);
}

SizeRange heightOf(const Section& s)
{
    return s.getSizeConstraints().working(true);
}

TEST_F(SectionTest, StartsUnlimitedVisibleAndVertical)
{
    Section section("s");

    // 999999 is the upper limit of every size; larger values are clamped to it, as
    // SettersClampLimitsAndSetTheMergeFlags shows.
    EXPECT_EQ(widthOf(section), (SizeRange{0, 999999}));
    EXPECT_EQ(heightOf(section), (SizeRange{0, 999999}));
    EXPECT_FALSE(section.hasRelativeSize(false));
    EXPECT_FALSE(section.hasRelativeSize(true));
    EXPECT_EQ(section.getMargin(), juce::BorderSize<int>());
    EXPECT_EQ(section.getPadding(), juce::BorderSize<int>());
    EXPECT_EQ(section.getJustification(), 36);
    EXPECT_TRUE(section.getMergeContent(false) && section.getMergeContent(true));
    EXPECT_EQ(section.getVisibility(), tavrin::Layout::visible);
    auto* arranger = dynamic_cast<BasicArranger*>(section.getArranger());
    ASSERT_NE(arranger, nullptr);
    EXPECT_EQ(arranger->vertical, 1);
    EXPECT_EQ(arranger->childSpacerPlacement, 0);
}

TEST_F(SectionTest, SettersClampLimitsAndSetTheMergeFlags)
{
    Section section("s");

    // Setting only a width keeps both merge flags on. Fixing the height as well clears both, a
    // later minimum turns both on again, and setSize clears both at once.
    section.setWidth(100);
    EXPECT_TRUE(section.getMergeContent(false) && section.getMergeContent(true));
    section.setHeight(20);
    EXPECT_FALSE(section.getMergeContent(false) || section.getMergeContent(true));
    section.setMinWidth(7);
    EXPECT_TRUE(section.getMergeContent(false) && section.getMergeContent(true));
    section.setSize(10, 20);
    EXPECT_FALSE(section.getMergeContent(false) || section.getMergeContent(true));

    Section clamps("c");
    clamps.setMinWidth(-5);
    EXPECT_EQ(clamps.getConstraints().minWidth, 0);
    clamps.setMaxWidth(1000000);
    EXPECT_EQ(clamps.getConstraints().maxWidth, 999999);
    // The later maximum wins: a maximum of 10 below a minimum of 50 pulls both the working and the
    // declared range down to 10..10.
    clamps.setMinWidth(50).setMaxWidth(10);
    EXPECT_EQ(clamps.getConstraints().working(false), (SizeRange{10, 10}));
    EXPECT_EQ(clamps.getConstraints().declared(false), (SizeRange{10, 10}));
    // The fraction is clamped to 1.0. setRelativeWidth sets both the minimum and the maximum
    // fraction, and the absolute setMaxWidth below clears only the maximum one, to -1.
    clamps.setRelativeWidth(1.7f);
    EXPECT_EQ(clamps.getConstraints().maxRelativeWidth, 1.0f);
    clamps.setMaxWidth(30);
    EXPECT_EQ(clamps.getConstraints().maxRelativeWidth, -1.0f);
    EXPECT_EQ(clamps.getConstraints().minRelativeWidth, 1.0f);

    Section negative("n");
    // A negative maximum reads as 0, and the minimum follows it down to 0.
    negative.setMaxHeight(-5);
    EXPECT_EQ(heightOf(negative), (SizeRange{0, 0}));
}

TEST_F(SectionTest, MergesItsOwnLimitsWithWhatItsChildrenNeed)
{
    Section section("s");
    // Two children under the default vertical arranger each allow width 50..100 and height 10..20.
    // The width takes the larger of the two ranges (50..100), and the height sums them (20..40).
    for (int i = 0; i < 2; ++i)
        section.addChildNamed("c")->setMinWidth(50).setMaxWidth(100).setMinHeight(10).setMaxHeight(20);

    EXPECT_EQ(widthOf(section), (SizeRange{50, 100}));
    EXPECT_EQ(heightOf(section), (SizeRange{20, 40}));

    // Once the height is fixed, the children's widths no longer show: the width falls back to its
    // own unlimited range.
    section.setHeight(30);
    EXPECT_EQ(widthOf(section), (SizeRange{0, 999999}));
    EXPECT_EQ(heightOf(section), (SizeRange{30, 30}));

    section.setWidth(80);
    EXPECT_EQ(widthOf(section), (SizeRange{80, 80}));
    EXPECT_EQ(heightOf(section), (SizeRange{30, 30}));

    // With both sizes fixed, the declared height of 50 exceeds the children's summed maximum of
    // 40, so the result is 40..40.
    section.setHeight(50).setWidth(80);
    EXPECT_EQ(heightOf(section), (SizeRange{40, 40}));

    section.setPadding(juce::BorderSize<int>(1, 2, 3, 4)).setMargin(juce::BorderSize<int>(10));
    // The padding widens what the children need (56..106), the margin the result (80 + 20).
    EXPECT_EQ(widthOf(section), (SizeRange{100, 100}));
    // With the width limits reset, the children's range passes through. The padding adds 2 + 4 = 6
    // (56..106), and the margin adds 10 on each side, giving 76..126.
    section.setMinWidth(0).setMaxWidth(999999);
    EXPECT_EQ(widthOf(section), (SizeRange{76, 126}));
}

TEST_F(SectionTest, CollapsedTakesNoRoomAndHiddenKeepsIt)
{
    Section parent("p");
    auto* child = parent.addChildNamed("c");
    child->setSize(30, 40);
    juce::Component component;
    child->setComponent(&component, false);

    // Hidden keeps the section's room (height 40..40) but hides the bound component.
    child->setVisibility(tavrin::Layout::hidden);
    EXPECT_EQ(heightOf(*child), (SizeRange{40, 40}));
    EXPECT_FALSE(component.isVisible());

    child->setVisibility(tavrin::Layout::collapsed);
    // Collapsed drops all limits to zero, and setBounds then keeps only the position and forces
    // the size to 0 by 0.
    EXPECT_EQ(child->getSizeConstraints(), tavrin::Layout::SizeConstraints::zero());
    child->setBounds({5, 6, 70, 80});
    EXPECT_EQ(child->getBounds(), juce::Rectangle<int>(5, 6, 0, 0));

    // A visible child inside a hidden parent counts as hidden.
    child->setVisibility(tavrin::Layout::visible);
    // Only the parent changes; the child's own setting is still visible, yet its component stays
    // hidden.
    parent.setVisibility(tavrin::Layout::hidden);
    EXPECT_EQ(child->getEffectiveVisibility(), tavrin::Layout::hidden);
    EXPECT_FALSE(component.isVisible());
}

TEST_F(SectionTest, BoundComponentsJoinTheRootComponentBehindTheirDescendants)
{
    // Both binding orders must end the same way: each component is parented into the root's
    // component, not into its section parent's. The ancestor's component comes earlier in the
    // child list, so the descendant's is drawn above it.
    for (const bool parentFirst : {true, false})
    {
        SCOPED_TRACE(parentFirst);
        juce::Component host;
        Section root("root", &host);
        auto* a = root.addChildNamed("A");
        auto* b = a->addChildNamed("B");
        juce::Component forA;
        juce::Component forB;

        if (parentFirst)
        {
            a->setComponentNotOwned(&forA);
            b->setComponentNotOwned(&forB);
        }
        else
        {
            b->setComponentNotOwned(&forB);
            a->setComponentNotOwned(&forA);
        }

        EXPECT_EQ(forA.getParentComponent(), &host);
        EXPECT_EQ(forB.getParentComponent(), &host);
        EXPECT_LT(host.getIndexOfChildComponent(&forA), host.getIndexOfChildComponent(&forB));
    }
}

TEST_F(SectionTest, PlacesComponentAndChildrenByMarginInsetsAndPadding)
{
    juce::Component host;
    Section root("root", &host);
    root.setMargin(juce::BorderSize<int>(1, 2, 3, 4)).setPadding(juce::BorderSize<int>(5));
    // Negative insets of -1 widen the component by 1 on each side relative to the area left inside
    // the margin.
    root.setComponentInsets(juce::BorderSize<int>(-1));
    auto* child = root.addChildNamed("child");
    juce::Component forChild;
    child->setComponentNotOwned(&forChild);

    host.setBounds(0, 0, 100, 80);

    // The root's component is the host: its bounds come from the host, less insets and margin.
    EXPECT_EQ(root.getBounds(), juce::Rectangle<int>(-1, 0, 104, 82));
    EXPECT_EQ(host.getBounds(), juce::Rectangle<int>(0, 0, 100, 80));
    // Trimming the root's (-1, 0, 104, 82) by the margin gives (1, 1, 98, 78), and trimming that
    // by the -1 insets gives the host's (0, 0, 100, 80). The child gets the margin-trimmed area
    // less padding 5, which is (6, 6, 88, 68); the insets play no part in it.
    EXPECT_EQ(child->getBounds(), juce::Rectangle<int>(6, 6, 88, 68));
    EXPECT_EQ(forChild.getBounds(), child->getBounds());
}

TEST_F(SectionTest, DeletesOnlyWhatItOwns)
{
    Section root("root");
    auto* owned = new juce::Component("owned");
    juce::Component::SafePointer<juce::Component> ownedAlive(owned);
    // The new section takes its name from the component.
    auto* section = root.addChildForComponent(owned);
    EXPECT_EQ(section->getName(), "owned");

    // Binding the owned component again keeps it alive.
    section->setComponent(owned, true);
    EXPECT_NE(ownedAlive.getComponent(), nullptr);
    EXPECT_TRUE(section->ownsBoundComponent());

    // Replacing it deletes it; a component not owned survives the section.
    juce::Component notOwned;
    section->setComponentNotOwned(&notOwned);
    EXPECT_EQ(ownedAlive.getComponent(), nullptr);

    // Removing a section of another tree deletes nothing.
    Section stranger("stranger");
    // A section that is not a child, and a null pointer, are both ignored, and the one child
    // remains.
    root.removeChild(&stranger);
    root.removeChild(nullptr);
    EXPECT_EQ(root.getChildren().size(), 1);

    root.removeChild(section);
    EXPECT_TRUE(root.getChildren().isEmpty());
    EXPECT_EQ(notOwned.getParentComponent(), nullptr);
}

// A component bound twice in one tree, or bound below its own child, never becomes its own ancestor.
TEST_F(SectionTest, NeverParentsAComponentIntoItself)
{
    juce::Component outer;
    juce::Component host;
    outer.addChildComponent(host);
    Section root("root", &host);
    auto* child = root.addChildNamed("child");

    // Binding the root's own component to a child must not move it: host stays under outer.
    child->setComponentNotOwned(&host);
    EXPECT_EQ(host.getParentComponent(), &outer);

    // outer already contains host, the root's component, so binding it leaves outer unparented
    // instead of putting it inside host.
    root.addChildNamed("other")->setComponentNotOwned(&outer);
    EXPECT_EQ(outer.getParentComponent(), nullptr);
    EXPECT_EQ(host.getParentComponent(), &outer);
}

TEST_F(SectionTest, ForgetsAComponentDeletedElsewhere)
{
    Section section("s");
    auto* component = new juce::Component();
    section.setComponent(component, true);
    // The component is deleted behind the section's back. The section then reports no component
    // and drops its ownership flag.
    delete component;

    EXPECT_EQ(section.getComponent(), nullptr);
    EXPECT_FALSE(section.ownsBoundComponent());
}

TEST_F(SectionTest, IgnoresChildrenThatWouldMakeACycle)
{
    Section root("root");
    auto* child = root.addChildNamed("child");

    // addChild returns its argument even when it refuses it, so the return value does not show
    // whether the child was added.
    EXPECT_EQ(root.addChild(&root), &root);
    EXPECT_EQ(child->addChild(&root), &root);
    EXPECT_EQ(root.getChildren().size(), 1);
    EXPECT_TRUE(child->getChildren().isEmpty());
    EXPECT_EQ(root.getParent(), nullptr);
}

TEST_F(SectionTest, FollowsItsComponentsSizeButNotItsMoves)
{
    juce::Component component;
    component.setBounds(0, 0, 10, 10);
    Section section("s", &component);
    auto* child = section.addChildNamed("c");
    section.setBounds({0, 0, 10, 10});

    // A move alone leaves the section's bounds unchanged. The next resize takes the component's
    // whole current bounds, including the new position (40, 50), and the only child fills them.
    component.setTopLeftPosition(40, 50);
    EXPECT_EQ(section.getBounds(), juce::Rectangle<int>(0, 0, 10, 10));

    component.setSize(30, 20);
    EXPECT_EQ(section.getBounds(), juce::Rectangle<int>(40, 50, 30, 20));
    EXPECT_EQ(child->getBounds(), juce::Rectangle<int>(40, 50, 30, 20));
}

TEST_F(SectionTest, CallsBoundsCallbacksInKeyOrder)
{
    Section section("s");
    juce::StringArray calls;
    // Callbacks run in key order, not in the order they were set: key 1 runs before key 2.
    section.setBoundsCallback(2, [&calls](Section* s) { calls.add("2:" + s->getName()); });
    section.setBoundsCallback(1, [&calls](Section*) { calls.add("1"); });

    section.setBounds({0, 0, 5, 5});
    section.removeBoundsCallback(1);
    section.setBounds({0, 0, 6, 6});

    EXPECT_EQ(calls, juce::StringArray({"1", "2:s", "2:s"}));
}

} // namespace
