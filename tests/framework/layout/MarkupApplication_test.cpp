/*
 * Tests applying text markup to a section tree. Names create child sections, braces nest them, and
 * attributes such as width, margin and arrange act on the section just before them. A recorder
 * collects diagnostics of the form "Section markup (line): kind: text", so each test can compare
 * them exactly. The cases cover tree shape, UTF-8 names, and laying out only after non-empty
 * markup. They also cover unknown attributes, constant substitution and <expression> evaluation
 * with loop detection, and stray closing braces. The last cases check clamping of extreme numbers
 * to 999999 and the registry that maps attribute names to handler objects.
 */
#include "framework/layout/AttributeRegistry.h"
#include "framework/layout/BasicArranger.h"
#include "framework/layout/ConstantExpansion.h"
#include "framework/layout/MarkupTokens.h"
#include "framework/layout/Section.h"

#include "tests/framework/layout/DiagnosticRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using namespace tavrin::Layout;
using Constants = std::map<std::string, std::string>;

// Child names, depth first, each followed by its children in braces: "A{B,C},D".
juce::String shape(const Section& section)
{
    // Each child's own children are listed through a recursive call, so the string mirrors the
    // whole subtree.
    juce::StringArray parts;
    for (auto* child : section.getChildren())
        parts.add(child->getName() + (child->getChildren().isEmpty() ? "" : "{" + shape(*child) + "}"));
    return parts.joinIntoString(",");
}

int widthOf(Section* s)
{
    // A missing section gives -1 so it can't be mistaken for a width of 0; a width attribute reads
    // back as minWidth.
    return s == nullptr ? -1 : s->getConstraints().minWidth;
}

TEST(MarkupApplication, BuildsChildrenAndAppliesAttributesToTheSectionBefore)
{
    Section root("root");
    tavrin::test::DiagnosticRecorder recorder;

    // Spaces around = are allowed, and the braces hold the children of ViewSelector.
    root.applyMarkupText("ViewSelector arrange = horizontal width = 75 { Simple, Normal, Advanced }", {});
    root.applyMarkupText("A margin = 5, B", {});
    root.applyMarkupText("C { D, E width = 10 }", {});

    EXPECT_TRUE(recorder.lines.isEmpty()) << recorder.lines.joinIntoString("\n");
    EXPECT_EQ(shape(root), "ViewSelector{Simple,Normal,Advanced},A,B,C{D,E}");
    auto* selector = root.findByPath("ViewSelector");
    // arrange = horizontal sets the arranger's vertical flag to 0.
    EXPECT_EQ(dynamic_cast<BasicArranger*>(selector->getArranger())->vertical, 0);
    EXPECT_EQ(widthOf(selector), 75);
    EXPECT_EQ(root.findByPath("A")->getMargin(), juce::BorderSize<int>(5));
    EXPECT_EQ(widthOf(root.findByPath("C/E")), 10);
    // D was given no width, so its minimum stays 0.
    EXPECT_EQ(widthOf(root.findByPath("C/D")), 0);

    // The same markup again makes a second set of children.
    root.applyMarkupText("A, B", {});
    // The new children are appended after the old ones and never merged with them.
    EXPECT_EQ(shape(root), "ViewSelector{Simple,Normal,Advanced},A,B,C{D,E},A,B");
}

TEST(MarkupApplication, TakesJuceStringsAsUtf8)
{
    Section root("root");
    // The literal is split so that the hex escape \x9f stops there and does not take in the
    // following e, which is also a hex digit.
    const auto name = juce::String(juce::CharPointer_UTF8("Gr\xc3\xb6\xc3\x9f"
                                                          "e"));

    root.applyMarkup(name + " width = 9", {});

    auto* section = root.tryFindByPath(name);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->getConstraints().minWidth, 9);
}

TEST(MarkupApplication, LaysOutOnlyWhenThereIsMarkup)
{
    Section root("root");
    root.setBounds({1, 2, 30, 40});
    juce::Array<juce::Rectangle<int>> layouts;
    // Callback 0 records the root's bounds each time it is laid out.
    root.setBoundsCallback(0, [&layouts](Section* s) { layouts.add(s->getBounds()); });

    // Empty and whitespace-only markup must not trigger any layout.
    for (const auto* text : {"", " \n\t "})
        root.applyMarkupText(text, {});
    EXPECT_TRUE(layouts.isEmpty());

    // Laid out at its position, with its preferred size: here the one child's 30 x 40.
    root.applyMarkupText("A", {});
    ASSERT_FALSE(layouts.isEmpty());
    EXPECT_EQ(layouts.getLast(), juce::Rectangle<int>(1, 2, 30, 40));
    EXPECT_EQ(root.getBounds(), root.getPreferredBounds());
}

TEST(MarkupApplication, ReportsUnknownAttributesAndGoesOn)
{
    Section root("root");
    tavrin::test::DiagnosticRecorder recorder;

    root.applyMarkupText("A colour = red width = 3,\nB margin = 1 2", {});

    EXPECT_EQ(shape(root), "A,B");
    EXPECT_EQ(widthOf(root.findByPath("A")), 3);
    EXPECT_EQ(root.findByPath("B")->getMargin(), juce::BorderSize<int>(1));
    EXPECT_EQ(recorder.lines, juce::StringArray({"Section markup (1): warning: unknown attribute 'colour'",
                                                 "Section markup (2): warning: unknown attribute '2'"}));
}

TEST(MarkupApplication, ReplacesConstantsAndEvaluatesExpressions)
{
    struct Case
    {
        const char* markup;
        Constants constants;
        int width;
        std::vector<const char*> diagnostics;
    };
    // Traces: w becomes <x*2> with x 6, giving 12; w becomes x, which becomes 4 * 2, so <w + 1> is
    // 9; <3/2> is 1.5, cut to 1 with a warning. A failed expression yields three errors in turn,
    // and width stays 0.
    const Case cases[] = {
        {"A width = w", {{"w", "12"}}, 12, {}},
        {"A width = w", {{"w", "<x*2>"}, {"x", "6"}}, 12, {}},
        {"A width = <w + 1>", {{"w", "x"}, {"x", "4 * 2"}}, 9, {}},
        {"A width = <3/2>", {}, 1, {"Section markup (1): warning: value '1.5' may be parsed incorrectly to (int)1"}},
        {"A\nwidth = <w+1>",
         {},
         0,
         {"Section markup (2): error: unknown symbol 'w' in expression <w+1>!",
          "Section markup (2): error: no value tokens for vector",
          "Section markup (2): error: invalid element count for 'width'"}},
        {"A width = <r>",
         {{"r", "[60 60]"}},
         0,
         {"Section markup (1): error: unknown symbol 'r' in expression <r>!",
          "Section markup (1): error: no value tokens for vector",
          "Section markup (1): error: invalid element count for 'width'"}},
        // Evaluator failures are reported like unknown symbols, never applied as 0.
        {"A width = <foo(2)>",
         {},
         0,
         {"Section markup (1): error: unknown symbol 'foo(2)' in expression <foo(2)>!",
          "Section markup (1): error: no value tokens for vector",
          "Section markup (1): error: invalid element count for 'width'"}},
        {"A width = <a>",
         {{"a", "b + 1"}, {"b", "a"}},
         0,
         {"Section markup (1): error: unknown symbol 'a' in expression <a>!",
          "Section markup (1): error: no value tokens for vector",
          "Section markup (1): error: invalid element count for 'width'"}},
        // A constant that reaches itself through plain words ends with a diagnostic.
        {"A width = a",
         {{"a", "b"}, {"b", "a"}},
         0,
         {"Section markup (1): error: constant 'a' refers to itself (a > b > a)",
          "Section markup (1): error: no value tokens for vector",
          "Section markup (1): error: invalid element count for 'width'"}},
        {"A width = s",
         {{"s", "s"}},
         0,
         {"Section markup (1): error: constant 's' refers to itself (s > s)",
          "Section markup (1): error: no value tokens for vector",
          "Section markup (1): error: invalid element count for 'width'"}},
    };

    for (const auto& c : cases)
    {
        // The trace names the markup of whichever case fails.
        SCOPED_TRACE(c.markup);
        Section root("root");
        tavrin::test::DiagnosticRecorder recorder;
        root.applyMarkupText(c.markup, c.constants);
        EXPECT_EQ(widthOf(root.findByPath("A")), c.width);
        EXPECT_EQ(recorder.lines, juce::StringArray(c.diagnostics.data(), static_cast<int>(c.diagnostics.size())));
    }
}

TEST(MarkupApplication, SizesFromListConstants)
{
    Section root("root");
    // The list constant r gives size its two values, and a constant inside a list literal is
    // substituted too.
    root.applyMarkupText("A size = r, B size = [120 rowHeight]", {{"r", "[60 60]"}, {"rowHeight", "40"}});

    EXPECT_EQ(root.findByPath("A")->getConstraints().getSize(true), juce::Rectangle<int>(0, 0, 60, 60));
    EXPECT_EQ(root.findByPath("B")->getConstraints().getSize(true), juce::Rectangle<int>(0, 0, 120, 40));
}

TEST(ConstantExpansion, RecordsTheChainOfConstantsAndTheLineOfUse)
{
    // a resolves through b to 7. The source keeps the chain "a > b", and the line comes from the
    // token where a was used. z names no constant, so it passes through with an empty source.
    const auto expanded = expandConstants({Token(Word, "a", 5), Token(Word, "z", 6)}, {{"a", "b"}, {"b", "7"}});

    ASSERT_EQ(expanded.size(), 2u);
    EXPECT_EQ(expanded[0].text, "7");
    EXPECT_EQ(expanded[0].source, "a > b");
    EXPECT_EQ(expanded[0].line, 5);
    EXPECT_EQ(expanded[1].text, "z");
    EXPECT_EQ(expanded[1].source, "");
}

// Surplus closing braces end at the section the markup was applied to.
TEST(MarkupApplication, NeverClimbsAboveItsSection)
{
    Section root("root");
    auto* target = root.addChildNamed("target");
    tavrin::test::DiagnosticRecorder recorder;

    target->applyMarkupText("A { B } }\n}, C width = 4", {});

    EXPECT_EQ(shape(root), "target{A{B},C}");
    EXPECT_EQ(widthOf(target->findByPath("C")), 4);
    for (const auto* line :
         {"Section markup (1): warning: '}' would close the section the markup is applied to; ignored",
          "Section markup (2): warning: '}' would close the section the markup is applied to; ignored"})
        EXPECT_TRUE(recorder.lines.contains(line)) << line;

    // Attributes with no section before them act on nothing.
    Section lone("lone");
    // The list and width have no section name before them, so lone gets no width and no child.
    lone.applyMarkupText("[1] width = 5", {});
    EXPECT_EQ(widthOf(&lone), 0);
    EXPECT_TRUE(lone.getChildren().isEmpty());
}

// Extreme numbers in markup never overflow a layout sum (the sanitizers would stop the test); limits
// and borders stay within 999999 pixels.
TEST(MarkupApplication, ExtremeNumbersStayWithinTheLimits)
{
    Section root("root");
    tavrin::test::DiagnosticRecorder quiet;
    // The text mixes the largest and smallest 32-bit values. margin -2147483648 is clamped to
    // -999999 and minHeight 2147483647 to 999999.
    root.applyMarkupText("A childSpacerSize=2147483647 childSpacerPlacement=all margin=-2147483648 { "
                         "B margin=2147483647 minHeight=2147483647, C padding=2147483647 { D }, E size=-5 }",
                         {});
    // Setting the bounds lays out the tree with the clamped values, where any sum would overflow
    // if they were not bounded.
    root.setBounds({0, 0, 300, 200});

    auto* a = root.findByPath("A");
    EXPECT_EQ(a->getMargin(), juce::BorderSize<int>(-999999));
    EXPECT_EQ(root.findByPath("A/B")->getConstraints().minHeight, 999999);
    for (auto* s : {&root, a, root.findByPath("A/B"), root.findByPath("A/C/D")})
    {
        const auto preferred = s->getPreferredSize();
        // Negative margins may shrink a preferred size below 0; borders are bounded all the same.
        EXPECT_LE(std::abs(preferred.getWidth()), 5 * 999999);
        EXPECT_LE(std::abs(preferred.getHeight()), 5 * 999999);
        const auto limits = s->getSizeConstraints();
        EXPECT_LE(limits.maxWidth, 999999);
        EXPECT_LE(limits.minHeight, limits.maxHeight);
    }
}

TEST(AttributeRegistry, HoldsOneObjectPerNameAndReplacesOnRegistration)
{
    auto& registry = attributeRegistry();
    // The registry holds exactly one entry for each name in attributeNames.
    EXPECT_EQ(registry.size(), attributeNames.size());
    for (const auto& name : attributeNames)
        EXPECT_NE(registry.at(name), nullptr) << name;
    EXPECT_NE(registry.at("width").get(), registry.at("height").get());

    // A replacement takes effect for the next application; the old object is deleted (ASan checks).
    struct Recording : Attribute
    {
        void apply(Section* section, const Token&, const std::vector<Token>& values) override
        {
            section->setWidth(static_cast<int>(values.size()));
        }
    };
    // The original is released first, so registering the replacement cannot delete it.
    auto* original = registry.at("margin").release();
    registerAttribute("margin", new Recording());
    Section root("root");
    root.applyMarkupText("A margin = [1 2 3]", {});
    // Width 5 shows that apply received five value tokens for [1 2 3].
    EXPECT_EQ(widthOf(root.findByPath("A")), 5);
    // Handing back the original restores margin for the tests that run later.
    EXPECT_EQ(registerAttribute("margin", original), original);
}

} // namespace
