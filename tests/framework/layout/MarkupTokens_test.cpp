/*
 * Tests the markup tokenizer, the checker that retypes tokens and reports problems, and the
 * function that formats those reports. Each tokenizer case is written as the compact string built
 * by describe(), so a whole token list is compared at once. Checker cases install a
 * DiagnosticRecorder before the call and compare every line it collected, in order, against the
 * expected list.
 */
#include "framework/layout/MarkupTokens.h"

#include "tests/framework/layout/DiagnosticRecorder.h"

#include <gtest/gtest.h>

namespace
{
using namespace tavrin::Layout;

// "type:text@line" for each token, joined by blanks: compact enough to read a whole case at once.
std::string describe(const std::vector<Token>& tokens)
{
    // Builds the text by appending to one string, so the result for an empty token list is "",
    // which is what the cases with empty or blank-only input expect.
    std::string text;
    for (const auto& t : tokens)
    {
        // A blank goes only between tokens, never before the first one or after the last.
        if (!text.empty())
            text += ' ';
        text += std::to_string(t.type) + ":" + t.text + "@" + std::to_string(t.line);
    }
    return text;
}

TEST(MarkupTokenizer, CutsWordsAndPunctuationAndCountsLines)
{
    struct Case
    {
        const char* text;
        const char* tokens;
    };
    // Whitespace, including "\r\n", only separates tokens and advances the line count. The text
    // between '<' and '>' stays one word, inner blanks included, and is split only at ','. Bytes
    // that are not ASCII pass through as part of a word.
    const Case cases[] = {
        {"", ""},
        {" \t\r\n ", ""},
        {"A", "1:A@1"},
        {"A margin = 5\n{\n  B\n}", "1:A@1 1:margin@1 16:=@1 1:5@1 128:{@2 1:B@3 256:}@4"},
        {"a=b", "1:a@1 16:=@1 1:b@1"},
        {"a =b", "1:a@1 16:=@1 1:b@1"},
        {"w = <advancedWidth + advancedMargin>", "1:w@1 16:=@1 512:<@1 1:advancedWidth + advancedMargin@1 1024:>@1"},
        {"<a , b  >", "512:<@1 1:a @1 4:,@1 1: b  @1 1024:>@1"},
        {"x\r\ny", "1:x@1 1:y@2"},
        {"Header{[0 30]}", "1:Header@1 128:{@1 32:[@1 1:0@1 1:30@1 64:]@1 256:}@1"},
        {"\xc3\xa4\xff", "1:\xc3\xa4\xff@1"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // SCOPED_TRACE labels a failure with the input text, because every case runs inside this
        // one test.
        EXPECT_EQ(describe(tokenizeMarkup(c.text)), c.tokens);
    }
}

struct CheckCase
{
    const char* text;
    // True checks the tokens as a single value, where "7", "[1 2]" and "<a*2>" are accepted but
    // '=' is still reported.
    bool valueMode;
    std::vector<const char*> diagnostics;
};

// Broken markups and the exact lines they must produce, in order; a clean text produces none.
TEST(MarkupChecker, ReportsEachProblemWithItsLine)
{
    const CheckCase cases[] = {
        {"A margin = 5\n{\n  B\n}", false, {}},
        {"A { B }, C", false, {}},
        {"A margin padding = 1", false, {}},
        {"A { margin = 5 }", false, {"Section markup (1): error: unexpected '='"}},
        {"A { B } C", false, {"Section markup (1): error: missing ',' before 'C'"}},
        {"A }", false, {"Section markup (1): error: no opening '{' for '}'"}},
        {"A {\n\n B",
         false,
         {"Section markup (3): warning: missing closing '}'",
          "Section markup (3): error: one or more closing parentheses were missing"}},
        {"A width = [1 2",
         false,
         {"Section markup (1): warning: missing closing ']'",
          "Section markup (1): error: one or more closing parentheses were missing"}},
        {"A width = <1 + 2",
         false,
         {"Section markup (1): warning: missing closing ']'",
          "Section markup (1): error: one or more closing parentheses were missing"}},
        {"A width = 5 > 3", false, {"Section markup (1): error: unexpected '>'"}},
        {"A, = 3", false, {"Section markup (1): error: unexpected '='"}},
        {"A,\n,", false, {"Section markup (2): error: unexpected ','"}},
        {"A width = 5 ]",
         false,
         {"Section markup (1): error: unexpected ']'", "Section markup (1): error: no opening '[' for ']'"}},
        {"A {\n}\n}", false, {"Section markup (3): error: no opening '{' for '}'"}},
        {"A width\n}",
         false,
         {"Section markup (2): error: unexpected '}'", "Section markup (2): error: no opening '{' for '}'"}},
        {"A [",
         false,
         {"Section markup (1): error: unexpected '['", "Section markup (1): warning: missing closing ']'",
          "Section markup (1): error: one or more closing parentheses were missing"}},
        {"A = {",
         false,
         {"Section markup (1): error: unexpected '='", "Section markup (1): error: unexpected '{'",
          "Section markup (1): warning: missing closing '}'",
          "Section markup (1): error: one or more closing parentheses were missing"}},
        {"A <",
         false,
         {"Section markup (1): error: unexpected '<'", "Section markup (1): warning: missing closing ']'",
          "Section markup (1): error: one or more closing parentheses were missing"}},
        {"[1 2]", true, {}},
        {"7", true, {}},
        {"<a*2>", true, {}},
        {"a = b", true, {"Section markup (1): error: unexpected '='"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The recorder collects the lines reported while it exists, so it must be created before
        // the check runs.
        tavrin::test::DiagnosticRecorder recorder;
        // The retyped tokens are discarded here; only the diagnostics are compared.
        checkMarkupTokens(tokenizeMarkup(c.text), c.valueMode);
        EXPECT_EQ(recorder.lines, juce::StringArray(c.diagnostics.data(), static_cast<int>(c.diagnostics.size())));
    }
}

TEST(MarkupChecker, TypesWordsByPositionAndDropsAngleBrackets)
{
    tavrin::test::DiagnosticRecorder recorder;

    // The expected string shows how types change by position: section names become 2, words before
    // '=' become 8, and a word after '=' stays 1. Angle-bracket contents become one 2048 token,
    // and the '<' and '>' tokens are dropped.
    const auto checked =
        checkMarkupTokens(tokenizeMarkup("A margin = [0 <x + 1>] width = <w>, B { C size = r }"), false);

    EXPECT_EQ(describe(checked), "2:A@1 8:margin@1 16:=@1 32:[@1 1:0@1 2048:x + 1@1 64:]@1 8:width@1 16:=@1 "
                                 "2048:w@1 4:,@1 2:B@1 128:{@1 2:C@1 8:size@1 16:=@1 1:r@1 256:}@1");
    EXPECT_TRUE(recorder.lines.isEmpty());
}

TEST(MarkupDiagnostics, FormatsTheLineAndGoesToTheInstalledSink)
{
    tavrin::test::DiagnosticRecorder recorder;

    // The third argument picks the kind of message: false prints "warning" and true prints
    // "error", each after the line in parentheses.
    reportMarkupProblem("missing closing '}'", 3, false);
    reportMarkupProblem("unexpected '='", 12, true);

    EXPECT_EQ(recorder.lines, juce::StringArray({"Section markup (3): warning: missing closing '}'",
                                                 "Section markup (12): error: unexpected '='"}));
}

} // namespace
