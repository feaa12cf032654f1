#include "framework/ui/ScreenPresenceWatch.h"

#include "framework/ui/DesktopWindows.h"

namespace tavrin
{

namespace
{
constexpr int lookIntervalMs = 200;
// A window manager may unmap a window before it says why: some mark the new current desktop only
// after hiding the windows of the old one. A window is taken as gone when a second look finds it so.
constexpr int looksToLeave = 2;
} // namespace

ScreenPresenceWatch::ScreenPresenceWatch(juce::Component& component, std::function<void(bool shown)> onShownOrHidden,
                                         std::function<void()> onLeft)
    : watched(&component),
      shownOrHidden(std::move(onShownOrHidden)),
      left(std::move(onLeft)),
      seenOnScreen(screenPresenceOf(component) == ScreenPresence::viewable)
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
    if (component == nullptr)
        return;

    const auto presence = screenPresenceOf(*component);
    looksAway = presence == ScreenPresence::away ? looksAway + 1 : 0;
    if (presence == ScreenPresence::viewable)
        seenOnScreen = true;
    if (!seenOnScreen)
        return;

    if (const bool nowShown = presence == ScreenPresence::viewable; nowShown != shown)
    {
        shown = nowShown;
        if (shownOrHidden)
            shownOrHidden(nowShown);
        // The callback may have ended the watch; nothing more is done on this look.
        return;
    }

    if (looksAway >= looksToLeave && left)
        left();
}

} // namespace tavrin
