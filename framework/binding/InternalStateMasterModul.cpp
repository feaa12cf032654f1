/*
 * Serialises the whole module tree into the application's user settings. save builds a fresh tree
 * of the root's type and lets writeStateInto fill it from every module below. It then writes the
 * tree in binary form and stores it as base-64 text under the module's name. Both stateChanged and
 * the timer's ticks lead to save.
 */
#include "framework/binding/InternalStateMasterModul.h"

namespace tavrin
{

// The null parent makes this module the root; it joins no other module's children.
InternalStateMasterModul::InternalStateMasterModul(const juce::ValueTree& moduleState, bool isPersistent,
                                                   juce::ApplicationProperties* applicationProperties)
    : InternalStateModul(moduleState, isPersistent, nullptr),
      properties(applicationProperties)
{
}

InternalStateMasterModul::~InternalStateMasterModul()
{
    stopTimer();
}

void InternalStateMasterModul::stateChanged(const juce::String&)
{
    save();
}

void InternalStateMasterModul::timerCallback()
{
    // Saving is skipped while a standalone application is still initialising. When there is no
    // application object at all, it saves.
    if (const auto* application = juce::JUCEApplicationBase::getInstance();
        application != nullptr && application->isInitialising())
        return;

    save();
}

void InternalStateMasterModul::save()
{
    // A new tree is built on each save, so properties or children gone since the last save do not
    // linger.
    juce::ValueTree collected(getState().getType());
    writeStateInto(collected);

    juce::MemoryOutputStream stream;
    collected.writeToStream(stream);

    // With no properties object, or no user settings, the serialised tree is discarded.
    auto* settings = properties != nullptr ? properties->getUserSettings() : nullptr;

    if (settings == nullptr)
        return;

    // Only the bytes written: the stream's buffer may hold spare capacity beyond them.
    settings->setValue(getName(), stream.getMemoryBlock().toBase64Encoding());
}

} // namespace tavrin
