#include "framework/ui/DropShadowFX.h"
#include "framework/ui/EditablePopupMenu.h"
#include "plugin/editor/PreferencePanel.h"
#include "tests/framework/ui/RenderSheet.h"
#include "tests/framework/ui/ScreenInspection.h"
#include "tests/plugin/editor/EditorFixture.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

// The windows that the editor opens of their own, as a host holds the editor: at the host's scale,
// with the editor past the screen's edge, and with the host hiding the window the editor is
// embedded in. What counts is what the X server shows.

namespace
{
using tavrin::melvora::PreferencePanel;

class EditorWindowsInAHostTest : private tavrin::test::SettingsHomeOfItsOwn, public tavrin::test::EditorFixture
{
protected:
    void TearDown() override
    {
        // Before the host's window, which takes the editor's window with it.
        wrapper.removeFromDesktop();
        wrapper.removeAllChildren();
    }

    // As JUCE's plug-in wrapper holds an editor: a component of its own on the desktop, or embedded
    // in the host's window, with the editor inside at the host's scale.
    void openEditor(juce::Point<int> topLeft, float hostScale)
    {
        editor->setScaleFactor(hostScale);
        wrapper.addAndMakeVisible(*editor);
        wrapper.setBounds(editor->getBoundsInParent().withPosition(topLeft));
        wrapper.addToDesktop(0, host.has_value() ? reinterpret_cast<void*>(host->getId()) : nullptr);
        wrapper.setVisible(true);
    }

    PreferencePanel* openPreferences()
    {
        controlAs<juce::Button>("PreferencesButton").triggerClick();
        PreferencePanel* panel = nullptr;
        runUntil([&] { return (panel = findOnDesktop<PreferencePanel>()) != nullptr && panel->isShowing(); });
        return panel;
    }

    // The bounds of the component's own window as the X server has it; empty while it is not mapped.
    static juce::Rectangle<int> windowOnScreen(juce::Component& component)
    {
        const auto id = tavrin::test::nativeWindowOf(component);
        const auto windows = tavrin::test::mappedTopLevelWindows();
        const auto found = std::find_if(windows.begin(), windows.end(), [id](const auto& w) { return w.id == id; });
        return found != windows.end() ? found->bounds : juce::Rectangle<int>();
    }

    // The share of the screen's pixels within 24 levels of what the component paints at the scale
    // (where it is transparent: over black).
    static double shownAsPainted(juce::Component& component, juce::Rectangle<int> onScreen, float scale)
    {
        const auto painted = component.createComponentSnapshot(component.getLocalBounds(), true, scale);
        const auto screen = tavrin::test::grabScreen(onScreen);
        if (painted.getBounds() != screen.getBounds())
            return 0.0;
        int alike = 0;
        for (int y = 0; y < screen.getHeight(); ++y)
            for (int x = 0; x < screen.getWidth(); ++x)
            {
                const auto wanted = painted.getPixelAt(x, y);
                const auto shown = screen.getPixelAt(x, y);
                const auto near = [&](juce::uint8 w, juce::uint8 s)
                { return std::abs(w * wanted.getAlpha() / 255 - s) <= 24; };
                alike += near(wanted.getRed(), shown.getRed()) && near(wanted.getGreen(), shown.getGreen()) &&
                         near(wanted.getBlue(), shown.getBlue());
            }
        return alike / static_cast<double>(screen.getWidth() * screen.getHeight());
    }

    std::optional<tavrin::test::HostTopLevelWindow> host;
    juce::Component wrapper;
};

TEST_F(EditorWindowsInAHostTest, AtAHostScaleOfTwoThePreferencesAndThePresetListTakeTheEditorsScale)
{
    tavrin::test::RenderSheet sheet("EditorWindowsInAHost");
    openEditor({100, 50}, 2.0f);
    ASSERT_EQ(editor->getScreenBounds(), juce::Rectangle<int>(100, 50, 948, 906));

    auto* panel = openPreferences();
    ASSERT_NE(panel, nullptr);
    auto shown = windowOnScreen(*panel);
    EXPECT_EQ(shown.getWidth(), 2 * PreferencePanel::width);
    EXPECT_EQ(shown.getHeight(), 2 * PreferencePanel::height);
    EXPECT_LE(shown.getCentre().getDistanceFrom(editor->getScreenBounds().getCentre()), 1);
    double likeness = 0.0;
    EXPECT_TRUE(runUntil([&] { return (likeness = shownAsPainted(*panel, shown, 2.0f)) >= 0.95; }))
        << "alike: " << likeness;
    sheet.add("the preferences at a host scale of 2", tavrin::test::grabScreen(shown));

    // Dragged by its background: the window follows the pointer pixel for pixel.
    const auto grip = shown.getTopLeft() + juce::Point<int>(8, 300);
    press(grip);
    dragTo(grip + juce::Point<int>(20, 10));
    release(grip + juce::Point<int>(20, 10));
    EXPECT_EQ(windowOnScreen(*panel).toString(), shown.translated(20, 10).toString());
    panel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(runUntil([&] { return findOnDesktop<PreferencePanel>() == nullptr; }));

    auto* microtuning = openMicrotuningView();
    ASSERT_NE(microtuning, nullptr);
    auto& box = microtuning->getPresetBox();
    box.showPopup();
    tavrin::EditablePopupMenu* list = nullptr;
    ASSERT_TRUE(runUntil([&] { return (list = findOnDesktop<tavrin::EditablePopupMenu>()) != nullptr; }));
    ASSERT_TRUE(runUntil([&] { return !windowOnScreen(*list).isEmpty(); }));
    const auto boxOnScreen = box.getScreenBounds();
    EXPECT_EQ(boxOnScreen.getWidth(), 2 * box.getWidth());
    EXPECT_EQ(windowOnScreen(*list).toString(), juce::Rectangle<int>(boxOnScreen.getX(), boxOnScreen.getBottom(),
                                                                     boxOnScreen.getWidth(), 2 * list->getHeight())
                                                    .toString());
    EXPECT_TRUE(runUntil([&] { return (likeness = shownAsPainted(*list, windowOnScreen(*list), 2.0f)) >= 0.95; }))
        << "alike: " << likeness;
    sheet.add("the preset list at a host scale of 2", tavrin::test::grabScreen(windowOnScreen(*list)));
    box.hidePopup();
}

TEST_F(EditorWindowsInAHostTest, APanelOpensInsideTheWorkAreaWithItsShadowWhereTheEditorPassesTheScreensEdge)
{
    const auto work = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const tavrin::test::CompositorClaim compositor; // so that the panel has a shadow to take along

    // Each case: where the editor's top-left corner lies, and where the panel then opens.
    const std::pair<juce::Point<int>, juce::Rectangle<int>> cases[] = {
        {{work.getRight() - 474 + 50, work.getY() + 100}, {work.getRight() - 400, work.getY() + 176, 400, 300}},
        {{work.getX() - 200, work.getY() - 150}, {work.getX(), work.getY(), 400, 300}},
    };
    for (const auto& [editorAt, expected] : cases)
    {
        SCOPED_TRACE(editorAt.toString());
        openEditor(editorAt, 1.0f);
        auto* panel = openPreferences();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(windowOnScreen(*panel).toString(), expected.toString());
        auto* shadow = panel->getShadow().getShadowWindow();
        ASSERT_NE(shadow, nullptr);
        EXPECT_EQ(windowOnScreen(*shadow).toString(), expected.expanded(tavrin::DropShadowFX::shadowMargin).toString());

        panel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        ASSERT_TRUE(runUntil([&] { return findOnDesktop<PreferencePanel>() == nullptr; }));
        wrapper.removeFromDesktop();
    }
}

TEST_F(EditorWindowsInAHostTest, PreferencesCloseAsCancelWhenTheHostHidesTheEditorsWindow)
{
    host.emplace(juce::Rectangle<int>(100, 100, 474, 453));
    openEditor({0, 0}, 1.0f);
    ASSERT_TRUE(runUntil([&] { return tavrin::test::isViewable(tavrin::test::nativeWindowOf(wrapper)); }));
    const bool midiInputBefore = model().midiInputIsActive.getValue();

    juce::Component::SafePointer<PreferencePanel> panel(openPreferences());
    ASSERT_NE(panel, nullptr);
    panel->getComponents().find<juce::Button>(PreferencePanel::midiInputButton)->triggerClick();
    dispatchPending();
    const auto panelWindow = tavrin::test::nativeWindowOf(*panel);

    host->setMapped(false);
    EXPECT_TRUE(runUntil([&] { return panel == nullptr; }));
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    const auto windows = tavrin::test::mappedTopLevelWindows();
    EXPECT_TRUE(std::none_of(windows.begin(), windows.end(), [&](const auto& w) { return w.id == panelWindow; }));
    EXPECT_EQ(model().midiInputIsActive.getValue(), midiInputBefore) << "the panel's change was never applied";

    // Shown again, the editor is as before, without the panel.
    host->setMapped(true);
    EXPECT_TRUE(runUntil([&] { return tavrin::test::isViewable(tavrin::test::nativeWindowOf(wrapper)); }));
    EXPECT_EQ(findOnDesktop<PreferencePanel>(), nullptr);
}

// The host hides its window just before a click on the preset box or on the gear is handled: neither
// the preset list nor the preferences open for an editor off the screen; both open once it is back.
TEST_F(EditorWindowsInAHostTest, NothingOpensForAnEditorWhoseWindowTheHostHidBeforeTheClick)
{
    host.emplace(juce::Rectangle<int>(100, 100, 474, 453));
    openEditor({0, 0}, 1.0f);
    ASSERT_TRUE(runUntil([&] { return tavrin::test::isViewable(tavrin::test::nativeWindowOf(wrapper)); }));
    auto* microtuning = openMicrotuningView();
    ASSERT_NE(microtuning, nullptr);
    auto& box = microtuning->getPresetBox();

    struct Opening
    {
        const char* name;
        std::function<void()> click;
        std::function<juce::Component*()> opened;
    };
    const Opening openings[] = {
        {"the preset list", [&] { click(box.getScreenBounds().getCentre()); }, [&] { return box.getPopup(); }},
        {"the preferences", [&] { controlAs<juce::Button>("PreferencesButton").triggerClick(); },
         [&] { return findOnDesktop<PreferencePanel>(); }},
    };
    const auto closeIfOpen = [](const Opening& opening)
    {
        if (auto* opened = opening.opened())
            opened->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        return runUntil([&] { return opening.opened() == nullptr; });
    };
    for (const auto& opening : openings)
    {
        SCOPED_TRACE(opening.name);
        host->setMapped(false);
        opening.click();
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(opening.opened(), nullptr) << "it opened for an editor off the screen";
        EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        ASSERT_TRUE(closeIfOpen(opening));

        host->setMapped(true);
        ASSERT_TRUE(runUntil([&] { return tavrin::test::isViewable(tavrin::test::nativeWindowOf(wrapper)); }));
        opening.click();
        EXPECT_TRUE(runUntil(
            [&]
            {
                auto* opened = opening.opened();
                return opened != nullptr && !windowOnScreen(*opened).isEmpty();
            }))
            << "it opens once the editor is back";
        ASSERT_TRUE(closeIfOpen(opening));
    }
}

// With no window manager: see expectThePictureBackWhereItsWindowsClose.
TEST_F(EditorWindowsInAHostTest, TheEditorIsPaintedAgainWhereItsWindowsClosed)
{
    host.emplace(juce::Rectangle<int>(100, 100, 474, 453));
    wrapper.setOpaque(true); // as JUCE's plug-in wrapper is
    openEditor({0, 0}, 1.0f);
    expectThePictureBackWhereItsWindowsClose(wrapper);
}

// JUCE and the effect wait for the X server neither per event nor per paint: over a burst of pointer
// moves across the editor (each an X event that JUCE handles for its window), and over a burst of
// repaints of the editor's window, no XSync.
TEST_F(EditorWindowsInAHostTest, NoWaitForTheServerPerPointerMoveOrPerPaint)
{
    host.emplace(juce::Rectangle<int>(100, 100, 474, 453));
    wrapper.setOpaque(true);
    openEditor({0, 0}, 1.0f);
    ASSERT_TRUE(runUntil([&] { return tavrin::test::isViewable(tavrin::test::nativeWindowOf(wrapper)); }));
    ASSERT_TRUE(runUntilIdle());

    struct Pointer : juce::MouseListener
    {
        int moves = 0;
        void mouseMove(const juce::MouseEvent&) override { ++moves; }
    } pointer;
    struct PaintCount : juce::Component
    {
        int paints = 0;
        void paint(juce::Graphics&) override { ++paints; }
    } paintCount;
    wrapper.addMouseListener(&pointer, true);
    paintCount.setInterceptsMouseClicks(false, false);
    wrapper.addAndMakeVisible(paintCount);
    paintCount.setBounds(wrapper.getLocalBounds());

    constexpr int burst = 40;
    {
        const tavrin::test::ServerWaitCount waits;
        for (int i = 0; i < burst; ++i)
            tavrin::test::movePointerTo({110 + 10 * i, 150 + 5 * i});
        tavrin::test::movePointerTo({20, 20}); // off the editor: the last event is a crossing
        const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
        ASSERT_TRUE(runUntil([&] { return pointer.moves > 0 && mouse.getComponentUnderMouse() == nullptr; }))
            << "the pointer was never heard to leave";
        EXPECT_GE(pointer.moves, burst / 2) << "the moves were not handled";
        EXPECT_EQ(waits.count(), 0) << "over " << pointer.moves << " pointer moves";
    }
    {
        const tavrin::test::ServerWaitCount waits;
        for (int i = 0; i < burst; ++i)
        {
            const int before = paintCount.paints;
            wrapper.repaint();
            ASSERT_TRUE(runUntil([&] { return paintCount.paints > before; }));
        }
        EXPECT_EQ(waits.count(), 0) << "over " << burst << " repaints";
    }
    wrapper.removeMouseListener(&pointer);
}

} // namespace
