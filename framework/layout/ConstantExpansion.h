#pragma once

// Replaces constants in the value tokens of one attribute. A value word that names a constant is
// replaced by the constant's value (itself markup: a word, a list or an expression), recursively; an
// expression in angle brackets is evaluated with juce::Expression, its symbols being constants whose
// values are formulas in turn. Replacement tokens carry the line of the word they replaced and the
// chain of constant names that produced them.
//
// Problems are reported (LayoutDiagnostics.h) and the failing token yields nothing: an unknown
// symbol, an expression the evaluator rejects (unknown function, symbols referring to each other
// without end) and a constant whose value refers back to itself through plain words. Problems inside
// a constant's value are numbered by lines of that value.

#include "framework/layout/Token.h"

#include <map>
#include <string>
#include <vector>

namespace tavrin::Layout
{

std::vector<Token> expandConstants(const std::vector<Token>& tokens,
                                   const std::map<std::string, std::string>& constants);

} // namespace tavrin::Layout
