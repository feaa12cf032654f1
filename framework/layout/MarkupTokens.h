#pragma once

// The lexical and grammatical layer of layout markup.
//
// The language: a text is a list of sections separated by ","; a section is a name, any number of
// attributes, and optionally "{", a list of child sections and "}"; an attribute is a name, "=" and a
// value; a value is one word, a list of words and expressions in "[" "]", or an expression in "<" ">".
// Blanks (space, tab, carriage return, line feed) separate words; inside angle brackets the blanks
// between words belong to the expression. Every byte that is neither a blank nor one of , = [ ] { } < >
// is a word character. Lines are counted at line feeds only.
//
// Nothing here stops the caller: each problem is one diagnostic line (LayoutDiagnostics.h) and the
// work goes on with what is there. Message thread; stateless between calls.

#include "framework/layout/Token.h"

#include <vector>

namespace tavrin::Layout
{

// Words and punctuation, in order, each with the line it stands on.
std::vector<Token> tokenizeMarkup(const std::string& text);

// The tokens without the angle brackets, words re-typed as section names, attribute names or
// expressions by their position; problems are reported on the way. valueMode checks the value of
// one attribute (a constant's text), as if an "=" had just been read.
std::vector<Token> checkMarkupTokens(const std::vector<Token>& tokens, bool valueMode);

} // namespace tavrin::Layout
