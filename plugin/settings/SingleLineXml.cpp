#include "plugin/settings/SingleLineXml.h"

namespace tavrin::melvora
{

namespace
{
const auto singleLine = juce::XmlElement::TextFormat().singleLine().withoutHeader();

void writeElement(juce::MemoryOutputStream& out, const juce::XmlElement& element)
{
    // Text and sound subtrees go through the framework's writer, so escaping stays its own.
    if (element.isTextElement() || !hasTextBeforeAnElement(element))
    {
        out << element.toString(singleLine);
        return;
    }

    // The start tag: the element without its children, "<tag a=\"...\"/>", less its "/>". The copy is
    // made through the copy constructor, which walks the attributes once (reading them by index would
    // walk the list once per attribute).
    juce::XmlElement startTag(element);
    startTag.deleteAllChildElements();
    const auto empty = startTag.toString(singleLine);
    out << empty.dropLastCharacters(2) << '>';

    for (const auto* child : element.getChildIterator())
        writeElement(out, *child);

    out << "</" << element.getTagName() << '>';
}
} // namespace

bool hasTextBeforeAnElement(const juce::XmlElement& element)
{
    bool textSeen = false;

    for (const auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
        {
            textSeen = true;
            continue;
        }

        if (textSeen || hasTextBeforeAnElement(*child))
            return true;
    }

    return false;
}

juce::String toSingleLineXml(const juce::XmlElement& element)
{
    juce::MemoryOutputStream out;
    writeElement(out, element);
    return out.toUTF8();
}

} // namespace tavrin::melvora
