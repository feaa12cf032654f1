/*
 * Checks toSingleLineXml against the framework's own single-line writer on random trees, and
 * hasTextBeforeAnElement on fixed cases. A fixed seed gives the same 300 trees on every run. Each
 * output must hold no newline and parse back to an equivalent tree.
 */
#include "plugin/settings/SingleLineXml.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using tavrin::melvora::hasTextBeforeAnElement;
using tavrin::melvora::toSingleLineXml;

// Random trees with text anywhere among the children, long attributes included: the framework's
// writer fails on some of them.
class MixedTrees
{
public:
    explicit MixedTrees(juce::int64 seed) : random(seed) {}

    std::unique_ptr<juce::XmlElement> next(int depthLeft)
    {
        auto element = std::make_unique<juce::XmlElement>(random.nextBool() ? "Preset" : "a");

        for (int i = random.nextInt(5); --i >= 0;)
            element->setAttribute("Tuning" + juce::String(i), text(random.nextInt(40)));

        // At depthLeft 1 no children are added, so a tree built with next(d) is at most d levels
        // deep.
        for (int i = depthLeft <= 1 ? 0 : random.nextInt(4); --i >= 0;)
        {
            // About one child in three gets a text node just before it, which makes the trees that
            // hasTextBeforeAnElement reports.
            if (random.nextInt(3) == 0)
                element->addTextElement(text(1 + random.nextInt(6)));

            element->addChildElement(next(depthLeft - 1).release());
        }

        return element;
    }

private:
    // No carriage return and no white space alone: the parser would not give the same tree back.
    juce::String text(int length)
    {
        static const juce::juce_wchar characters[] = {'a', '<', '>', '&', '"', '\'', '\t', 0x01, 0xE9, 0x4E2D, 0x1F600};
        // Starting from "x" keeps every text non-empty and never white space alone, even when
        // length is 0.
        juce::String s("x");

        for (int i = length; --i >= 0;)
            s << juce::String::charToString(characters[random.nextInt(juce::numElementsInArray(characters))]);

        return s;
    }

    juce::Random random;
};

TEST(SingleLineXml, WritesWhatTheFrameworkWritesAndEveryTreeItCannot)
{
    MixedTrees trees(20261213);
    int mixed = 0;

    for (int n = 0; n < 300; ++n)
    {
        // Depths cycle through 1 to 6, so the shallow leaf-only trees are tested too.
        const auto tree = trees.next(1 + n % 6);
        const auto text = toSingleLineXml(*tree);
        SCOPED_TRACE(text.toStdString());

        EXPECT_FALSE(text.containsChar('\n'));
        const auto parsed = juce::parseXML(text);
        ASSERT_NE(parsed, nullptr);
        EXPECT_TRUE(parsed->isEquivalentTo(tree.get(), false));

        // Only trees with no text before an element must match the framework's bytes exactly.
        if (hasTextBeforeAnElement(*tree))
            ++mixed;
        else
            EXPECT_EQ(text, tree->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()));
    }

    // Makes sure the seed yields enough mixed trees for the round trip to test them.
    EXPECT_GT(mixed, 30);
}

TEST(SingleLineXml, TellsTextBeforeAnElementAtAnyDepth)
{
    const struct
    {
        const char* xml;
        bool expected;
    } cases[] = {
        {"<a/>", false},
        {"<a>t</a>", false},
        {"<a><b/>t</a>", false},
        {"<a>t<b/></a>", true},
        {"<a><b><c>t<d/></c></b></a>", true},
        {"<a><b>t</b><c/></a>", false},
    };

    for (const auto& c : cases)
        EXPECT_EQ(hasTextBeforeAnElement(*juce::parseXML(c.xml)), c.expected) << c.xml;
}

} // namespace
