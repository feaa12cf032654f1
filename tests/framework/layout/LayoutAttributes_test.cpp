/*
 * Tests the markup value parsers and the layout attributes that apply markup values to a Section.
 * valueTokens turns value text into the tokens an attribute receives. applyTo runs one attribute
 * class on a section under a DiagnosticRecorder and returns the lines it caused, so each case
 * checks both the section's new state and the exact warnings and errors. Malformed values are
 * expected to produce an error line, often together with a zero or empty fallback.
 */
#include "framework/layout/BasicArranger.h"
#include "framework/layout/LayoutAttributes.h"
#include "framework/layout/MarkupTokens.h"
#include "framework/layout/Section.h"
#include "framework/layout/ValueParsers.h"

#include "tests/framework/layout/DiagnosticRecorder.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace tavrin::Layout;

// The value tokens of "name = value" as the markup walk hands them to an attribute (angle
// brackets dropped), with the name on line 1.
std::vector<Token> valueTokens(const std::string& value)
{
    return checkMarkupTokens(tokenizeMarkup(value), true);
}

template <typename AttributeType>
juce::StringArray applyTo(Section& section, const std::string& name, const std::string& value)
{
    tavrin::test::DiagnosticRecorder recorder;
    // A fresh attribute object for each call, so nothing carries over between applications.
    AttributeType attribute;
    attribute.apply(&section, Token(AttributeName, name, 1), valueTokens(value));
    return recorder.lines;
}

TEST(ValueParsers, ReadNumbersAndWarnWhenTheTextSaysMore)
{
    struct Case
    {
        Token token;
        bool asFloat;
        float expected;
        const char* diagnostic; // "" for none
    };
    // A token that came from a constant keeps the constant's name in source, which the warning
    // then quotes.
    Token fromConstant(Word, "2.5", 4);
    fromConstant.source = "spacer";
    // A number followed by leftover text, such as '12px' or '2.5' read as an int, warns and keeps
    // the number. Text with no leading number, or one beyond int's range, is an error and gives 0.
    // A float whose shortest form differs from the text, '0.80' read as 0.8, also warns.
    const Case cases[] = {
        {{Word, "12", 1}, false, 12, ""},
        {{Word, "-7", 1}, false, -7, ""},
        {{Word, "12px", 2},
         false,
         12,
         "Section markup (2): warning: value '12px' may be parsed incorrectly to (int)12"},
        {{Word, "abc", 3}, false, 0, "Section markup (3): error: value 'abc' could not be parsed as int"},
        {{Word, "99999999999", 1},
         false,
         0,
         "Section markup (1): error: value '99999999999' could not be parsed as int"},
        {fromConstant, false, 2,
         "Section markup (4): warning: value '2.5' (constant 'spacer') may be parsed incorrectly to (int)2"},
        {{Word, "0.5", 1}, true, 0.5f, ""},
        {{Word, "0.80", 1},
         true,
         0.8f,
         "Section markup (1): warning: value '0.80' may be parsed incorrectly to (float)0.8"},
        {{Word, "x1", 1}, true, 0, "Section markup (1): error: value 'x1' could not be parsed as float"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.token.text);
        tavrin::test::DiagnosticRecorder recorder;
        // Both parsers share one float column, so the int result is widened for the comparison.
        const float value = c.asFloat ? parseFloatToken(c.token) : static_cast<float>(parseIntToken(c.token));
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(recorder.lines,
                  std::string(c.diagnostic).empty() ? juce::StringArray() : juce::StringArray(c.diagnostic));
    }
}

TEST(ValueParsers, ShapeBordersPairsAndRanges)
{
    tavrin::test::DiagnosticRecorder recorder;

    EXPECT_EQ(parseBorder(valueTokens("5"), 1, "margin"), juce::BorderSize<int>(5));
    // juce::BorderSize takes top, left, bottom, right, so '[4 0]' gives 4 to left and right and 0
    // to top and bottom, while four values go in that same order.
    EXPECT_EQ(parseBorder(valueTokens("[4 0]"), 1, "margin"), juce::BorderSize<int>(0, 4, 0, 4));
    EXPECT_EQ(parseBorder(valueTokens("[3 1 2 1]"), 1, "margin"), juce::BorderSize<int>(3, 1, 2, 1));
    EXPECT_EQ(parseIntPair(valueTokens("16"), 1, "size"), std::make_pair(16, 16));
    // A maximum below the minimum comes back equal to the minimum: '[2 1]' gives (2, 2).
    EXPECT_EQ(parseRange(valueTokens("[2 1]"), 1, "childSpacerSize"), std::make_pair(2, 2));
    EXPECT_TRUE(parseIntVector(valueTokens("[]"), 1).empty());
    EXPECT_TRUE(recorder.lines.isEmpty());

    EXPECT_EQ(parseBorder(valueTokens("[1 2 3]"), 7, "margin"), juce::BorderSize<int>());
    EXPECT_EQ(parseRange(valueTokens("[1 2 3 4]"), 7, "childSpacerSize"), std::make_pair(0, 0));
    EXPECT_TRUE(parseIntVector({Token(Word, "1", 1), Token(Word, "2", 1)}, 8).empty());
    EXPECT_EQ(parseIntVector({Token(OpenBracket, "[", 1)}, 9), std::vector<int>{0});
    EXPECT_EQ(recorder.lines, juce::StringArray({
                                  "Section markup (7): error: invalid element count for 'margin'",
                                  "Section markup (7): error: invalid element count for 'childSpacerSize'",
                                  "Section markup (8): error: expected square brackets",
                                  "Section markup (9): error: expected scalar",
                                  "Section markup (1): error: value '[' could not be parsed as int",
                              }));
}

TEST(LayoutAttributes, SetSizesOfTheSection)
{
    Section s("s");

    EXPECT_TRUE(applyTo<DimensionAttribute>(s, "width", "75").isEmpty());
    // working(false) is the width range and working(true) the height range; 'width' sets both
    // ends.
    EXPECT_EQ(s.getConstraints().working(false), (SizeRange{75, 75}));
    EXPECT_TRUE(applyTo<DimensionAttribute>(s, "width", "[75]").isEmpty());
    EXPECT_EQ(applyTo<DimensionAttribute>(s, "width", "[80 90]"),
              juce::StringArray("Section markup (1): error: invalid element count for 'width'"));
    // The two-value width is reported as an error, yet the width afterwards is 80, so the first
    // value is still applied.
    EXPECT_EQ(s.getConstraints().working(false), (SizeRange{80, 80}));
    EXPECT_EQ(applyTo<DimensionAttribute>(s, "height", "12.5"),
              juce::StringArray("Section markup (1): warning: value '12.5' may be parsed incorrectly to (int)12"));
    EXPECT_EQ(s.getConstraints().working(true), (SizeRange{12, 12}));
    applyTo<DimensionAttribute>(s, "maxHeight", "10");
    // A maximum below the current minimum pulls the minimum down (12..12 becomes 10..10), and a
    // minimum above the maximum raises it (80..80 becomes 90..90).
    EXPECT_EQ(s.getConstraints().working(true), (SizeRange{10, 10}));
    applyTo<DimensionAttribute>(s, "minWidth", "90");
    EXPECT_EQ(s.getConstraints().working(false), (SizeRange{90, 90}));

    // No number at all leaves the section as it was.
    EXPECT_EQ(applyTo<DimensionAttribute>(s, "width", ""),
              juce::StringArray({"Section markup (1): error: no value tokens for vector",
                                 "Section markup (1): error: invalid element count for 'width'"}));
    EXPECT_EQ(s.getConstraints().working(false), (SizeRange{90, 90}));
    applyTo<DimensionAttribute>(s, "width", "abc");
    // 'abc' parses as 0, which is applied, unlike the empty value just above.
    EXPECT_EQ(s.getConstraints().working(false), (SizeRange{0, 0}));

    applyTo<SizeAttribute>(s, "size", "[120 40]");
    // getSize(false) gives the minimum width and height, getSize(true) the maximum.
    EXPECT_EQ(s.getConstraints().getSize(false), juce::Rectangle<int>(0, 0, 120, 40));
    applyTo<SizeAttribute>(s, "maxSize", "[100 50]");
    EXPECT_EQ(s.getConstraints().getSize(true), juce::Rectangle<int>(0, 0, 100, 50));
    applyTo<SizeAttribute>(s, "minSize", "[10 5]");
    EXPECT_EQ(s.getConstraints().getSize(false), juce::Rectangle<int>(0, 0, 10, 5));

    applyTo<RelativeSizeAttribute>(s, "relativeSize", "[0.8 0.5]");
    EXPECT_EQ(s.getConstraints().fractions(false), (FractionRange{0.8f, 0.8f}));
    EXPECT_EQ(s.getConstraints().fractions(true), (FractionRange{0.5f, 0.5f}));
    applyTo<RelativeDimensionAttribute>(s, "maxRelativeHeight", "0.25");
    // fractions(true) is the vertical (min, max); unlike the pixel sizes, a maximum below the
    // minimum is kept as given here.
    EXPECT_EQ(s.getConstraints().fractions(true), (FractionRange{0.5f, 0.25f}));

    // A name the class does not serve changes nothing.
    const auto before = s.getConstraints();
    applyTo<DimensionAttribute>(s, "size", "5");
    applyTo<SizeAttribute>(s, "width", "5");
    EXPECT_EQ(s.getConstraints(), before);

    applyTo<MarginAttribute>(s, "margin", "[0 30 0 0]");
    EXPECT_EQ(s.getMargin(), juce::BorderSize<int>(0, 30, 0, 0));
    applyTo<PaddingAttribute>(s, "padding", "2");
    EXPECT_EQ(s.getPadding(), juce::BorderSize<int>(2));
}

TEST(LayoutAttributes, LookUpNamesAndReportUnknownOnes)
{
    Section s("s");

    applyTo<JustificationAttribute>(s, "justification", "centredLeft");
    // In juce::Justification, centredLeft is left (1) plus verticallyCentred (32).
    EXPECT_EQ(s.getJustification(), 33);
    EXPECT_EQ(applyTo<JustificationAttribute>(s, "justification", "middle"),
              juce::StringArray("Section markup (1): error: invalid value 'middle' for juce::Justification"));
    // An unknown name is reported and resets the value to 0 instead of keeping centredLeft;
    // visibility likewise falls back to visible.
    EXPECT_EQ(s.getJustification(), 0);

    applyTo<VisibilityAttribute>(s, "visibility", "collapsed");
    EXPECT_EQ(s.getVisibility(), collapsed);
    EXPECT_EQ(applyTo<VisibilityAttribute>(s, "visibility", "gone"),
              juce::StringArray("Section markup (1): error: invalid value 'gone' for tavrin::Layout::Visibility"));
    EXPECT_EQ(s.getVisibility(), visible);
    EXPECT_EQ(applyTo<VisibilityAttribute>(s, "visibility", ""),
              juce::StringArray("Section markup (1): error: invalid element count for tavrin::Layout::Visibility"));

    auto& arranger = *dynamic_cast<BasicArranger*>(s.getArranger());
    applyTo<ArrangeAttribute>(s, "arrange", "horizontal");
    // vertical is an int flag, and 0 means horizontal.
    EXPECT_EQ(arranger.vertical, 0);
    EXPECT_EQ(applyTo<ArrangeAttribute>(s, "arrange", "\n\ndiagonal"),
              juce::StringArray("Section markup (3): error: invalid value 'diagonal' for 'arrange'"));
    // Unlike justification, an unknown arrange value leaves the previous orientation in place.
    EXPECT_EQ(arranger.vertical, 0);
}

TEST(LayoutAttributes, SetTheArrangersSpacers)
{
    struct Case
    {
        std::vector<std::pair<const char*, const char*>> attributes;
        int min;
        int max;
        int placement;
    };
    // Without a size attribute the spacer range stays at 0 to 999999. A size of 0 comes with
    // placement 0 and '[2 1]' with placement 1, and the result is the same whichever of the two
    // attributes comes first.
    const Case cases[] = {
        {{{"childSpacerSize", "7"}, {"childSpacerPlacement", "beforeAndAfter"}}, 7, 7, 6},
        {{{"childSpacerPlacement", "beforeAndAfter"}, {"childSpacerSize", "7"}}, 7, 7, 6},
        {{{"childSpacerSize", "[2 1]"}}, 2, 2, 1},
        {{{"childSpacerSize", "0"}}, 0, 0, 0},
        {{{"childSpacerPlacement", "[before after]"}}, 0, 999999, 6}, // and two errors, for "[" and "]"
        {{{"childSpacerPlacement", "all"}}, 0, 999999, 7},
    };

    for (const auto& c : cases)
    {
        Section s("s");
        for (const auto& [name, value] : c.attributes)
        {
            SCOPED_TRACE(std::string(name) + " = " + value);
            if (std::string(name) == "childSpacerSize")
                applyTo<ChildSpacerSizeAttribute>(s, name, value);
            else
                applyTo<ChildSpacerPlacementAttribute>(s, name, value);
        }
        const auto& arranger = *dynamic_cast<BasicArranger*>(s.getArranger());
        EXPECT_EQ(arranger.childSpacerMinSize, c.min);
        EXPECT_EQ(arranger.childSpacerMaxSize, c.max);
        EXPECT_EQ(arranger.childSpacerPlacement, c.placement);
    }

    Section s("s");
    EXPECT_EQ(applyTo<ChildSpacerPlacementAttribute>(s, "childSpacerPlacement", "sideways"),
              juce::StringArray("Section markup (1): error: invalid value 'sideways' for 'childSpacerPlacement'"));

    // With no arranger, each arranger attribute only warns and changes nothing.
    s.setArranger(nullptr);
    const auto warning = [](const char* name)
    {
        return juce::StringArray("Section markup (1): warning: setting '" + juce::String(name) +
                                 "' is only supported if the Section has an arranger of type BasicArranger");
    };
    EXPECT_EQ(applyTo<ArrangeAttribute>(s, "arrange", "vertical"), warning("arrange"));
    EXPECT_EQ(applyTo<ChildSpacerSizeAttribute>(s, "childSpacerSize", "3"), warning("childSpacerSize"));
    EXPECT_EQ(applyTo<ChildSpacerPlacementAttribute>(s, "childSpacerPlacement", "all"),
              warning("childSpacerPlacement"));
}

} // namespace
