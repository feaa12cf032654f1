#pragma once

// Numbers from attribute values. A value is one word or a list in "[" "]"; numbers are read as a
// standard input stream reads an int or a float in the classic locale: sign and digits, plus point and
// exponent for a float, up to the first character that cannot continue the number.
//
// Every problem is reported (LayoutDiagnostics.h) and answered with a fallback, never an exception:
// an unreadable number is 0, a wrong count gives zeros (pairs, ranges, borders) or the first number.
// line is the line for list-level messages (normally the attribute name's), name the attribute name.

#include "framework/layout/Token.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrin::Layout
{

int parseIntToken(const Token& token);
float parseFloatToken(const Token& token);

// A scalar (one word) or a bracketed list, as numbers.
std::vector<int> parseIntVector(const std::vector<Token>& values, int line);
std::vector<float> parseFloatVector(const std::vector<Token>& values, int line);

// One number a: (a, a); two numbers: (a, b).
std::pair<int, int> parseIntPair(const std::vector<Token>& values, int line, const std::string& name);
std::pair<float, float> parseFloatPair(const std::vector<Token>& values, int line, const std::string& name);

// The first number; none when the value holds no number at all.
std::optional<int> parseSingleInt(const std::vector<Token>& values, int line, const std::string& name);
std::optional<float> parseSingleFloat(const std::vector<Token>& values, int line, const std::string& name);

// (min, max): one number a gives (a, a), two give (a, the larger of a and b).
std::pair<int, int> parseRange(const std::vector<Token>& values, int line, const std::string& name);

// One number: all sides; two a, b: left and right a, top and bottom b; four: top, left, bottom, right.
juce::BorderSize<int> parseBorder(const std::vector<Token>& values, int line, const std::string& name);

} // namespace tavrin::Layout
