/*
 * Expands the constant names and angle-bracket expressions in one attribute's value tokens.
 * expandConstants starts a recursive walk with an empty chain of names. A word that names a
 * constant is replaced by that constant's value, which is tokenized and expanded in turn. An
 * expression is evaluated through ConstantsScope, which parses each symbol's value as a formula
 * only when the evaluator asks for it. Every failure inside evaluate is thrown as
 * std::invalid_argument and reported there, so the failing token adds nothing to the output.
 */
#include "framework/layout/ConstantExpansion.h"

#include "framework/layout/LayoutDiagnostics.h"
#include "framework/layout/MarkupText.h"
#include "framework/layout/MarkupTokens.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <stdexcept>

namespace tavrin::Layout
{
namespace
{
using Constants = std::map<std::string, std::string>;

// Symbols of an expression are constants; a constant's value is parsed as a formula in turn.
struct ConstantsScope : juce::Expression::Scope
{
    // The scope holds a reference, so the map must outlive every evaluation made through it.
    explicit ConstantsScope(const Constants& map) : constants(map) {}

    juce::Expression getSymbolValue(const juce::String& symbol) const override
    {
        // A missing symbol is thrown by name; evaluate catches it and reports it as an unknown
        // symbol.
        const auto found = constants.find(symbol.toStdString());
        if (found == constants.end())
            throw std::invalid_argument(symbol.toStdString());

        juce::String parseError;
        // A value that does not parse as a formula is reported under the constant's name, not
        // under the expression's text.
        juce::Expression value(toJuceString(found->second), parseError);
        if (parseError.isNotEmpty())
            throw std::invalid_argument(found->first);
        return value;
    }

    const Constants& constants;
};

void reportUnknownSymbol(const std::string& symbol, const Token& expression)
{
    reportMarkupProblem("unknown symbol '" + symbol + "' in expression <" + expression.text + ">!", expression.line,
                        true);
}

void evaluate(const Token& expression, const Constants& constants, std::vector<Token>& out)
{
    try
    {
        juce::String error;
        const juce::Expression parsed(toJuceString(expression.text), error);
        if (error.isNotEmpty())
            throw std::invalid_argument(expression.text);

        const double value = parsed.evaluate(ConstantsScope(constants), error);
        // The evaluator's own failures name no symbol we could report; the whole expression stands in.
        if (error.isNotEmpty())
            throw std::invalid_argument(expression.text);

        // The number becomes a single Word token on the expression's line.
        out.emplace_back(Word, juce::String(value, 0, false).toStdString(), expression.line);
    }
    catch (const std::invalid_argument& failure)
    {
        reportUnknownSymbol(failure.what(), expression);
    }
}

void expand(const std::vector<Token>& tokens, const Constants& constants, std::vector<std::string>& chain,
            std::vector<Token>& out)
{
    for (const auto& token : tokens)
    {
        if (token.type == Expression)
        {
            evaluate(token, constants, out);
            continue;
        }

        // Only Word tokens are looked up; every other type is copied through unchanged.
        const auto found = token.type == Word ? constants.find(token.text) : constants.end();
        if (found == constants.end())
        {
            out.push_back(token);
            continue;
        }

        // For example, with chain {a, b} and b's value naming a, the report reads "(a > b > a)",
        // and that word is dropped.
        if (std::find(chain.begin(), chain.end(), found->first) != chain.end())
        {
            std::string cycle;
            for (const auto& name : chain)
                cycle += name + " > ";
            reportMarkupProblem("constant '" + found->first + "' refers to itself (" + cycle + found->first + ")",
                                token.line, true);
            continue;
        }

        // The name is pushed only for the recursive call and popped afterwards, so a constant used
        // twice side by side, as in "w w", expands both times.
        chain.push_back(found->first);
        std::vector<Token> replacement;
        expand(checkMarkupTokens(tokenizeMarkup(found->second), true), constants, chain, replacement);
        chain.pop_back();

        for (auto& t : replacement)
        {
            // Sources build up from the outside in. If a's value names b and b's value is "5", the
            // inner call tags 5 with "b" and this level turns it into "a > b".
            t.source = t.source.empty() ? found->first : found->first + " > " + t.source;
            // Every replacement token takes the line of the word it replaced, whatever line it
            // came from inside the value.
            t.line = token.line;
            out.push_back(std::move(t));
        }
    }
}
} // namespace

std::vector<Token> expandConstants(const std::vector<Token>& tokens, const Constants& constants)
{
    std::vector<Token> out;
    std::vector<std::string> chain;
    expand(tokens, constants, chain, out);
    return out;
}

} // namespace tavrin::Layout
