#include "tools/host/MessageLoop.h"

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's own step of the message loop on Linux: with `returnIfNoPendingMessages`, handles the next
// queued message if there is one and says whether there was.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace melvora::host
{
void runMessageLoop(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    do
    {
        if (!juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    } while (juce::Time::getMillisecondCounter() < end);
}
} // namespace melvora::host
