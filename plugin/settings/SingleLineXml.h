#pragma once

// An element's single-line text, as juce::PropertySet::setValue stores an element: no declaration,
// no line breaks, attributes and text escaped as the framework escapes them. The framework's own
// single-line writer (JUCE 7.0.5) switches to its indented form for an element that follows a text
// node and then writes its missing line break, a null pointer, when that element has children or
// long attributes; this one writes every element on the one line, and for every tree the framework
// writes without failing, the same text.
//
// Any thread. Allocates; recursion one level per nested element.

#include <juce_core/juce_core.h>

namespace tavrin::melvora
{

juce::String toSingleLineXml(const juce::XmlElement& element);

// True when the element or one below it has a text child followed by an element child: the trees on
// which the framework's single-line writer may fail.
bool hasTextBeforeAnElement(const juce::XmlElement& element);

} // namespace tavrin::melvora
