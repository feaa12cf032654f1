/*
 * Keeps its own copies of both maps and the flag from posting time, and hands them to the manager
 * when the message is delivered.
 */
#include "plugin/processor/CallListenersMessage.h"

namespace tavrin::melvora
{

CallListenersMessage::CallListenersMessage(MappingManager& target, const MappingManager::Mapping& oldMapping,
                                           const MappingManager::Mapping& newMapping, bool fromAudio) noexcept
    : manager(&target),
      old(oldMapping),
      now(newMapping),
      fromAudioThread(fromAudio)
{
}

void CallListenersMessage::messageCallback()
{
    // Null once the manager has been destroyed.
    if (auto* target = manager.get())
        target->callListeners(old, now, fromAudioThread);
}

} // namespace tavrin::melvora
