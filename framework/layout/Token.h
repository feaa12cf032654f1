#pragma once

// One lexical unit of layout markup.

#include <string>
#include <utility>

namespace tavrin::Layout
{

// Single bits, so that sets of types can be tested with masks.
enum TokenType
{
    Word = 1, // a run of word characters; after checking, a value word
    SectionName = 2,
    Comma = 4,
    AttributeName = 8,
    Equals = 16,
    OpenBracket = 32,
    CloseBracket = 64,
    OpenBrace = 128,
    CloseBrace = 256,
    OpenAngle = 512,
    CloseAngle = 1024,
    Expression = 2048, // a word between "<" and ">"
};

struct Token
{
    Token() = default;
    Token(int tokenType, std::string tokenText, int tokenLine)
        : type(tokenType),
          text(std::move(tokenText)),
          line(tokenLine)
    {
    }

    int type = Word;
    std::string text;
    int line = 1; // counted from 1
    // For tokens that replaced a constant: the chain of constant names, outermost first ("a > b").
    std::string source;
};

} // namespace tavrin::Layout
