/*
 * Turns attribute value tokens into ints, floats, pairs, ranges and borders. parseNumber reads one
 * token, and parseVector applies it to a scalar or to each token inside brackets. The pair,
 * single, range and border readers then shape the resulting vector by its length. Each problem
 * goes to reportMarkupProblem and yields a fallback value instead of stopping.
 */
#include "framework/layout/ValueParsers.h"

#include "framework/layout/LayoutDiagnostics.h"

#include <locale>
#include <sstream>

namespace tavrin::Layout
{
namespace
{
template <typename Number>
Number parseNumber(const Token& token, const char* typeName)
{
    // Adds to every message the chain of constant names that the token replaced, if it replaced
    // any.
    const auto suffix = token.source.empty() ? std::string() : " (constant '" + token.source + "')";

    std::istringstream in(token.text);
    // The classic locale fixes the decimal point and grouping whatever the global locale is, and
    // the same holds for the output stream below.
    in.imbue(std::locale::classic());
    Number number{};
    in >> number;
    if (in.fail() || in.bad())
    {
        reportMarkupProblem("value '" + token.text + "'" + suffix + " could not be parsed as " + typeName, token.line,
                            true);
        return Number{};
    }

    // Printing the number back and comparing it catches text the stream took only in part or
    // rewrote: '12px' reads as 12, '1.50' prints as 1.5 and '007' as 7. Each is reported but still
    // returned.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << number;
    if (out.str() != token.text)
        reportMarkupProblem("value '" + token.text + "'" + suffix + " may be parsed incorrectly to (" + typeName + ")" +
                                out.str(),
                            token.line, false);
    return number;
}

template <typename Number, typename ParseToken>
std::vector<Number> parseVector(const std::vector<Token>& values, int line, ParseToken parseToken)
{
    if (values.empty())
    {
        reportMarkupProblem("no value tokens for vector", line, true);
        return {};
    }

    if (values.size() == 1)
    {
        // A lone non-word token is reported but still parsed, so a lone bracket gives 0 with a
        // second report.
        if (values.front().type != Word)
            reportMarkupProblem("expected scalar", line, true);
        return {parseToken(values.front())};
    }

    if (values.front().type != OpenBracket || values.back().type != CloseBracket)
    {
        reportMarkupProblem("expected square brackets", line, true);
        return {};
    }

    std::vector<Number> numbers;
    // Every token strictly between the first and the last is parsed, so '[' ']' alone gives an
    // empty vector with no report here.
    for (size_t i = 1; i + 1 < values.size(); ++i)
        numbers.push_back(parseToken(values[i]));
    return numbers;
}

void reportCount(int line, const std::string& name)
{
    reportMarkupProblem("invalid element count for '" + name + "'", line, true);
}

template <typename Number>
std::pair<Number, Number> pairOf(const std::vector<Number>& numbers, int line, const std::string& name)
{
    if (numbers.size() == 1)
        return {numbers[0], numbers[0]};
    if (numbers.size() == 2)
        return {numbers[0], numbers[1]};
    reportCount(line, name);
    // Any other count, none included, is reported and gives (0, 0).
    return {};
}

template <typename Number>
std::optional<Number> firstOf(const std::vector<Number>& numbers, int line, const std::string& name)
{
    // Two or more numbers are reported, but the first is still returned, so '[3 4]' gives 3.
    if (numbers.size() != 1)
        reportCount(line, name);
    if (numbers.empty())
        return std::nullopt;
    return numbers[0];
}
} // namespace

int parseIntToken(const Token& token)
{
    return parseNumber<int>(token, "int");
}

float parseFloatToken(const Token& token)
{
    return parseNumber<float>(token, "float");
}

std::vector<int> parseIntVector(const std::vector<Token>& values, int line)
{
    return parseVector<int>(values, line, parseIntToken);
}

std::vector<float> parseFloatVector(const std::vector<Token>& values, int line)
{
    return parseVector<float>(values, line, parseFloatToken);
}

std::pair<int, int> parseIntPair(const std::vector<Token>& values, int line, const std::string& name)
{
    return pairOf(parseIntVector(values, line), line, name);
}

std::pair<float, float> parseFloatPair(const std::vector<Token>& values, int line, const std::string& name)
{
    return pairOf(parseFloatVector(values, line), line, name);
}

std::optional<int> parseSingleInt(const std::vector<Token>& values, int line, const std::string& name)
{
    return firstOf(parseIntVector(values, line), line, name);
}

std::optional<float> parseSingleFloat(const std::vector<Token>& values, int line, const std::string& name)
{
    return firstOf(parseFloatVector(values, line), line, name);
}

std::pair<int, int> parseRange(const std::vector<Token>& values, int line, const std::string& name)
{
    const auto [min, max] = parseIntPair(values, line, name);
    // A maximum below the minimum is raised to it, so '[5 2]' gives (5, 5).
    return {min, std::max(min, max)};
}

juce::BorderSize<int> parseBorder(const std::vector<Token>& values, int line, const std::string& name)
{
    const auto n = parseIntVector(values, line);
    switch (n.size())
    {
    case 1:
        return juce::BorderSize<int>(n[0]);
    case 2:
        // BorderSize takes top, left, bottom and right in that order, so '[4 8]' gives top and
        // bottom 8, left and right 4.
        return {n[1], n[0], n[1], n[0]};
    case 4:
        return {n[0], n[1], n[2], n[3]};
    default:
        // Three numbers, more than four, or none are reported and give a zero border.
        reportCount(line, name);
        return {};
    }
}

} // namespace tavrin::Layout
