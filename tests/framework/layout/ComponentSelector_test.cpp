/*
 * Tests the component selector. findAll walks a small JUCE component tree step by step from a
 * root: a step matches by component ID, by name in braces or by exact run-time type, '*' takes
 * direct children, '**' searches any depth, and a leading '!' negates a step. The helpers that
 * format and classify steps are checked next, and the last test covers setDrawableShapeColour on a
 * tree of drawables.
 */
#include "framework/layout/ComponentSelector.h"
#include "framework/layout/DrawableShapeColour.h"

#include "tests/framework/binding/MessageThreadFixture.h"

namespace
{
namespace selector = tavrin::ComponentSelector;

using ComponentSelectorTest = tavrin::test::MessageThreadFixture;

// An empty subclass, so that a type step can tell it apart from a plain Component.
struct Labelled : juce::Component
{
};

// root
//   A (ID "Save")      -> A1 {Icon} -> A11 {Icon}
//   B {Icon}
//   C (a Labelled)     -> C1 {Icon}, C2
struct Hierarchy
{
    Hierarchy()
    {
        a.setComponentID("Save");
        b.setName("Icon");
        a1.setName("Icon");
        a11.setName("Icon");
        c1.setName("Icon");
        c2.setName("Save");
        // The children are added without being made visible, and the searches below are still
        // expected to find them.
        root.addChildComponent(a);
        root.addChildComponent(b);
        root.addChildComponent(c);
        a.addChildComponent(a1);
        a1.addChildComponent(a11);
        c.addChildComponent(c1);
        c.addChildComponent(c2);
    }

    juce::Component root, a, b, a1, a11, c1, c2;
    Labelled c;
};

TEST_F(ComponentSelectorTest, FindsComponentsStepByStep)
{
    Hierarchy h;
    using List = juce::Array<juce::Component*>;
    struct Case
    {
        juce::StringArray steps;
        List expected;
    };
    // An empty list returns the root itself, and each '*' goes one level down. After '**' the next
    // step stops at the shallowest match on each branch, so '**','*' yields only the root's
    // children and A11 is not reached below A1. '!!' acts like a single '!', and an empty step
    // matches nothing.
    const Case cases[] = {
        {{}, {&h.root}},
        {{"*"}, {&h.a, &h.b, &h.c}},
        {{"*", "*"}, {&h.a1, &h.c1, &h.c2}},
        {{"**"}, {&h.a, &h.b, &h.c, &h.a1, &h.a11, &h.c1, &h.c2}},
        {{"**", "{Icon}"}, {&h.b, &h.a1, &h.c1}}, // A11 sits inside a match: not searched further
        {{"**", "*"}, {&h.a, &h.b, &h.c}},
        {{"Save"}, {&h.a}}, // by ID; C2 is only named Save
        {{"**", selector::typeStep<Labelled>(), "{Icon}"}, {&h.c1}},
        {{"!{Icon}"}, {&h.a, &h.c}},
        {{"!!{Icon}"}, {&h.a, &h.c}},
        {{""}, {}},
        {{"Nothing", "*"}, {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.steps.joinIntoString(" / ").toStdString());
        EXPECT_EQ(selector::findAll(c.steps, &h.root), c.expected);
    }

    // The exact run-time type: a plain Component step does not match the derived Labelled.
    EXPECT_FALSE(selector::matches(selector::typeStep<juce::Component>(), &h.c));
    // b is a plain juce::Component, so the exact-type step matches it.
    EXPECT_TRUE(selector::matches(selector::typeStep<juce::Component>(), &h.b));
}

TEST_F(ComponentSelectorTest, NamesTheKeysOfAComponent)
{
    Hierarchy h;

    EXPECT_EQ(selector::nameStep("Icon"), "{Icon}");
    // preferredKind gives the ID when one is set, otherwise the name in braces, otherwise the type
    // step, as A, B and the root show; nameKind on A, which has no name, gives empty braces.
    EXPECT_EQ(selector::componentKey(h.a, selector::preferredKind), "Save");
    EXPECT_EQ(selector::componentKey(h.b, selector::preferredKind), "{Icon}");
    EXPECT_EQ(selector::componentKey(h.root, selector::preferredKind), selector::typeStep<juce::Component>());
    EXPECT_EQ(selector::componentKey(h.a, selector::nameKind), "{}");
    // Leading '!' marks do not change the kind, and square brackets make a type step.
    EXPECT_EQ(selector::stepKind("!![T]"), selector::typeKind);
    EXPECT_EQ(selector::stepKind("{N}"), selector::nameKind);
    EXPECT_EQ(selector::stepKind("id"), selector::idKind);
    EXPECT_TRUE(selector::isNegated("!x"));
    EXPECT_FALSE(selector::isNegated("x!"));
}

TEST_F(ComponentSelectorTest, RecoloursVisibleFillsAndStrokesOfPaths)
{
    juce::DrawableComposite root;
    juce::DrawablePath painted;
    painted.setFill(juce::Colours::red);
    painted.setStrokeFill(juce::Colours::blue);
    juce::DrawablePath clear;
    clear.setFill(juce::Colours::transparentBlack);
    clear.setStrokeFill(juce::FillType(
        juce::ColourGradient(juce::Colours::transparentBlack, 0, 0, juce::Colours::transparentWhite, 1, 1, false)));
    juce::DrawableRectangle rectangle;
    rectangle.setFill(juce::Colours::red);
    root.addAndMakeVisible(painted);
    root.addAndMakeVisible(clear);
    painted.addAndMakeVisible(rectangle);

    // Only visible fills and strokes of paths are recoloured: the transparent fill and the
    // gradient of transparent colours on 'clear' are expected to stay as they were.
    tavrin::setDrawableShapeColour(&root, juce::Colours::green);

    EXPECT_EQ(painted.getFill(), juce::FillType(juce::Colours::green));
    EXPECT_EQ(painted.getStrokeFill(), juce::FillType(juce::Colours::green));
    EXPECT_TRUE(clear.getFill().isInvisible());
    EXPECT_TRUE(clear.getStrokeFill().isGradient());
    // Only paths are searched for below the root; other shapes are left as they are.
    EXPECT_EQ(rectangle.getFill(), juce::FillType(juce::Colours::red));

    // A root that is a shape itself is recoloured too.
    tavrin::setDrawableShapeColour(&rectangle, juce::Colours::green);
    EXPECT_EQ(rectangle.getFill(), juce::FillType(juce::Colours::green));
}

} // namespace
