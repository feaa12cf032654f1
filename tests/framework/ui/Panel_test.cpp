/*
 * Opens Panel objects over a real desktop editor window whose content is a BasePeer, then drives
 * them with simulated mouse and key input. The tests check where a panel opens, how its shadow
 * follows it, how dragging is clamped, and what result reaches its callback. They also check when
 * a panel is deleted. A self-deleting panel is reached through a SafePointer that turns null on
 * deletion. A kept panel is owned by keptPanel and must outlive the close. The fixture fixes the
 * mouse position so that placement does not depend on the real pointer.
 */
#include "framework/ui/BasePeer.h"
#include "framework/ui/Panel.h"
#include "framework/ui/RunVariables.h"
#include "framework/ui/TvrLookAndFeel.h"
#include "tests/framework/ui/DesktopFixture.h"
#include "tests/framework/ui/RenderSheet.h"

#include <optional>

// Panels over a real editor window: where they open, how they move, what they return, and when they
// go away. Faults of lifetime show as reads of freed memory under AddressSanitizer.

namespace
{
// An editor window: a desktop window whose content is a BasePeer.
class EditorWindow : public juce::ResizableWindow
{
public:
    // The look and feel is set before the content is added. The peer is not owned, because it is a
    // member of this window.
    explicit EditorWindow(juce::LookAndFeel& lookAndFeel) : juce::ResizableWindow("Editor", false)
    {
        setLookAndFeel(&lookAndFeel);
        // The peer is 400 x 300, which sets the centring and the drag clamping checked below.
        peer.setSize(400, 300);
        setContentNonOwned(&peer, true);
        setTopLeftPosition(100, 100);
        setContentComponentSize(400, 300);
        addToDesktop(getDesktopWindowStyleFlags());
        setVisible(true);
    }
    ~EditorWindow() override
    {
        // The peer is detached before the destructor ends and the member peer is destroyed, and
        // the look and feel is dropped before the fixture's instance goes away.
        clearContentComponent();
        setLookAndFeel(nullptr);
    }

    tavrin::BasePeer peer;
};

class PanelTest : public tavrin::test::DesktopFixture
{
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        // The window is built in SetUp, after the desktop fixture is ready, and it takes the
        // fixture's look and feel.
        window.emplace(lookAndFeel);
        // The mouse position is fixed at (300, 250) for the whole test; TearDown puts back the
        // desktop's real source.
        tavrin::mousePositionSource = [] { return juce::Point<int>(300, 250); };
    }
    void TearDown() override { tavrin::mousePositionSource = &juce::Desktop::getMousePosition; }

    // A panel of 100 x 80 over the editor; self-deleting unless kept.
    juce::Component::SafePointer<tavrin::Panel> showPanel(bool kept, bool closesOnOutsideClick = false,
                                                          tavrin::Panel::ResultCallback onResult = {})
    {
        // A kept panel is owned by keptPanel. Otherwise the panel is expected to delete itself
        // when dismissed, and the returned SafePointer then reads nullptr.
        auto* panel = new tavrin::Panel({0, 0, 100, 80}, closesOnOutsideClick, &window->peer);
        if (kept)
            keptPanel.reset(panel);
        panel->keptAfterDismiss = kept;
        panel->show({}, std::move(onResult));
        // Queued messages from show are run now, so the panel is placed and modal when the caller
        // gets it.
        dispatchPending();
        return panel;
    }

    tavrin::tvrLookAndFeel lookAndFeel; // outlives the panels that adopt it
    std::optional<EditorWindow> window;
    // Declared after window, so a kept panel is destroyed before the editor and before the look
    // and feel.
    std::unique_ptr<tavrin::Panel> keptPanel;
};

TEST_F(PanelTest, OpensCentredOnItsOwnerAtItsFirstSizeWithAShadowBehindIt)
{
    auto* panel = new tavrin::Panel({0, 0, 100, 80}, false, &window->peer);
    panel->setSize(30, 30); // the first size counts, not this one
    panel->show();
    dispatchPending();

    // Centred in the 400 x 300 peer: x = (400 − 100) / 2 = 150 and y = (300 − 80) / 2 = 110.
    EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(150, 110, 100, 80));
    EXPECT_EQ(panel->getParentComponent(), &window->peer);
    EXPECT_EQ(panel->getWatchedTarget(), &window->peer);
    EXPECT_TRUE(panel->isCurrentlyModal());

    auto* shadow = panel->getShadow().getShadowWindow();
    ASSERT_NE(shadow, nullptr);
    // The shadow window extends 40 pixels past the panel on every side.
    EXPECT_EQ(shadow->getBounds(), panel->getBounds().expanded(40));
    const auto& children = window->peer.getChildren();
    EXPECT_EQ(children.indexOf(shadow) + 1, children.indexOf(panel)); // directly behind it

    tavrin::test::RenderSheet sheet("Panel");
    sheet.add("panel over its editor", window->peer.createComponentSnapshot(window->peer.getLocalBounds()));
    // Closed explicitly, then the idle run lets the self-deleting panel go before the fixture
    // tears down.
    panel->close();
    EXPECT_TRUE(runUntilIdle());
}

TEST_F(PanelTest, ShadowFollowsTheOwnerAndGoesWhenItHides)
{
    auto panel = showPanel(true);
    auto* shadow = panel->getShadow().getShadowWindow();
    ASSERT_NE(shadow, nullptr);

    panel->setBounds(10, 20, 120, 90);
    // The shadow is expanded by 40 pixels: (10 − 40, 20 − 40, 120 + 80, 90 + 80) = (−30, −20, 200,
    // 170).
    EXPECT_EQ(shadow->getBounds(), juce::Rectangle<int>(-30, -20, 200, 170));

    panel->setVisible(false);
    // Hiding the panel removes the shadow window, and showing it again builds a new one at the
    // current bounds.
    EXPECT_EQ(panel->getShadow().getShadowWindow(), nullptr);
    panel->setVisible(true);
    ASSERT_NE(panel->getShadow().getShadowWindow(), nullptr);
    EXPECT_EQ(panel->getShadow().getShadowWindow()->getBounds(), panel->getBounds().expanded(40));

    panel->setSize(0, 90);
    // A zero width removes the shadow, as hiding does.
    EXPECT_EQ(panel->getShadow().getShadowWindow(), nullptr);
}

TEST_F(PanelTest, DraggingKeepsThePanelInsideItsParent)
{
    auto panel = showPanel(true);
    struct Drag
    {
        juce::Point<int> by;
        juce::Point<int> expectedTopLeft;
    };
    // The parent is 400 x 300 and the panel 100 x 80: x stays in 0..300, y in 0..220.
    const Drag drags[] = {{{20, 10}, {170, 120}}, {{-500, -500}, {0, 0}}, {{500, 500}, {300, 220}}};
    for (const auto& drag : drags)
    {
        // Each drag starts at the panel's current centre. The first moves it from (150, 110) by
        // (20, 10) to (170, 120); the next two hit the clamp at each corner.
        press(panel->getScreenBounds().getCentre());
        dragTo(panel->getScreenBounds().getCentre() + drag.by);
        release(panel->getScreenBounds().getCentre());
        EXPECT_EQ(panel->getPosition(), drag.expectedTopLeft) << drag.by.toString();
    }

    // Larger than its parent: shrunk to the parent while dragged.
    panel->setBounds(0, 0, 500, 400);
    // The press is on the peer's centre, which the oversized panel at (0, 0) covers, so the panel
    // receives the drag.
    press(window->peer.getScreenBounds().getCentre());
    dragTo(window->peer.getScreenBounds().getCentre() + juce::Point<int>(5, 5));
    release(window->peer.getScreenBounds().getCentre());
    // After a 5-pixel drag the panel is shrunk to the parent's 400 x 300 and pinned at its origin.
    EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(0, 0, 400, 300));
}

TEST_F(PanelTest, EscapeAndResultsReachTheCallback)
{
    struct Case
    {
        const char* name;
        std::function<void(tavrin::Panel&)> dismiss;
        int expected;
    };
    // Escape reports 0, the same result as Cancel.
    const Case cases[] = {
        {"Escape", [](tavrin::Panel& p) { p.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); }, 0},
        {"OK", [](tavrin::Panel& p) { p.closeWithResult(1); }, 1},
        {"Cancel", [](tavrin::Panel& p) { p.closeWithResult(0); }, 0},
    };
    for (const auto& c : cases)
    {
        std::optional<int> result;
        auto panel = showPanel(false, false, [&result](int r) { result = r; });
        c.dismiss(*panel);
        ASSERT_TRUE(runUntil([&] { return result.has_value(); })) << c.name;
        EXPECT_EQ(*result, c.expected) << c.name;
        // Each self-deleting panel must be gone after its result, before the next case opens a new
        // one.
        EXPECT_TRUE(runUntil([&] { return panel == nullptr; })) << c.name << ": a self-deleting panel is deleted";
    }
}

TEST_F(PanelTest, EscapeOnAPanelThatIsNotModalIsConsumedAndChangesNothing)
{
    auto* panel = new tavrin::Panel({0, 0, 100, 80}, false, &window->peer);
    keptPanel.reset(panel);
    // Set before show, so the panel opens without being modal.
    panel->modal = false;
    panel->show();
    // keyPressed must still return true for Escape, even though the panel stays open.
    EXPECT_TRUE(panel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_TRUE(runUntilIdle());
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(PanelTest, DeletingTheEditorDeletesASelfDeletingPanelButNotAKeptOne)
{
    auto selfDeleting = showPanel(false);
    auto kept = showPanel(true);

    // Destroying the window destroys the peer that owns both panels.
    window.reset();
    EXPECT_TRUE(runUntilIdle());

    EXPECT_EQ(selfDeleting, nullptr);
    ASSERT_NE(kept, nullptr);
    // The kept panel survives, and it no longer points at the destroyed peer.
    EXPECT_EQ(kept->getWatchedTarget(), nullptr);
    keptPanel.reset(); // its creator destroys it, after its owner
}

TEST_F(PanelTest, AClickOutsideDeletesASelfDeletingPanelAndOnlyClosesAKeptOne)
{
    auto selfDeleting = showPanel(false, true);
    // (5, 5) inside the peer is outside the panel, which sits at (150, 110).
    click(window->peer.getScreenPosition() + juce::Point<int>(5, 5));
    EXPECT_TRUE(runUntilIdle());
    EXPECT_EQ(selfDeleting, nullptr);

    std::optional<int> result;
    auto kept = showPanel(true, true, [&result](int r) { result = r; });
    click(window->peer.getScreenPosition() + juce::Point<int>(5, 5));
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
    // An outside click reports 0, and the kept panel stays alive but is no longer modal.
    EXPECT_EQ(*result, 0);
    EXPECT_NE(kept, nullptr);
    EXPECT_FALSE(kept->isCurrentlyModal());
}

TEST_F(PanelTest, WithoutOwnerItOpensOnTheDesktopOverTheEditor)
{
    // With no owner the panel goes on the desktop, yet it still tracks the editor's peer and is
    // centred on it in screen space.
    auto* panel = new tavrin::Panel({0, 0, 60, 40}, false, nullptr);
    panel->show();
    dispatchPending();
    EXPECT_TRUE(panel->isOnDesktop());
    EXPECT_EQ(panel->getWatchedTarget(), &window->peer);
    EXPECT_EQ(panel->getScreenBounds().getCentre(), window->peer.getScreenBounds().getCentre());
    panel->close();
    EXPECT_TRUE(runUntilIdle());
}

TEST_F(PanelTest, OwnerDestroyedWithMessagesQueuedLeavesNothingBehind)
{
    auto panel = showPanel(false);
    panel->close(); // the modal manager's update is now queued
    // The window is destroyed while the queued update is still waiting, and the idle run must then
    // finish with the panel deleted.
    window.reset();
    EXPECT_TRUE(runUntilIdle());
    EXPECT_EQ(panel, nullptr);
}

} // namespace
