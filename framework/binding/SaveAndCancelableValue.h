#pragma once

// An edited copy of a stored value: the edit can be saved into the stored value (which remembers
// what it held, for undoSave) or cancelled (back to the stored value, history forgotten).
// Instantiated for juce::String (compared exactly) and juce::File (compared by full path, ignoring
// case). Listeners hear of every change of the edited value, and of the value's deletion, last added
// first; a listener may remove or delete itself while it is called. Message thread.

#include "framework/binding/AbstractValue.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace tavrin
{

class SaveAndCancelable
{
public:
    virtual ~SaveAndCancelable() = default;
    virtual void save() = 0;
    virtual void undoSave() = 0;
    virtual bool isModified() const = 0;
};

template <typename T>
class SaveAndCancelableValue : public SaveAndCancelable
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void valueChanged(SaveAndCancelableValue& value) = 0;
        virtual void valueBeingDeleted(SaveAndCancelableValue&) {}
    };

    // Takes ownership of the stored value (null: one that is always empty) and starts the edit from it.
    SaveAndCancelableValue(const juce::String& valueName, AbstractValue<T>* storedValue);
    ~SaveAndCancelableValue() override;

    const juce::String& getName() const noexcept { return name; }
    const T& getCurrent() const noexcept { return current; }

    // Tells the listeners only when the value differs from the edited one.
    void set(T value);

    // Back to the stored value; forgets the saves that undoSave could take back.
    void cancel();

    // Writes the edit into the stored value, when it differs from it.
    void save() override;

    // Puts back what the stored value held before the last save; the saved edit is pending again.
    void undoSave() override;

    bool isModified() const override;

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    // Tells every listener that the edited value changed.
    void notifyListeners();

private:
    juce::String name;
    std::unique_ptr<AbstractValue<T>> source;
    T current;
    juce::Array<T> history;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE(SaveAndCancelableValue)
};

} // namespace tavrin
