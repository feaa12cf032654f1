/*
 * Implements the edited copy on top of its stored value. set changes the edited value and notifies
 * listeners only on a real difference. save pushes the old stored value onto history before
 * overwriting it. undoSave pops that history, and cancel resets the edit and clears the history.
 * The sameValue overloads decide equality for each instantiated type.
 */
#include "framework/binding/SaveAndCancelableValue.h"

namespace tavrin
{

namespace
{
bool sameValue(const juce::String& a, const juce::String& b)
{
    return a == b;
}

bool sameValue(const juce::File& a, const juce::File& b)
{
    // Files match ignoring case, so "A.txt" and "a.txt" count as the same: set ignores that change
    // and isModified reports false.
    return a.getFullPathName().equalsIgnoreCase(b.getFullPathName());
}
} // namespace

// A null store is replaced by a default AbstractValue, and the edit starts as a copy of it, so a
// new value is never modified.
template <typename T>
SaveAndCancelableValue<T>::SaveAndCancelableValue(const juce::String& valueName, AbstractValue<T>* storedValue)
    : name(valueName),
      source(storedValue != nullptr ? storedValue : new AbstractValue<T>()),
      current(source->get())
{
}

template <typename T>
SaveAndCancelableValue<T>::~SaveAndCancelableValue()
{
    listeners.call([this](Listener& listener) { listener.valueBeingDeleted(*this); });
    listeners.clear();
}

template <typename T>
void SaveAndCancelableValue<T>::set(T value)
{
    if (sameValue(value, current))
        return;

    current = std::move(value);
    notifyListeners();
}

template <typename T>
void SaveAndCancelableValue<T>::cancel()
{
    set(source->get());
    history.clear();
}

template <typename T>
void SaveAndCancelableValue<T>::save()
{
    if (!isModified())
        return;

    // Example: stored "a", edited "b". save leaves history ["a"] and stored "b". undoSave then
    // sets the edit to "b", restores "a" and empties the history, so the edit is modified again.
    history.add(source->get());
    source->set(current);
}

template <typename T>
void SaveAndCancelableValue<T>::undoSave()
{
    if (history.isEmpty())
        return;

    set(source->get());
    // The edit takes the saved value before the store is rolled back, or the saved edit would be
    // lost.
    source->set(history.getLast());
    history.removeLast();
}

template <typename T>
bool SaveAndCancelableValue<T>::isModified() const
{
    return !sameValue(current, source->get());
}

template <typename T>
void SaveAndCancelableValue<T>::notifyListeners()
{
    listeners.call([this](Listener& listener) { listener.valueChanged(*this); });
}

template class SaveAndCancelableValue<juce::String>;
template class SaveAndCancelableValue<juce::File>;

} // namespace tavrin
