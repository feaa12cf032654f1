/*
 * Applies layout markup to a section. The markup is tokenized and checked, then walked with a
 * stack of open braces. Section names add children to the innermost open section, braces push and
 * pop that stack, and each attribute collects its value tokens. The constants in those values are
 * expanded before the registry's attribute class applies them to the last named section. Finally,
 * the innermost section still open is laid out at its preferred bounds.
 */
#include "framework/layout/AttributeRegistry.h"
#include "framework/layout/ConstantExpansion.h"
#include "framework/layout/LayoutDiagnostics.h"
#include "framework/layout/MarkupText.h"
#include "framework/layout/MarkupTokens.h"
#include "framework/layout/Section.h"

namespace tavrin::Layout
{
namespace
{
// This is a bit mask of the token types that may belong to an attribute value; its run ends at the
// first token outside it.
constexpr int valueTypes = Word | Equals | OpenBracket | CloseBracket | OpenAngle | CloseAngle | Expression;
} // namespace

void Section::applyMarkupText(std::string markup, const std::map<std::string, std::string>& constants)
{
    auto tokens = tokenizeMarkup(markup);
    if (tokens.empty())
        return;
    tokens = checkMarkupTokens(tokens, false);

    const auto& registry = attributeRegistry();
    // The open braces, innermost last; the walk never climbs above this section.
    std::vector<Section*> open{this};
    Section* last = nullptr;

    for (size_t i = 0; i < tokens.size(); ++i)
    {
        const auto& token = tokens[i];
        switch (token.type)
        {
        case SectionName:
            // The new child is added to the innermost open section and becomes the target for the
            // attributes that follow.
            last = open.back()->addChildNamed(toJuceString(token.text));
            break;

        case OpenBrace:
            // A brace opens the last named section; with none yet, it reopens the current one.
            open.push_back(last != nullptr ? last : open.back());
            break;

        case CloseBrace:
            // The bottom entry is this section, so an extra '}' can never pop it.
            if (open.size() > 1)
                open.pop_back();
            else
                reportMarkupProblem("'}' would close the section the markup is applied to; ignored", token.line, false);
            break;

        case AttributeName:
        {
            const auto found = registry.find(token.text);
            if (found == registry.end())
            {
                reportMarkupProblem("unknown attribute '" + token.text + "'", token.line, false);
                break;
            }

            std::vector<Token> values;
            // An attribute without '=' is applied with an empty value list.
            if (i + 1 < tokens.size() && tokens[i + 1].type == Equals)
            {
                ++i;
                while (i + 1 < tokens.size() && (tokens[i + 1].type & valueTypes) != 0)
                {
                    ++i;
                    // Angle brackets are dropped here; only the Expression token between them is
                    // kept.
                    if (tokens[i].type != OpenAngle && tokens[i].type != CloseAngle)
                        values.push_back(tokens[i]);
                }
            }

            // An attribute before any section name has nothing to act on.
            if (last != nullptr)
                found->second->apply(last, token, expandConstants(values, constants));
            break;
        }

        default:
            break;
        }
    }

    // With balanced braces this is the section the markup was applied to; otherwise it is the
    // innermost section left open.
    open.back()->setBounds(open.back()->getPreferredBounds());
}

void Section::applyMarkup(juce::String markup, const std::map<std::string, std::string>& constants)
{
    applyMarkupText(markup.toStdString(), constants);
}

} // namespace tavrin::Layout
