/*
 * Resolves slash-separated paths through a tree of sections. A name steps to the first child with
 * that name, '..' steps to the parent, and '*' followed by a name finds that name at any depth
 * below, depth first. findByPath reports a path that resolves to nothing, while tryFindByPath
 * stays silent.
 */
#include "framework/layout/LayoutDiagnostics.h"
#include "framework/layout/Section.h"

namespace tavrin::Layout
{
namespace
{
const juce::String separator("/");
const juce::String anyDepth("*");
const juce::String parentStep("..");

// Leading and trailing slashes are dropped first, so '/a/b/' and 'a/b' give the same segments.
juce::StringArray splitPath(const juce::String& path)
{
    return juce::StringArray::fromTokens(path.trimCharactersAtStart(separator).trimCharactersAtEnd(separator),
                                         separator, {});
}

juce::String joinFrom(const juce::StringArray& segments, int first)
{
    return segments.joinIntoString(separator, first);
}
} // namespace

Section* Section::findByPath(const juce::String& path)
{
    auto* found = tryFindByPath(path);
    if (found == nullptr)
        writeDiagnostic("tavrin::Layout::Section: path '" + path + "' could not be found" +
                        (parent != nullptr ? ", starting from '" + getPath() + "'" : juce::String()) + "!");
    return found;
}

Section* Section::tryFindByPath(const juce::String& path)
{
    return tryFindBySegments(splitPath(path));
}

Section* Section::tryFindBySegments(const juce::StringArray& segments)
{
    if (segments.isEmpty())
        return this;

    const auto& first = segments[0];
    if (segments.size() == 2 && first == anyDepth && segments[1] == name)
        return this;

    if (first == parentStep)
        return parent != nullptr ? parent->tryFindByPath(joinFrom(segments, 1)) : nullptr;

    if (first != anyDepth)
    {
        // Only the first child of that name is tried; if the rest of the path fails below it, no
        // later sibling of the same name is tried.
        for (auto* child : children)
            if (child->name == first)
                return child->tryFindByPath(joinFrom(segments, 1));
        return nullptr;
    }

    const auto wanted = segments[1];
    // Each child in order: one with the wanted name takes the rest after both segments, and any
    // other is searched below it with the same '*' segments.
    for (auto* child : children)
    {
        if (child->name == wanted)
            return child->tryFindByPath(joinFrom(segments, 2));
        if (auto* found = child->tryFindBySegments(segments))
            return found;
    }
    return nullptr;
}

} // namespace tavrin::Layout
