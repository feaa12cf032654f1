/*
 * Walks the tokens once through a state machine that re-types each word by its position, drops the
 * angle brackets and reports grammar problems without stopping. Two stacks run beside the state.
 * brackets holds the open '[', '{' and '<', both for matching closers and for the end report.
 * levels tells, for each nesting depth, whether its last section was named without a brace, opened
 * one, or has a named child. checkMarkupTokens feeds take in order, then calls finish once.
 */
#include "framework/layout/LayoutDiagnostics.h"
#include "framework/layout/MarkupTokens.h"

namespace tavrin::Layout
{
namespace
{
enum State
{
    ExpectSection = 0,
    AfterItem = 1,
    AfterAttributeName = 2,
    AfterEquals = 3,
    InExpression = 4,
    InList = 5,
    InListExpression = 6,
    AfterClose = 7,
};

// What the level stack says about the innermost open level.
enum Level
{
    namedWithoutBrace = 0,
    braceOpened = 1,
    childNamed = 2,
};

// A stack whose top reads as "none" when it is empty; popping an empty stack does nothing.
template <typename T>
class LenientStack
{
public:
    void push(T value) { entries.push_back(value); }
    void pop()
    {
        if (!entries.empty())
            entries.pop_back();
    }
    bool topIs(T value) const { return !entries.empty() && entries.back() == value; }
    void setTop(T value)
    {
        if (!entries.empty())
            entries.back() = value;
    }
    bool empty() const { return entries.empty(); }
    T top() const { return entries.back(); }

private:
    std::vector<T> entries;
};

class Checker
{
public:
    explicit Checker(bool valueMode) : state(valueMode ? AfterEquals : ExpectSection)
    {
        // The outer level; the first section name turns it into childNamed.
        levels.push(namedWithoutBrace);
    }

    // Re-types token and says whether it is kept.
    bool take(Token& token);
    void finish(int lastLine);

private:
    void unexpected(const Token& token) const
    {
        reportMarkupProblem("unexpected '" + token.text + "'", token.line, true);
    }

    // Reports but never blocks: callers change state whatever it returns, so checking goes on past
    // a bad token.
    bool accept(const Token& token, std::initializer_list<State> states) const
    {
        for (auto s : states)
            if (s == state)
                return true;
        unexpected(token);
        return false;
    }

    State state;
    LenientStack<char> brackets;
    LenientStack<Level> levels;
};

bool Checker::take(Token& token)
{
    switch (token.type)
    {
    case Word:
        switch (state)
        {
        case ExpectSection:
            token.type = SectionName;
            // The enclosing level now has a named child; the new section keeps its own entry until
            // ',' or '}' ends it or '{' opens it.
            levels.setTop(childNamed);
            levels.push(namedWithoutBrace);
            state = AfterItem;
            break;
        case AfterItem:
        case AfterAttributeName:
            token.type = AttributeName;
            state = AfterAttributeName;
            break;
        case AfterEquals:
            state = AfterItem;
            break;
        case InExpression:
        case InListExpression:
            token.type = Expression;
            break;
        case InList:
            break;
        case AfterClose:
            // Reported only; the word keeps its type and the state stays AfterClose.
            reportMarkupProblem("missing ',' before '" + token.text + "'", token.line, true);
            break;
        }
        return true;

    case Comma:
        accept(token, {AfterItem, AfterClose});
        // An unbraced section ends here, so its entry goes; a braced one was already popped by its
        // '}'.
        if (levels.topIs(namedWithoutBrace))
            levels.pop();
        state = ExpectSection;
        return true;

    case Equals:
        accept(token, {AfterAttributeName});
        state = AfterEquals;
        return true;

    case OpenBracket:
        accept(token, {AfterEquals});
        brackets.push('[');
        state = InList;
        return true;

    case CloseBracket:
        accept(token, {InList});
        if (!brackets.topIs('['))
            reportMarkupProblem("no opening '[' for ']'", token.line, true);
        brackets.pop();
        state = AfterItem;
        return true;

    case OpenBrace:
        accept(token, {AfterItem});
        brackets.push('{');
        levels.setTop(braceOpened);
        state = ExpectSection;
        return true;

    case CloseBrace:
        // Ends an unbraced last child first, such as 'b' in 'a { b }'. Accepted before '}':
        // ExpectSection for '{ }' or a trailing ',', AfterItem after a name or value, and
        // AfterClose after an inner '}'. For example, the outer '}' of 'a { b { c } }' sees
        // childNamed on top.
        if (levels.topIs(namedWithoutBrace))
            levels.pop();
        if (!(state == ExpectSection || state == AfterItem || (state == AfterClose && levels.topIs(childNamed))))
            unexpected(token);
        if (!brackets.topIs('{'))
            reportMarkupProblem("no opening '{' for '}'", token.line, true);
        brackets.pop();
        levels.pop();
        state = AfterClose;
        return true;

    case OpenAngle:
    {
        const auto before = state;
        accept(token, {AfterEquals, InList});
        brackets.push('<');
        state = before == AfterEquals ? InExpression : InListExpression;
        // Angle brackets never reach the output; only the expression words between them do.
        return false;
    }

    case CloseAngle:
    {
        // Kept before accept so the state after '>' is known: a lone expression completes the
        // attribute, one inside a list leaves the list open.
        const auto before = state;
        accept(token, {InExpression, InListExpression});
        brackets.pop();
        state = before == InExpression ? AfterItem : InList;
        return false;
    }

    default:
        return true;
    }
}

void Checker::finish(int lastLine)
{
    if (brackets.empty())
        return;

    // Innermost first, all on the last token's line; a summary line follows, and none is written
    // when nothing was left open.
    while (!brackets.empty())
    {
        reportMarkupProblem(brackets.top() == '{' ? "missing closing '}'" : "missing closing ']'", lastLine, false);
        brackets.pop();
    }
    reportMarkupProblem("one or more closing parentheses were missing", lastLine, true);
}
} // namespace

std::vector<Token> checkMarkupTokens(const std::vector<Token>& tokens, bool valueMode)
{
    std::vector<Token> checked;
    checked.reserve(tokens.size());
    Checker checker(valueMode);

    // Copied because take re-types in place; tokens it rejects are left out.
    for (auto token : tokens)
        if (checker.take(token))
            checked.push_back(std::move(token));

    if (!tokens.empty())
        checker.finish(tokens.back().line);
    return checked;
}

} // namespace tavrin::Layout
