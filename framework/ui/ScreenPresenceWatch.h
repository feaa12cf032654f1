#pragma once

// Follows the window that shows a component (an editor, in a window that a host may hide and a
// window manager may minimise or take to another desktop) for a window opened over it (a panel, a
// list). A window manager that honours transients carries a dialog with its editor's window; where
// none does (or the window is not one it manages), the window opened over it would stay alone on the
// screen, and the watch says so. It looks a few times a second at this process's own windows alone:
// their map state, under an error trap; and at once when JUCE's connection hears that a top-level
// window on the screen was unmapped. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tavrin
{

class ScreenPresenceWatch : private juce::Timer
{
public:
    // onLeftAlone once the watched component's window, after it was seen on the screen, is off it on
    // `looksToLeave` looks in a row, one every `lookIntervalMs`, while `opened`'s window shows (or has
    // none yet); it may delete the watch. A window manager hides a window and its dialogs one after the
    // other: a look may fall in between. A top-level window unmapped brings the first of those looks
    // forward. At once, when the watched window was off the screen when the watch began, or when a
    // client withdraws the window that `opened`'s is a dialog of (no window manager carries it then).
    // onCarried(true) when a window manager has taken `opened`'s window off the screen with the
    // watched one, (false) when both are back.
    ScreenPresenceWatch(juce::Component& watched, juce::Component& opened, int lookIntervalMs, int looksToLeave,
                        std::function<void()> onLeftAlone, std::function<void(bool carried)> onCarried = {});
    ~ScreenPresenceWatch() override;

    // Whether the component is in a window that the X server has off the screen (unmapped, in an
    // unmapped window, or gone); false where it is in no window. Asks about this process's window only.
    static bool isOffScreen(juce::Component& component);

private:
    void timerCallback() override { look(false); }
    // `unprompted` for a look out of turn: it may start the looks in a row, never add to them.
    void look(bool unprompted);
    void heardUnmapped(unsigned long window, bool withdrawnByItsClient);
    static void topLevelUnmapped(unsigned long window, bool withdrawnByItsClient);

    juce::Component::SafePointer<juce::Component> watched;
    juce::Component::SafePointer<juce::Component> opened;
    std::function<void()> leftAlone;
    std::function<void(bool)> carriedAlong;
    bool seenOnScreen;
    bool startedOffScreen;
    bool carriedAway = false;
    int looksAlone = 0;
    int looksToLeave;
    int lookInterval;

    JUCE_DECLARE_NON_COPYABLE(ScreenPresenceWatch)
};

} // namespace tavrin
