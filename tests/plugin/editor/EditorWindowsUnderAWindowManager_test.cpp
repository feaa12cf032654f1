#include "framework/ui/EditablePopupMenu.h"
#include "plugin/editor/PreferencePanel.h"
#include "tests/framework/ui/RenderSheet.h"
#include "tests/framework/ui/ScreenInspection.h"
#include "tests/framework/ui/WindowManagerSession.h"
#include "tests/plugin/editor/EditorFixture.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The windows that the editor opens of its own under a real window manager (openbox, and fvwm for the
// trips, on the test's own display), the editor embedded in a host's top-level window that it
// manages: what goes and comes back with the editor's window as the user switches desktops, minimises
// and restores it, what ends, and that nothing of the editor is ever left alone on the screen. What
// counts is what the X server shows.

namespace
{
using tavrin::melvora::PreferencePanel;
using tavrin::test::WindowManager;

constexpr long normalState = 1;
constexpr long iconicState = 3;

bool shownOnScreen(juce::Component& component)
{
    return tavrin::test::isViewable(tavrin::test::nativeWindowOf(component));
}

// Where the X server has a component's window.
juce::Rectangle<int> windowOnScreen(juce::Component& component)
{
    return tavrin::test::boundsOnScreen(tavrin::test::nativeWindowOf(component));
}

class EditorWindowsUnderAWindowManagerTest : private tavrin::test::SettingsHomeOfItsOwn,
                                             public tavrin::test::EditorFixture
{
protected:
    explicit EditorWindowsUnderAWindowManagerTest(WindowManager which = WindowManager::openbox) : windowManager(which)
    {
    }

    void SetUp() override
    {
        EditorFixture::SetUp();
        ASSERT_TRUE(windowManager.isRunning()) << "the window manager (scripts/setup.sh) did not start";
        host.emplace(juce::Rectangle<int>(100, 100, 474, 453));
        ASSERT_TRUE(runUntil([&] { return host->state() == normalState; }));
        embed(*editor, wrapper, *host);
    }

    void TearDown() override
    {
        // Before the host's windows, which take the editors' windows with them.
        for (auto* holder : {&wrapper, &secondWrapper})
        {
            holder->removeFromDesktop();
            holder->removeAllChildren();
        }
    }

    // As JUCE's plug-in wrapper holds an editor: a component of its own embedded in the host's window.
    void embed(juce::Component& editorComponent, juce::Component& holder, tavrin::test::ManagedHostWindow& window)
    {
        holder.addAndMakeVisible(editorComponent);
        holder.setBounds(editorComponent.getBoundsInParent().withPosition(0, 0));
        holder.addToDesktop(0, reinterpret_cast<void*>(window.getId()));
        holder.setVisible(true);
        ASSERT_TRUE(runUntil([&] { return shownOnScreen(holder); }));
    }

    PreferencePanel* openPreferences()
    {
        controlAs<juce::Button>("PreferencesButton").triggerClick();
        PreferencePanel* panel = nullptr;
        runUntil([&] { return (panel = findOnDesktop<PreferencePanel>()) != nullptr && shownOnScreen(*panel); });
        return panel;
    }

    // Whether the panel's window lies over the editor's, as the X server has both. Centred, but for
    // the frame that a window manager may give the panel (fvwm puts the frame's corner where the
    // window's was asked to be).
    static bool overItsEditor(juce::Component& panel, juce::Component& editorWindow)
    {
        return windowOnScreen(editorWindow).contains(windowOnScreen(panel));
    }

    // The preferences open with their window's centre on the editor's, as the X server has both, once
    // the window manager has framed the panel and it shows; closed again.
    void preferencesOpenCentredOverTheirEditor()
    {
        juce::Component::SafePointer<PreferencePanel> panel(openPreferences());
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(runUntil([&] { return paintedWhole(*panel); })) << "the panel is not painted";
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(windowOnScreen(*panel).getCentre().toString(), windowOnScreen(wrapper).getCentre().toString())
            << windowOnScreen(*panel).toString() << " over " << windowOnScreen(wrapper).toString();
        panel->close();
        EXPECT_TRUE(runUntil([&] { return panel == nullptr; }));
    }

    // Whether the screen shows, where the panel's window is, all that the panel paints.
    static bool paintedWhole(PreferencePanel& panel)
    {
        const auto seen = tavrin::test::likeness(tavrin::test::grabScreen(windowOnScreen(panel)),
                                                 tavrin::test::renderComponent(panel));
        return seen.all >= 0.95 && seen.ink >= 0.95;
    }

    // Whether a desktop window of the process other than the editors' own shows while the first
    // editor's does not.
    bool somethingShownWithoutTheEditor()
    {
        if (shownOnScreen(wrapper))
            return false;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
        {
            auto* window = desktop.getComponent(i);
            if (window != &wrapper && window != &secondWrapper && shownOnScreen(*window))
                return true;
        }
        return false;
    }

    // Runs the message loop until `done`, noting in `alone` a window shown without the editor's on
    // looks a tenth of a second apart: a window manager that maps a window and its dialog one after
    // the other may show one a moment before the other.
    bool runUntilNoting(const std::function<bool()>& done, bool& alone,
                        std::chrono::milliseconds timeout = tavrin::test::messageTimeout)
    {
        std::optional<std::chrono::steady_clock::time_point> aloneSince;
        return runUntil(
            [&]
            {
                const auto now = std::chrono::steady_clock::now();
                if (!somethingShownWithoutTheEditor())
                    aloneSince.reset();
                else if (!aloneSince)
                    aloneSince = now;
                alone = alone || (aloneSince && now - *aloneSince >= std::chrono::milliseconds(100));
                return done();
            },
            timeout);
    }

    // Through a switch to another desktop and back, and a minimise and a restore, the preferences open
    // over their editor, go and come back with it, with the change not yet applied, exactly where they
    // were and painted whole. Each trip three times with one panel: a window manager that loses track
    // of a window does so on a later trip, and a place that creeps does so on each return. The second
    // panel's trips last longer than JUCE keeps a window's image that does not paint (3 s), as a
    // user's often do.
    void preferencesGoAndComeBack()
    {
        struct Trip
        {
            const char* name;
            std::function<void()> away;
            std::function<void()> back;
        };
        const Trip trips[] = {
            {"a switch to another desktop and back", [&] { windowManager.switchToDesktop(1); },
             [&] { windowManager.switchToDesktop(0); }},
            {"a minimise and a restore", [&] { host->minimise(); }, [&] { host->activate(); }},
        };
        for (const auto stay : {std::chrono::milliseconds(0), std::chrono::milliseconds(3500)})
            for (const auto& trip : trips)
            {
                SCOPED_TRACE(std::string(trip.name) + ", away for " + std::to_string(stay.count()) + " ms");
                const bool midiInputBefore = model().midiInputIsActive.getValue();
                juce::Component::SafePointer<PreferencePanel> panel(openPreferences());
                ASSERT_NE(panel, nullptr);
                EXPECT_TRUE(overItsEditor(*panel, wrapper))
                    << windowOnScreen(*panel).toString() << " over " << windowOnScreen(wrapper).toString();
                const auto placed = windowOnScreen(*panel);
                ASSERT_FALSE(placed.isEmpty());
                auto& midiInput = *panel->getComponents().find<juce::Button>(PreferencePanel::midiInputButton);
                midiInput.triggerClick();
                dispatchPending();

                for (int lap = 1; lap <= 3; ++lap)
                {
                    SCOPED_TRACE("return " + std::to_string(lap));
                    bool alone = false;
                    trip.away();
                    EXPECT_TRUE(runUntilNoting(
                        [&] { return !shownOnScreen(wrapper) && (panel == nullptr || !shownOnScreen(*panel)); },
                        alone));
                    EXPECT_FALSE(alone) << "the panel showed without its editor";
                    ASSERT_NE(panel, nullptr) << "the panel was closed";
                    const auto back = std::chrono::steady_clock::now() + stay;
                    EXPECT_TRUE(runUntilNoting([&] { return std::chrono::steady_clock::now() >= back; }, alone,
                                               stay + std::chrono::seconds(10)));
                    EXPECT_FALSE(alone) << "the panel showed without its editor";

                    trip.back();
                    EXPECT_TRUE(runUntilNoting(
                        [&] { return panel == nullptr || (shownOnScreen(wrapper) && shownOnScreen(*panel)); }, alone));
                    EXPECT_FALSE(alone) << "the panel showed without its editor";
                    ASSERT_NE(panel, nullptr) << "the panel was closed";
                    EXPECT_TRUE(runUntil([&] { return paintedWhole(*panel); })) << "the panel is not painted";
                    EXPECT_EQ(windowOnScreen(*panel).toString(), placed.toString())
                        << "back where it was over its editor";
                    EXPECT_TRUE(panel->isCurrentlyModal());
                }
                EXPECT_TRUE(panel->getComponents().find<juce::Button>(PreferencePanel::applyButton)->isEnabled());
                EXPECT_NE(midiInput.getToggleState(), midiInputBefore);
                EXPECT_EQ(model().midiInputIsActive.getValue(), midiInputBefore);

                panel->getComponents().find<juce::Button>(PreferencePanel::okButton)->triggerClick();
                EXPECT_TRUE(runUntil([&] { return panel == nullptr; }));
                EXPECT_NE(model().midiInputIsActive.getValue(), midiInputBefore)
                    << "the change came back to be applied";
            }
    }

    tavrin::test::WindowManagerSession windowManager;
    std::optional<tavrin::test::ManagedHostWindow> host;
    std::optional<tavrin::test::ManagedHostWindow> secondHost;
    juce::Component wrapper;
    juce::Component secondWrapper;
};

// See preferencesGoAndComeBack.
TEST_F(EditorWindowsUnderAWindowManagerTest, PreferencesGoAndComeBackWithTheirEditorKeepingTheChange)
{
    preferencesGoAndComeBack();
}

TEST_F(EditorWindowsUnderAWindowManagerTest, PreferencesOpenCentredOverTheirEditor)
{
    preferencesOpenCentredOverTheirEditor();
}

// Two editors of one process; the first minimised with its panel open. A click on the second, which
// the panel blocks, brings the panel back only with its own editor.
TEST_F(EditorWindowsUnderAWindowManagerTest, AClickOnABlockedEditorNeverShowsThePanelWithoutItsOwn)
{
    auto secondProcessor = std::make_unique<MelvoraPlugin>();
    std::unique_ptr<juce::AudioProcessorEditor> secondEditor(secondProcessor->createEditor());
    secondHost.emplace(juce::Rectangle<int>(650, 100, 474, 453));
    ASSERT_TRUE(runUntil([&] { return secondHost->state() == normalState; }));
    embed(*secondEditor, secondWrapper, *secondHost);

    juce::Component::SafePointer<PreferencePanel> panel(openPreferences());
    ASSERT_NE(panel, nullptr);
    // A window manager may hand the focus to the second editor as it minimises the first, and JUCE
    // brings the panel that blocks it to the front: the click need not be the first to ask for it.
    bool alone = false;
    host->minimise();
    runUntilNoting([&] { return host->state() == iconicState || panel == nullptr; }, alone);
    click(tavrin::test::boundsOnScreen(tavrin::test::nativeWindowOf(secondWrapper)).getCentre());
    EXPECT_TRUE(
        runUntilNoting([&] { return panel == nullptr || (shownOnScreen(*panel) && shownOnScreen(wrapper)); }, alone));
    EXPECT_FALSE(alone) << "the panel showed without its editor";
    ASSERT_NE(panel, nullptr) << "the panel was closed";
    EXPECT_TRUE(panel->isCurrentlyModal());

    panel->getComponents().find<juce::Button>(PreferencePanel::okButton)->triggerClick();
    EXPECT_TRUE(runUntil([&] { return panel == nullptr; }));
}

// A drop-down open as the user switches to another desktop: neither it nor the panel under it stays
// on the new desktop; back on the editor's, the panel is there, modal.
TEST_F(EditorWindowsUnderAWindowManagerTest, NothingOfTheEditorStaysOnAnotherDesktopWithADropDownOpen)
{
    juce::Component::SafePointer<PreferencePanel> panel(openPreferences());
    ASSERT_NE(panel, nullptr);
    auto& dropDown = *panel->getComponents().find<juce::ComboBox>(PreferencePanel::quantizationRangeComboBox);
    auto& modal = *juce::ModalComponentManager::getInstance();
    // Opened again should the focus settling after the panel opened close it.
    ASSERT_TRUE(runUntil(
        [&]
        {
            if (modal.getNumModalComponents() == 1)
                dropDown.showPopup();
            auto* list = juce::Component::getCurrentlyModalComponent();
            return modal.getNumModalComponents() == 2 && list != panel && list->isOnDesktop() && shownOnScreen(*list);
        }));

    bool alone = false;
    windowManager.switchToDesktop(1);
    EXPECT_TRUE(runUntilNoting(
        [&]
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (shownOnScreen(*desktop.getComponent(i)))
                    return false;
            return true;
        },
        alone))
        << "a window of the editor stayed on the new desktop";
    windowManager.switchToDesktop(0);
    EXPECT_TRUE(runUntil([&] { return panel == nullptr || (shownOnScreen(wrapper) && shownOnScreen(*panel)); }));
    ASSERT_NE(panel, nullptr) << "the panel was closed";
    EXPECT_TRUE(panel->isCurrentlyModal());
    panel->close();
    ASSERT_TRUE(runUntil([&] { return panel == nullptr; }));

    // The preset list: it closes, or it comes back with its editor.
    auto* microtuning = openMicrotuningView();
    ASSERT_NE(microtuning, nullptr);
    auto& box = microtuning->getPresetBox();
    box.showPopup();
    ASSERT_TRUE(runUntil([&] { return box.getPopup() != nullptr && shownOnScreen(*box.getPopup()); }));
    windowManager.switchToDesktop(1);
    EXPECT_TRUE(runUntilNoting(
        [&] { return !shownOnScreen(wrapper) && (box.getPopup() == nullptr || !shownOnScreen(*box.getPopup())); },
        alone));
    EXPECT_FALSE(alone) << "the preset list showed without its editor";
    windowManager.switchToDesktop(0);
    EXPECT_TRUE(runUntil([&] { return shownOnScreen(wrapper); }));
    EXPECT_TRUE(runUntil([&] { return box.getPopup() == nullptr || shownOnScreen(*box.getPopup()); }));
    box.hidePopup();
}

// The host withdraws its window while the panel shows: the panel closes as Cancel, and leaves the
// screen with the editor's window, before JUCE hears of anything the host did after the withdrawal. The
// host maps the window again, and the gear opens the panel over the editor.
TEST_F(EditorWindowsUnderAWindowManagerTest, PreferencesCloseAsCancelWhenTheHostWithdrawsItsWindow)
{
    const bool midiInputBefore = model().midiInputIsActive.getValue();
    juce::Component::SafePointer<PreferencePanel> panel(openPreferences());
    ASSERT_NE(panel, nullptr);
    panel->getComponents().find<juce::Button>(PreferencePanel::midiInputButton)->triggerClick();
    dispatchPending();

    host->withdraw();
    const juce::Point<int> moved(3, 2);
    host->moveEmbedded(tavrin::test::nativeWindowOf(wrapper), moved);
    ASSERT_TRUE(runUntil(
        [&]
        {
            tavrin::test::readJucesConnection();
            return wrapper.getPosition() == moved;
        }));
    EXPECT_EQ(panel, nullptr) << "the panel stayed on the screen after its editor's window left it";
    EXPECT_TRUE(runUntil([&] { return panel == nullptr; }));
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ(model().midiInputIsActive.getValue(), midiInputBefore) << "the panel's change was never applied";

    host->map();
    ASSERT_TRUE(runUntil([&] { return host->state() == normalState && shownOnScreen(wrapper); }));
    panel = openPreferences();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(overItsEditor(*panel, wrapper))
        << windowOnScreen(*panel).toString() << " over " << windowOnScreen(wrapper).toString();
    panel->close();
    EXPECT_TRUE(runUntil([&] { return panel == nullptr; }));
}

// After a trip off the screen with its editor, the preset list still closes when another application
// takes the focus.
TEST_F(EditorWindowsUnderAWindowManagerTest, ThePresetListClosesWhenAnotherApplicationTakesTheFocusAfterATrip)
{
    auto* microtuning = openMicrotuningView();
    ASSERT_NE(microtuning, nullptr);
    auto& box = microtuning->getPresetBox();
    // By a click on the box; again should it close on the way.
    const auto openByClick = [&]
    {
        return runUntil(
            [&]
            {
                if (box.getPopup() == nullptr)
                    click(box.getScreenBounds().getCentre());
                return box.getPopup() != nullptr && shownOnScreen(*box.getPopup());
            });
    };
    ASSERT_TRUE(openByClick());

    host->minimise();
    ASSERT_TRUE(runUntil([&] { return !shownOnScreen(wrapper); }));
    host->activate();
    ASSERT_TRUE(runUntil([&] { return shownOnScreen(wrapper); }));
    // The host hands the focus to the editor's window, as on a click there.
    host->focusEmbedded(tavrin::test::nativeWindowOf(wrapper));
    ASSERT_TRUE(runUntilIdle());
    ASSERT_TRUE(openByClick());
    ASSERT_TRUE(runUntilIdle());
    ASSERT_NE(box.getPopup(), nullptr);

    tavrin::test::ManagedHostWindow otherApplication({650, 100, 300, 200});
    ASSERT_TRUE(runUntil([&] { return otherApplication.state() == normalState; }));
    // openbox may keep the focus from a window it has just mapped: asked again until it has it.
    ASSERT_TRUE(runUntil(
        [&]
        {
            if (!otherApplication.hasFocus())
                otherApplication.activate();
            return otherApplication.hasFocus();
        }));
    EXPECT_TRUE(runUntil([&] { return box.getPopup() == nullptr; })) << "the list stayed over the other application";
}

// See expectThePictureBackWhereItsWindowsClose; the dialog is framed by the window manager.
TEST_F(EditorWindowsUnderAWindowManagerTest, TheEditorIsPaintedAgainWhereItsWindowsClosed)
{
    wrapper.removeFromDesktop();
    wrapper.setOpaque(true); // as JUCE's plug-in wrapper is
    embed(*editor, wrapper, *host);
    expectThePictureBackWhereItsWindowsClose(wrapper);
}

// The same under fvwm, whose dialogs have a frame and a title of their own.
class EditorWindowsUnderFvwmTest : public EditorWindowsUnderAWindowManagerTest
{
protected:
    EditorWindowsUnderFvwmTest() : EditorWindowsUnderAWindowManagerTest(WindowManager::fvwm) {}
};

TEST_F(EditorWindowsUnderFvwmTest, PreferencesGoAndComeBackWithTheirEditorKeepingTheChange)
{
    preferencesGoAndComeBack();
}

TEST_F(EditorWindowsUnderFvwmTest, PreferencesOpenCentredOverTheirEditor)
{
    preferencesOpenCentredOverTheirEditor();
}

// The first opening by a user's click through the X server, so that JUCE's own handling of the press
// runs (the editor's window takes the focus and asks to be made active) before the panel is made and
// framed. The host's window stays where it was: fvwm moves a window by its frame's offsets when asked,
// by _NET_MOVERESIZE_WINDOW, to place it where it is, and the panel then opens over where the editor
// had been.
TEST_F(EditorWindowsUnderFvwmTest, AClickOnTheGearOpensThePreferencesWithoutMovingTheHostsWindow)
{
    ASSERT_TRUE(runUntilIdle());
    const auto hostBefore = tavrin::test::boundsOnScreen(host->getId());
    ASSERT_FALSE(hostBefore.isEmpty());
    auto& gear = controlAs<juce::Button>("PreferencesButton");
    const auto gearCentre = wrapper.getLocalArea(&gear, gear.getLocalBounds()).getCentre();

    // As a hand comes to the gear before it clicks; the window manager focuses the host's window.
    const auto onTheGear = windowOnScreen(wrapper).getPosition() + gearCentre;
    tavrin::test::movePointerTo(onTheGear);
    ASSERT_TRUE(runUntil([&] { return gear.isMouseOver() && host->hasFocus(); }));
    windowManager.clickAt(onTheGear);
    juce::Component::SafePointer<PreferencePanel> panel;
    ASSERT_TRUE(
        runUntil([&] { return (panel = findOnDesktop<PreferencePanel>()) != nullptr && shownOnScreen(*panel); }))
        << "the click did not open the preferences";
    EXPECT_TRUE(runUntil([&] { return paintedWhole(*panel); })) << "the panel is not painted";
    ASSERT_TRUE(runUntilIdle());

    EXPECT_EQ(tavrin::test::boundsOnScreen(host->getId()).toString(), hostBefore.toString());
    EXPECT_EQ(windowOnScreen(*panel).getCentre().toString(), windowOnScreen(wrapper).getCentre().toString());
    panel->close();
    EXPECT_TRUE(runUntil([&] { return panel == nullptr; }));
}

// Under twm, whose frames do not say their size (no _NET_FRAME_EXTENTS).
class EditorWindowsUnderTwmTest : public EditorWindowsUnderAWindowManagerTest
{
protected:
    EditorWindowsUnderTwmTest() : EditorWindowsUnderAWindowManagerTest(WindowManager::twm) {}
};

TEST_F(EditorWindowsUnderTwmTest, PreferencesOpenCentredOverTheirEditor)
{
    preferencesOpenCentredOverTheirEditor();
}

} // namespace
