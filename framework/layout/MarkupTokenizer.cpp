/*
 * Splits markup text into word and punctuation tokens in one pass, tagging each with its line.
 * Outside angle brackets blanks end words; inside them they are kept, so '<a + b>' yields one word
 * between the two angle tokens.
 */
#include "framework/layout/MarkupTokens.h"

namespace tavrin::Layout
{
namespace
{
int punctuationType(char c)
{
    switch (c)
    {
    case ',':
        return Comma;
    case '=':
        return Equals;
    case '[':
        return OpenBracket;
    case ']':
        return CloseBracket;
    case '{':
        return OpenBrace;
    case '}':
        return CloseBrace;
    case '<':
        return OpenAngle;
    case '>':
        return CloseAngle;
    default:
        // 0 means no punctuation; the if-initializer in the loop relies on it.
        return 0;
    }
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

std::vector<Token> tokenizeMarkup(const std::string& text)
{
    std::vector<Token> tokens;
    // The word being read. After a blank outside angle brackets it holds blanks that are dropped
    // when the next word starts, so that blanks inside an expression stay part of it.
    std::string word;
    bool blankPending = false;
    bool inAngle = false;
    int line = 1;

    const auto emitWord = [&]
    {
        // While blankPending is set, word holds only blanks that are to be dropped.
        if (!word.empty() && !blankPending)
            tokens.emplace_back(Word, word, line);
    };

    for (const char c : text)
    {
        if (const int type = punctuationType(c))
        {
            emitWord();
            word.clear();
            tokens.emplace_back(type, std::string(1, c), line);
            if (type == OpenAngle)
                inAngle = true;
            else if (type == CloseAngle)
                inAngle = false;
        }
        else if (isBlank(c))
        {
            if (!inAngle)
            {
                if (!blankPending)
                {
                    emitWord();
                    word.clear();
                }
                blankPending = true;
            }
            word += c;
        }
        else
        {
            // Drops the blanks collected after the previous word.
            if (blankPending && !word.empty())
                word.clear();
            word += c;
            blankPending = false;
        }

        // Counted after the character, so a word ended by a line feed keeps the line it stood on.
        if (c == '\n')
            ++line;
    }

    // The last word, when the text does not end in punctuation or a blank.
    emitWord();
    return tokens;
}

} // namespace tavrin::Layout
