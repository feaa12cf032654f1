// Randomized markup: the editor's own markups, mutated by a seeded generator for a fixed time, are
// applied to a section tree bound to a component and laid out at random sizes. Nothing may crash or
// hang (the sanitizers watch memory and undefined behaviour), every diagnostic must be well formed,
// and the tree must stay below the section the markup was applied to.
//
// MELVORA_MARKUP_MUTATION_SECONDS sets the budget (default 3 s) and MELVORA_MARKUP_MUTATION_SEED the
// seed (fixed by default), so a failure names the seed and iteration that reproduce it.

#include "framework/layout/Section.h"

#include "tests/framework/binding/MessageThreadFixture.h"
#include "tests/framework/layout/DiagnosticRecorder.h"
#include "tests/framework/layout/EditorMarkups.h"

#include <chrono>
#include <cstdlib>
#include <random>

namespace
{
using tavrin::Layout::Section;
namespace markups = tavrin::test::editorMarkups;

using MarkupMutationTest = tavrin::test::MessageThreadFixture;

// One markup text together with the constants it is applied with.
struct Seed
{
    std::string text;
    markups::Constants constants;
};

std::vector<Seed> seeds()
{
    std::vector<Seed> list{
        {markups::main, markups::mainConstants},
        {markups::learnKeyDetecting, {}},
        {markups::learnKeyResult, {}},
        {markups::pitchMatrix, markups::pitchMatrixConstants},
        {markups::microtuningEditor, {}},
        {markups::popupMenu, markups::popupMenuConstants},
        {markups::popupRow, {}},
    };
    // Each preference panel step is paired with the shared preference constants.
    for (const auto& step : markups::preferencePanel)
        list.push_back({step.markup, markups::preferenceConstants});
    return list;
}

// Words that make mutations reach deeper: attribute names, values, constants, expressions, paths.
const std::vector<std::string> dictionary{
    "width",
    "height",
    "size",
    "margin",
    "padding",
    "relativeSize",
    "maxHeight",
    "minWidth",
    "justification",
    "visibility",
    "collapsed",
    "hidden",
    "arrange",
    "horizontal",
    "childSpacerSize",
    "childSpacerPlacement",
    "all",
    "inBetween",
    "centred",
    "999999",
    "-5",
    "2147483647",
    "0.5",
    "1e9",
    "[1 2 3 4]",
    "[0 30 0 30]",
    "<a*2>",
    "<foo(1)>",
    "<1/0>",
    "<spacerSize + 1>",
    "spacerSize",
    "headerHeight",
    "rotarySize",
    "{ A, B }",
    "}",
    "{",
    "..",
    "*",
    "\n",
    "\xc3\xa4",
    "\xff",
    "=",
};

// All choices come from one mt19937 seeded once, so a given seed replays the same series of
// mutations.
class Mutator
{
public:
    explicit Mutator(unsigned seed) : random(seed) {}

    // Both bounds are inclusive.
    int draw(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    std::string mutate(std::string text)
    {
        // Applies one to six edits in a row to the same text.
        const int steps = draw(1, 6);
        for (int i = 0; i < steps; ++i)
            mutateOnce(text);
        return text;
    }

    markups::Constants mutate(markups::Constants constants)
    {
        // One time in four, a random constant is replaced by its own name, making it refer to
        // itself, or its value is mutated instead.
        if (draw(0, 3) == 0 && !constants.empty())
        {
            auto it = std::next(constants.begin(), draw(0, static_cast<int>(constants.size()) - 1));
            it->second = draw(0, 1) == 0 ? it->first : mutate(it->second);
        }
        // a and b are each added one time in six; when both are present they refer to each other,
        // directly or through an expression.
        if (draw(0, 5) == 0)
            constants["a"] = draw(0, 1) == 0 ? "b" : "<b + 1>";
        if (draw(0, 5) == 0)
            constants["b"] = draw(0, 1) == 0 ? "a" : "<a * 2>";
        return constants;
    }

private:
    // The position may equal the length, which is the end of the text and valid for insert and
    // erase.
    size_t position(const std::string& text) { return static_cast<size_t>(draw(0, static_cast<int>(text.size()))); }

    void mutateOnce(std::string& text)
    {
        const auto at = position(text);
        // erase and substr cut a length of up to 12 at the end of the string, and a position of at
        // most the size never throws.
        const auto length = static_cast<size_t>(draw(0, 12));
        switch (draw(0, 5))
        {
        case 0:
            text.erase(at, length);
            break;
        case 1:
            text.insert(at, text.substr(position(text), length));
            break;
        case 2:
            // Picks one of the ten characters in the literal, indices 0 to 9.
            text.insert(at, 1, ",=[]{}<> \n"[draw(0, 9)]);
            break;
        case 3:
            // at may equal the size, so the guard prevents writing past the end.
            if (at < text.size())
                text[at] = static_cast<char>(draw(1, 255));
            break;
        case 4:
            text.insert(at,
                        " " + dictionary[static_cast<size_t>(draw(0, static_cast<int>(dictionary.size()) - 1))] + " ");
            break;
        default:
        {
            // Deep nesting now and then.
            std::string nested;
            // Opens 1 to 40 nested sections and never closes them.
            for (int depth = draw(1, 40); depth > 0; --depth)
                nested += "N" + std::to_string(depth) + " { ";
            text.insert(at, nested);
            break;
        }
        }
    }

    std::mt19937 random;
};

int countLines(const std::string& text)
{
    // A text with no newline counts as one line.
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

void expectSaneTree(Section& section, Section* parent)
{
    // Every section must point back at the parent it is listed under, and its bounds must not be
    // negative.
    EXPECT_EQ(section.getParent(), parent);
    EXPECT_GE(section.getBounds().getWidth(), 0);
    EXPECT_GE(section.getBounds().getHeight(), 0);
    for (auto* child : section.getChildren())
        expectSaneTree(*child, &section);
}

// The line number of a well-formed diagnostic, else 0.
int lineNumberOf(const juce::String& diagnostic)
{
    // For example, "Section markup (12): error: x" gives 12. The length checks require text after
    // the 10-character "): error: " or the 12-character "): warning: ".
    const juce::String prefix("Section markup (");
    if (!diagnostic.startsWith(prefix))
        return 0;
    const auto rest = diagnostic.substring(prefix.length());
    const auto digits = rest.initialSectionContainingOnly("0123456789");
    const auto after = rest.substring(digits.length());
    // Fewer than 9 digits keeps getIntValue within int range.
    const bool wellFormed = digits.isNotEmpty() && digits.length() < 9 &&
                            ((after.startsWith("): error: ") && after.length() > 10) ||
                             (after.startsWith("): warning: ") && after.length() > 12));
    return wellFormed ? digits.getIntValue() : 0;
}

double budgetSeconds()
{
    const char* setting = std::getenv("MELVORA_MARKUP_MUTATION_SECONDS");
    // A missing setting uses 3 seconds; a non-numeric or non-positive one gives 0 or less from
    // atof and also falls back to 3.
    const double seconds = setting != nullptr ? std::atof(setting) : 3.0;
    return seconds > 0.0 ? seconds : 3.0;
}

unsigned seedNumber()
{
    const char* setting = std::getenv("MELVORA_MARKUP_MUTATION_SEED");
    // The setting is read in base 10; text that doesn't parse gives 0.
    return setting != nullptr ? static_cast<unsigned>(std::strtoul(setting, nullptr, 10)) : 20261212u;
}

TEST_F(MarkupMutationTest, MutatedEditorMarkupsNeverBreakTheTree)
{
    const auto sources = seeds();
    const auto seed = seedNumber();
    Mutator mutator(seed);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(budgetSeconds());
    int iterations = 0;

    // The loop stops at the first failure, so the trace names the iteration that caused it.
    while (std::chrono::steady_clock::now() < deadline && !HasFailure())
    {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", iteration " + std::to_string(iterations));
        const auto& source = sources[static_cast<size_t>(mutator.draw(0, static_cast<int>(sources.size()) - 1))];
        const auto text = mutator.mutate(source.text);
        const auto constants = mutator.mutate(source.constants);

        // A diagnostic may carry a line number taken from a constant's text, so the limit includes
        // the longest constant.
        int maxLine = countLines(text);
        for (const auto& [name, value] : constants)
            maxLine = std::max(maxLine, countLines(value));

        juce::Component host;
        Section root("root", &host);
        // The markup goes under Main rather than root, so anything that climbed above it would
        // show as an extra child of root.
        auto* target = root.addChildNamed("Main");
        {
            tavrin::test::DiagnosticRecorder recorder;
            target->applyMarkupText(text, constants);
            for (const auto& line : recorder.lines)
            {
                const int number = lineNumberOf(line);
                EXPECT_GE(number, 1) << line;
                EXPECT_LE(number, maxLine) << line;
            }
        }

        // Everything stays below the section the markup was applied to.
        EXPECT_EQ(root.getChildren().size(), 1);
        {
            tavrin::test::DiagnosticRecorder quiet;
            // Resizing the host lays out the tree at random sizes from 0 to 600.
            host.setSize(mutator.draw(0, 600), mutator.draw(0, 600));
            // Path lookups with * and .. run under a quiet recorder that collects their
            // diagnostics, which are never checked.
            target->findByPath("*/Root/Up");
            target->findByPath("../Main/*/Label");
        }
        expectSaneTree(root, nullptr);
        ++iterations;
    }

    // Fails if the budget ran out before even one iteration.
    EXPECT_GT(iterations, 0);
    std::printf("markup mutations: %d iterations\n", iterations);
}

} // namespace
