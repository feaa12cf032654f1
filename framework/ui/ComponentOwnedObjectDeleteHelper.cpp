#include "framework/ui/ComponentOwnedObjectDeleteHelper.h"

namespace tavrin
{

void ComponentOwnedLookAndFeelDeleteHelper::ownerBeingDeleted(juce::Component& owner, juce::LookAndFeel*)
{
    // Changes (and announces) nothing when the owner no longer holds a look-and-feel of its own.
    owner.setLookAndFeel(nullptr);
}

void setComponentOwnedLookAndFeel(juce::Component& component, std::unique_ptr<juce::LookAndFeel> lookAndFeel)
{
    if (lookAndFeel == nullptr)
        return;

    component.setLookAndFeel(lookAndFeel.get());
    ComponentOwnedObjectDeleteHelper<juce::LookAndFeel>::attach(
        component, std::move(lookAndFeel), std::make_unique<ComponentOwnedLookAndFeelDeleteHelper>());
}

} // namespace tavrin
