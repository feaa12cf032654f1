/*
 * Searches the children depth first, in order, for the first BasePeer; the starting component
 * itself is never tested.
 */
#include "framework/ui/BasePeer.h"

namespace tavrin
{

BasePeer* findBasePeerBelow(juce::Component& component)
{
    for (auto* child : component.getChildren())
    {
        if (auto* peer = dynamic_cast<BasePeer*>(child))
            return peer;
        if (auto* below = findBasePeerBelow(*child))
            return below;
    }

    return nullptr;
}

} // namespace tavrin
