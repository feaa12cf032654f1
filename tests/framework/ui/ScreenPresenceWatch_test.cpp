#include "framework/ui/DesktopWindows.h"
#include "framework/ui/ScreenPresenceWatch.h"
#include "tests/framework/ui/DesktopFixture.h"
#include "tests/framework/ui/ScreenInspection.h"

#include <functional>
#include <optional>

// When the watch finds the window opened over a component left alone on the screen, where its looks
// at their own pace cannot be what decides: the looks come an hour apart, or are asked for by the
// thousand.

namespace
{
constexpr int anHour = 60 * 60 * 1000;

class ScreenPresenceWatchTest : public tavrin::test::DesktopFixture
{
protected:
    void watch(juce::Component& watched, int lookIntervalMs, int looksToLeave)
    {
        presence.emplace(watched, opened.window, lookIntervalMs, looksToLeave, [this] { leftAlone = true; });
    }

    tavrin::test::LookedWindow opened{{600, 100, 200, 150}};
    std::optional<tavrin::ScreenPresenceWatch> presence;
    bool leftAlone = false;
};

// Made over a window already off the screen: alone at the first look.
TEST_F(ScreenPresenceWatchTest, OverAWindowAlreadyOffTheScreenTheOpenedOneIsAloneAtTheFirstLook)
{
    tavrin::test::LookedWindow editor({100, 100, 300, 200});
    editor.window.setVisible(false);
    ASSERT_TRUE(tavrin::ScreenPresenceWatch::isOffScreen(editor.window));

    watch(editor.window, 50, 1000);
    EXPECT_TRUE(runUntil([&] { return leftAlone; }));
}

// The host hides the window that holds the editor: JUCE's connection hears of it, and the watch looks
// at once. A plain unmap starts the looks in a row (one is enough here); a withdrawal of the window
// that the opened one is a dialog of leaves it alone at once, whatever the number of looks: no window
// manager will carry it along.
TEST_F(ScreenPresenceWatchTest, TheHostHidingTheEditorsWindowIsHeardAtOnce)
{
    struct Hiding
    {
        const char* name;
        std::function<void(tavrin::test::HostTopLevelWindow&)> hide;
        int looksToLeave;
    };
    const Hiding hidings[] = {
        {"unmapped", [](tavrin::test::HostTopLevelWindow& host) { host.setMapped(false); }, 1},
        {"withdrawn", [](tavrin::test::HostTopLevelWindow& host) { host.withdraw(); }, 1000},
    };
    for (const auto& hiding : hidings)
    {
        SCOPED_TRACE(hiding.name);
        tavrin::test::HostTopLevelWindow host({100, 100, 300, 200});
        juce::Component editor;
        editor.setBounds(0, 0, 300, 200);
        editor.addToDesktop(0, reinterpret_cast<void*>(host.getId()));
        editor.setVisible(true);
        ASSERT_TRUE(runUntil([&] { return tavrin::isViewableOnScreen(editor); }));
        tavrin::makeDialogOf(opened.window, editor);
        ASSERT_EQ(tavrin::dialogOwnerOf(opened.window), host.getId());
        leftAlone = false;
        watch(editor, anHour, hiding.looksToLeave);

        hiding.hide(host);
        EXPECT_TRUE(runUntil(
            [&]
            {
                tavrin::test::readJucesConnection();
                return leftAlone;
            }));
        presence.reset();
        editor.removeFromDesktop();
    }
}

} // namespace
