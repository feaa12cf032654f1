#include "framework/ui/ScreenPresenceWatch.h"

#include "framework/ui/DesktopWindows.h"

namespace tavrin
{

ScreenPresenceWatch::ScreenPresenceWatch(juce::Component& component, juce::Component& openedOver, int lookIntervalMs,
                                         int looks, std::function<void()> onLeftAlone,
                                         std::function<void(bool carried)> onCarried)
    : watched(&component),
      opened(&openedOver),
      leftAlone(std::move(onLeftAlone)),
      carriedAlong(std::move(onCarried)),
      seenOnScreen(isViewableOnScreen(component)),
      looksToLeave(looks)
{
    startTimer(lookIntervalMs);
}

ScreenPresenceWatch::~ScreenPresenceWatch()
{
    stopTimer();
}

void ScreenPresenceWatch::timerCallback()
{
    auto* component = watched.getComponent();
    auto* over = opened.getComponent();
    if (component == nullptr || over == nullptr)
        return;

    const bool shown = isViewableOnScreen(*component);
    // Taken along by a window manager: its window was unmapped, or its frame.
    const bool carried = !shown && over->isOnDesktop() && over->getPeer() != nullptr && !isViewableOnScreen(*over);
    seenOnScreen = seenOnScreen || shown;
    looksAlone = seenOnScreen && !shown && !carried ? looksAlone + 1 : 0;

    if (carried != carriedAway)
    {
        carriedAway = carried;
        if (carriedAlong)
            carriedAlong(carried);
        // The callback may have ended the watch.
        return;
    }
    if (looksAlone >= looksToLeave && leftAlone)
        leftAlone();
}

} // namespace tavrin
