/*
 * Keeps the parent and child pointers of the module tree consistent with each other. Construction
 * links a module into its parent. Destruction unlinks it on both sides, and through childRemoved a
 * persistent module leaves its final state in its parent's tree. writeStateInto recurses down
 * through the child modules, while stateChanged climbs parent by parent to the root.
 */
#include "framework/binding/InternalStateModul.h"

namespace tavrin
{

InternalStateModul::InternalStateModul(const juce::ValueTree& moduleState, bool isPersistent,
                                       InternalStateModul* parentModule)
    : state(moduleState),
      persistent(isPersistent),
      parent(parentModule)
{
    jassert(state.isValid());

    if (parent != nullptr)
        parent->children.add(this);
}

InternalStateModul::~InternalStateModul()
{
    // The parent is told first, so it copies this module's state while this module's children are
    // still attached and included in it.
    if (parent != nullptr)
        parent->childRemoved(this);

    // The children outlive this module and must not report to it any more.
    for (auto* child : children)
        child->clearParent();
}

void InternalStateModul::writeStateInto(juce::ValueTree& target) const
{
    // A non-persistent module contributes only its state's child trees, not its own properties.
    if (persistent)
        target.copyPropertiesFrom(state, nullptr);

    for (const auto& child : state)
        target.appendChild(child.createCopy(), nullptr);

    for (const auto* module : children)
    {
        // Two child modules of the same type share one child tree of target and write into it one
        // after the other.
        auto moduleTarget = target.getOrCreateChildWithName(module->state.getType(), nullptr);
        module->writeStateInto(moduleTarget);
    }
}

void InternalStateModul::stateChanged(const juce::String& name)
{
    if (parent != nullptr)
        parent->stateChanged(name.isNotEmpty() ? name : getName());
}

void InternalStateModul::childRemoved(InternalStateModul* child)
{
    child->clearParent();
    children.removeFirstMatchingValue(child);

    if (child->persistent)
    {
        // The child's last state goes into this module's state tree, so the copy of its child
        // trees in writeStateInto will carry it from now on.
        auto childTarget = state.getOrCreateChildWithName(child->state.getType(), nullptr);
        child->writeStateInto(childTarget);
    }
}

} // namespace tavrin
