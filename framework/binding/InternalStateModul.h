#pragma once

// A node of a tree of modules that persist the state of nested user-interface parts. Each module
// keeps its state in a juce::ValueTree whose type names it; writeStateInto gathers a module's state
// and that of every module below it into one tree, one child per module, typed after it. A change
// reported with stateChanged is passed from parent to parent up to the root, naming its origin.
// When a module is destroyed, a persistent one leaves its last state in its parent's tree; the
// modules below it are not deleted, only cut loose. Not owning: parent and children refer to each
// other by plain pointers. Message thread.

#include <juce_data_structures/juce_data_structures.h>

namespace tavrin
{

class InternalStateModul
{
public:
    // moduleState must be valid. A module with a parent adds itself to the parent's children.
    InternalStateModul(const juce::ValueTree& moduleState, bool isPersistent, InternalStateModul* parentModule);
    virtual ~InternalStateModul();

    juce::String getName() const { return state.getType().toString(); }
    juce::ValueTree& getState() noexcept { return state; }
    InternalStateModul* getParent() const noexcept { return parent; }

    void clearParent() noexcept { parent = nullptr; }

    // Persistent: target takes this module's properties. In every case it takes copies of the state's
    // child trees, then each child module writes into target's child of its type (made when missing).
    void writeStateInto(juce::ValueTree& target) const;

    // An empty name stands for this module's own.
    virtual void stateChanged(const juce::String& name);

    // Cuts the child loose; a persistent child leaves its state in this module's tree.
    virtual void childRemoved(InternalStateModul* child);

private:
    juce::ValueTree state;
    bool persistent;
    InternalStateModul* parent;
    juce::Array<InternalStateModul*> children;

    JUCE_DECLARE_NON_COPYABLE(InternalStateModul)
};

} // namespace tavrin
