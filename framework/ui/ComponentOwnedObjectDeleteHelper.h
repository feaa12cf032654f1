#pragma once

// Ties an object's life to a component: when the component is deleted, the object is handed to a
// posted message and deleted when the message loop has dispatched it, after the component and its
// children are gone. The helper itself is a component listener that deletes itself at that moment.
// When no message can be posted (no message manager, or it is quitting), the object is deleted at
// once. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tavrin
{

// A message that does nothing when delivered; releasing it deletes the object it holds.
template <typename T>
class AsyncDeleter : public juce::MessageManager::MessageBase
{
public:
    explicit AsyncDeleter(std::unique_ptr<T> objectToDelete) : object(std::move(objectToDelete)) {}
    void messageCallback() override {}

private:
    std::unique_ptr<T> object;
};

template <typename T>
class ComponentOwnedObjectDeleteHelper : public juce::ComponentListener
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        // Called before the object is handed over for deletion.
        virtual void ownerBeingDeleted(juce::Component& /*owner*/, T* /*object*/) {}
    };

    ComponentOwnedObjectDeleteHelper(bool deleteLater, std::unique_ptr<T> ownedObject,
                                     std::unique_ptr<Listener> ownerListener = nullptr)
        : deleteAsynchronously(deleteLater),
          object(std::move(ownedObject)),
          listener(std::move(ownerListener))
    {
    }

    // Creates a helper for the object and makes the component its owner.
    static void attach(juce::Component& owner, std::unique_ptr<T> ownedObject,
                       std::unique_ptr<Listener> ownerListener = nullptr)
    {
        owner.addComponentListener(
            new ComponentOwnedObjectDeleteHelper(true, std::move(ownedObject), std::move(ownerListener)));
    }

    void componentBeingDeleted(juce::Component& owner) override
    {
        if (listener != nullptr)
            listener->ownerBeingDeleted(owner, object.get());

        if (deleteAsynchronously)
            (new AsyncDeleter<T>(std::move(object)))->post();

        owner.removeComponentListener(this);
        delete this;
    }

private:
    bool deleteAsynchronously;
    std::unique_ptr<T> object;
    std::unique_ptr<Listener> listener;
};

// Detaches the look-and-feel from its dying owner, so that nothing in the component tree refers to
// it once it is queued for deletion.
class ComponentOwnedLookAndFeelDeleteHelper : public ComponentOwnedObjectDeleteHelper<juce::LookAndFeel>::Listener
{
public:
    void ownerBeingDeleted(juce::Component& owner, juce::LookAndFeel* lookAndFeel) override;
};

// Sets the component's look-and-feel and ties the look-and-feel's lifetime to it: deleted once the
// component is gone. Each call must pass a look-and-feel that nothing else owns.
void setComponentOwnedLookAndFeel(juce::Component& component, std::unique_ptr<juce::LookAndFeel> lookAndFeel);

} // namespace tavrin
