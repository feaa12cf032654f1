#include "framework/ui/ScreenPresenceWatch.h"

#include "framework/ui/DesktopWindows.h"

namespace juce
{
// Set by cmake/patches/juce_gui_basics-top-level-unmaps.patch's hook; called on the message thread.
extern void (*melvoraTopLevelUnmapped)(unsigned long window, bool withdrawnByItsClient);
} // namespace juce

namespace tavrin
{

namespace
{
juce::ListenerList<ScreenPresenceWatch>& liveWatches()
{
    static juce::ListenerList<ScreenPresenceWatch> watches;
    return watches;
}
} // namespace

ScreenPresenceWatch::ScreenPresenceWatch(juce::Component& component, juce::Component& openedOver, int lookIntervalMs,
                                         int looks, std::function<void()> onLeftAlone,
                                         std::function<void(bool carried)> onCarried)
    : watched(&component),
      opened(&openedOver),
      leftAlone(std::move(onLeftAlone)),
      carriedAlong(std::move(onCarried)),
      seenOnScreen(isViewableOnScreen(component)),
      startedOffScreen(!seenOnScreen && component.getPeer() != nullptr),
      looksToLeave(looks),
      lookInterval(lookIntervalMs)
{
    liveWatches().add(this);
    juce::melvoraTopLevelUnmapped = &ScreenPresenceWatch::topLevelUnmapped;
    startTimer(lookInterval);
}

ScreenPresenceWatch::~ScreenPresenceWatch()
{
    stopTimer();
    liveWatches().remove(this);
}

bool ScreenPresenceWatch::isOffScreen(juce::Component& component)
{
    return component.getPeer() != nullptr && !isViewableOnScreen(component);
}

void ScreenPresenceWatch::topLevelUnmapped(unsigned long window, bool withdrawnByItsClient)
{
    // A watch may end another, or itself, meanwhile.
    liveWatches().call([&](ScreenPresenceWatch& watch) { watch.heardUnmapped(window, withdrawnByItsClient); });
}

void ScreenPresenceWatch::heardUnmapped(unsigned long window, bool withdrawnByItsClient)
{
    auto* component = watched.getComponent();
    auto* over = opened.getComponent();
    if (component == nullptr || over == nullptr)
        return;

    // A client that withdraws its window says it is gone for good, and no window manager carries a
    // dialog of it away: the window opened over the editor in it goes now.
    if (withdrawnByItsClient && window != 0 && window == dialogOwnerOf(*over) && !isViewableOnScreen(*component))
    {
        if (leftAlone)
            leftAlone();
        return;
    }
    look(true);
}

void ScreenPresenceWatch::look(bool unprompted)
{
    auto* component = watched.getComponent();
    auto* over = opened.getComponent();
    if (component == nullptr || over == nullptr)
        return;

    const bool shown = isViewableOnScreen(*component);
    // Taken along by a window manager: its window was unmapped, or its frame.
    const bool carried = !shown && over->isOnDesktop() && over->getPeer() != nullptr && !isViewableOnScreen(*over);
    const bool alone = !shown && !carried;
    seenOnScreen = seenOnScreen || shown;

    if (!alone || !seenOnScreen)
        looksAlone = 0;
    else if (!unprompted)
        ++looksAlone;
    else if (looksAlone == 0)
    {
        // The next look comes a whole interval after this one, as after any first.
        looksAlone = 1;
        startTimer(lookInterval);
    }

    if (carried != carriedAway)
    {
        carriedAway = carried;
        if (carriedAlong)
            carriedAlong(carried);
        // The callback may have ended the watch.
        return;
    }
    // Opened over a window already off the screen, it is alone from the start.
    if (alone && (looksAlone >= looksToLeave || (startedOffScreen && !seenOnScreen)) && leftAlone)
        leftAlone();
}

} // namespace tavrin
