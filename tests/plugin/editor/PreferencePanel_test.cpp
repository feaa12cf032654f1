#include "plugin/editor/PreferencePanel.h"

#include "plugin/processor/StateModel.h"
#include "tests/framework/ui/DesktopFixture.h"
#include "tests/framework/ui/RenderSheet.h"
#include "tests/framework/ui/ScreenInspection.h"
#include "tests/plugin/editor/EditorFixture.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>

// The preference panel shown modally, as the command shows it: what reaches the state model's bindings
// through OK, Apply, Cancel and Escape, and what the Apply button shows in between.

namespace
{
using tavrin::melvora::PreferencePanel;
using tavrin::test::likeness;
using tavrin::test::Likeness;

class PreferencePanelTest : public tavrin::test::DesktopFixture
{
public: // the cases below reach the helpers through a reference
    void SetUp() override
    {
        DesktopFixture::SetUp();
        state.midiQuantizationRange.setValue(4, Source::Internal);
        state.midiInputIsActive.setValue(false, Source::Internal);
        state.setMapPointParametersOnMidiInput.setValue(true, Source::Internal);
    }

    void open()
    {
        panel.emplace(state, commandManager);
        panel->runModal({100, 100, 474, 453}, [this](int r) { result = r; });
        dispatchPending();
    }

    juce::Button& button(const char* name) { return *panel->getComponents().find<juce::Button>(name); }
    juce::ComboBox& rangeBox() { return *panel->getComponents().find<juce::ComboBox>("MidiQuantizationRangeComboBox"); }
    bool applyEnabled() { return button("ApplyButton").isEnabled(); }

    void click(const char* name)
    {
        button(name).triggerClick();
        dispatchPending();
    }

    // The modal state has ended and its callback has run.
    bool closedWith(int expected)
    {
        return runUntil([this] { return result.has_value(); }) && !panel->isCurrentlyModal() && *result == expected;
    }

    using Source = tavrin::DataBinding::ValueChangeSourceType;
    tavrin::melvora::StateModel state;
    juce::ApplicationCommandManager commandManager;
    std::optional<PreferencePanel> panel;
    std::optional<int> result;
};

TEST_F(PreferencePanelTest, OpensWithTheStateModelsValuesAndApplyDisabled)
{
    open();

    ASSERT_EQ(rangeBox().getNumItems(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rangeBox().getItemText(i), "+/- " + juce::String(i + 1) + " st");
    EXPECT_EQ(rangeBox().getText(), "+/- 4 st");
    EXPECT_FALSE(button("MIDIInputButton").getToggleState());
    EXPECT_TRUE(button("MIDIToHostPropagationButton").getToggleState());
    EXPECT_FALSE(applyEnabled());
    EXPECT_TRUE(panel->isCurrentlyModal());
    EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(137, 176, 400, 300)); // centred over the area

    // Rows of 23 px: the box 100 wide, each switch 80 % of its 100 px frame.
    EXPECT_EQ(rangeBox().getBounds().getWidth(), 100);
    EXPECT_EQ(rangeBox().getBounds().getHeight(), 23);
    EXPECT_EQ(button("MIDIInputButton").getWidth(), 80);
    for (const auto* name : {"OkButton", "ApplyButton", "CancelButton"})
        EXPECT_GE(button(name).getY(), 250) << name << " lies in the 50 px footer";

    tavrin::test::RenderSheet sheet("PreferencePanel");
    const auto image =
        sheet.add("opened: +/- 4 st, MIDI input off, map points on", tavrin::test::renderComponent(*panel));
    EXPECT_FALSE(tavrin::test::visibleBounds(image, image.getBounds()).isEmpty());
}

TEST_F(PreferencePanelTest, ItsSheetShowsThePanelsBackgroundUnderJucesDefaultLook)
{
    open();
    // Made without an owner, the panel keeps JUCE's default look-and-feel, and still paints itself.
    ASSERT_EQ(dynamic_cast<tavrin::tvrLookAndFeel*>(&panel->getLookAndFeel()), nullptr);

    tavrin::test::RenderSheet sheet("PreferencePanel");
    const auto image = sheet.add("background under JUCE's default look", tavrin::test::renderComponent(*panel));
    ASSERT_EQ(image.getBounds(), panel->getLocalBounds());

    // The side margins between the header and the footer, where no control lies, show the panel's grey.
    const auto panelGrey = juce::Colour(0xff333333);
    int otherPixels = 0;
    for (int y = 100; y <= 230; y += 5)
        for (const int x : {4, 12, PreferencePanel::width - 12, PreferencePanel::width - 5})
            otherPixels += image.getPixelAt(x, y) != panelGrey;
    EXPECT_EQ(otherPixels, 0);
}

// Each case: what the user does, then the button that ends it.
struct Case
{
    const char* name;
    std::function<void(PreferencePanelTest&)> act;
    const char* closingButton; // null: Escape
    int expectedResult;
    int range;
    bool midiInput;
    bool mapPoints;
};

TEST_F(PreferencePanelTest, WhatReachesTheBindingsOnClosing)
{
    const Case cases[] = {
        {"a range and OK writes it", [](auto& t) { t.rangeBox().setSelectedItemIndex(1, juce::sendNotificationSync); },
         "OkButton", 0, 2, false, true},
        {"both switches and Cancel writes nothing",
         [](auto& t)
         {
             t.click("MIDIInputButton");
             t.click("MIDIToHostPropagationButton");
         },
         "CancelButton", 1, 4, false, true},
        {"both switches and OK writes both",
         [](auto& t)
         {
             t.click("MIDIInputButton");
             t.click("MIDIToHostPropagationButton");
         },
         "OkButton", 0, 4, true, false},
        {"a range and Escape writes nothing",
         [](auto& t) { t.rangeBox().setSelectedItemIndex(0, juce::sendNotificationSync); }, nullptr, 0, 4, false, true},
        {"nothing and OK writes the values as they were", [](auto&) {}, "OkButton", 0, 4, false, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        result.reset();
        open();

        c.act(*this);
        if (c.closingButton != nullptr)
            click(c.closingButton);
        else
            panel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));

        EXPECT_TRUE(closedWith(c.expectedResult));
        EXPECT_EQ(state.midiQuantizationRange.getValue(), c.range);
        EXPECT_EQ(state.midiInputIsActive.getValue(), c.midiInput);
        EXPECT_EQ(state.setMapPointParametersOnMidiInput.getValue(), c.mapPoints);
        panel.reset();
    }
}

TEST_F(PreferencePanelTest, ApplyWritesAndStaysOpenAndALaterCancelChangesNothingMore)
{
    open();

    click("MIDIInputButton");
    EXPECT_TRUE(applyEnabled());
    EXPECT_FALSE(state.midiInputIsActive.getValue()) << "nothing is written before Apply";

    click("ApplyButton");
    EXPECT_TRUE(state.midiInputIsActive.getValue());
    EXPECT_FALSE(applyEnabled());
    EXPECT_TRUE(panel->isCurrentlyModal());

    // A change made elsewhere while the panel is open is not shown, and Cancel leaves it.
    state.midiQuantizationRange.setValue(3, Source::Internal);
    EXPECT_EQ(rangeBox().getText(), "+/- 4 st");

    click("CancelButton");
    EXPECT_TRUE(closedWith(1));
    EXPECT_TRUE(state.midiInputIsActive.getValue());
    EXPECT_EQ(state.midiQuantizationRange.getValue(), 3);
}

TEST_F(PreferencePanelTest, AControlTurnedBackLeavesApplyEnabledAndOkWritesThePanelsValuesOverOthers)
{
    open();

    click("MIDIToHostPropagationButton");
    click("MIDIToHostPropagationButton");
    EXPECT_TRUE(button("MIDIToHostPropagationButton").getToggleState());
    EXPECT_TRUE(applyEnabled());

    state.setMapPointParametersOnMidiInput.setValue(false, Source::Internal);
    state.midiQuantizationRange.setValue(1, Source::Internal);

    click("OkButton");
    EXPECT_TRUE(closedWith(0));
    EXPECT_FALSE(applyEnabled());
    EXPECT_TRUE(state.setMapPointParametersOnMidiInput.getValue());
    EXPECT_EQ(state.midiQuantizationRange.getValue(), 4);
}

// The panel as the editor's settings button opens it, with the editor in a window, judged by what the
// display shows: where no compositor runs, and where one runs (only its claim on the screen: nothing
// blends, but the panel's shadow takes it as running).
class PreferencePanelOverTheEditorTest : public tavrin::test::EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        editor->setTopLeftPosition(100, 100);
        editor->addToDesktop(0);
        editor->setVisible(true);
    }

    // Opens the preferences as the editor's button does; null when they do not show.
    PreferencePanel* openPreferences()
    {
        controlAs<juce::Button>("PreferencesButton").triggerClick();
        PreferencePanel* panel = nullptr;
        const bool shows =
            runUntil([&] { return (panel = findOnDesktop<PreferencePanel>()) != nullptr && panel->isShowing(); });
        return shows ? panel : nullptr;
    }

    // The pixels that show black now and did not before, in two pictures of the same area: outside
    // the panel's bounds (in the picture), and in its four corners of 6 x 6.
    struct BlackPixels
    {
        int around = 0;
        int corners = 0;
        bool operator==(const BlackPixels&) const = default;
    };
    static BlackPixels blackPixelsAdded(const juce::Image& before, const juce::Image& after,
                                        juce::Rectangle<int> panelBounds)
    {
        const auto isBlack = [](juce::Colour c) { return (c.getARGB() & 0xffffff) == 0; };
        const int corner = 6;
        const juce::Rectangle<int> corners[] = {
            panelBounds.withSize(corner, corner),
            panelBounds.withSize(corner, corner).withRightX(panelBounds.getRight()),
            panelBounds.withSize(corner, corner).withBottomY(panelBounds.getBottom()),
            panelBounds.withSize(corner, corner)
                .withRightX(panelBounds.getRight())
                .withBottomY(panelBounds.getBottom())};

        BlackPixels added;
        for (int y = 0; y < after.getHeight(); ++y)
            for (int x = 0; x < after.getWidth(); ++x)
            {
                if (!isBlack(after.getPixelAt(x, y)) || isBlack(before.getPixelAt(x, y)))
                    continue;
                if (!panelBounds.contains(x, y))
                    ++added.around;
                else if (std::any_of(std::begin(corners), std::end(corners),
                                     [x, y](const auto& r) { return r.contains(x, y); }))
                    ++added.corners;
            }
        return added;
    }
};

TEST_F(PreferencePanelOverTheEditorTest, ShowsItsControlsOnTopWithItsShadowDirectlyUnderItOrNone)
{
    tavrin::test::RenderSheet sheet("PreferencePanelOnScreen");

    for (const bool compositing : {false, true})
    {
        const char* display = compositing ? "a compositor runs" : "no compositor";
        SCOPED_TRACE(display);
        std::optional<tavrin::test::CompositorClaim> compositor;
        if (compositing)
            compositor.emplace();

        PreferencePanel* const panel = openPreferences();
        ASSERT_NE(panel, nullptr);
        const auto area = panel->getScreenBounds();

        Likeness seen;
        const bool shown = runUntil(
            [&]
            {
                seen = likeness(tavrin::test::grabScreen(area), tavrin::test::renderComponent(*panel));
                return seen.all >= 0.95 && seen.ink >= 0.95;
            });
        sheet.add(juce::String("the screen around the panel: ") + display,
                  tavrin::test::grabScreen(area.expanded(tavrin::DropShadowFX::shadowMargin)));
        EXPECT_TRUE(shown) << "alike: " << seen.all << " of all pixels, " << seen.ink << " of the text and controls";

        // Nothing lies over the panel; its shadow window, where it has one, is the window directly under it.
        const auto windows = tavrin::test::mappedTopLevelWindows();
        const auto panelWindow =
            std::find_if(windows.begin(), windows.end(),
                         [&](const auto& w) { return w.id == tavrin::test::nativeWindowOf(*panel); });
        ASSERT_NE(panelWindow, windows.end());
        for (auto above = std::next(panelWindow); above != windows.end(); ++above)
            EXPECT_FALSE(above->bounds.intersects(area)) << "\"" << above->name << "\" " << above->bounds.toString();
        auto* shadow = panel->getShadow().getShadowWindow();
        EXPECT_EQ(shadow != nullptr, compositing);
        if (shadow != nullptr)
        {
            ASSERT_NE(panelWindow, windows.begin());
            EXPECT_EQ(std::prev(panelWindow)->id, tavrin::test::nativeWindowOf(*shadow));
        }

        panel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        ASSERT_TRUE(runUntil([&] { return findOnDesktop<PreferencePanel>() == nullptr; }));
    }
}

// Where nothing blends the panel's window, nothing of it shows black over the editor: neither the
// shadow's reach around it nor its corners, whether no compositor ran when it opened or the compositor
// stops while it is open. A compositor that starts again brings the shadow back under the panel.
TEST_F(PreferencePanelOverTheEditorTest, LeavesNothingBlackOverTheEditorWhereNothingBlendsIt)
{
    const auto reach = editor->getScreenBounds().expanded(tavrin::DropShadowFX::shadowMargin);
    ASSERT_TRUE(runUntil(
        [&]
        {
            return likeness(tavrin::test::grabScreen(editor->getScreenBounds()), tavrin::test::renderComponent(*editor))
                       .all >= 0.99;
        }));
    const auto editorAlone = tavrin::test::grabScreen(reach);

    for (const bool compositorStops : {false, true})
    {
        SCOPED_TRACE(compositorStops ? "the compositor stops while the panel is open" : "no compositor");
        std::optional<tavrin::test::CompositorClaim> compositor;
        if (compositorStops)
            compositor.emplace();

        PreferencePanel* const panel = openPreferences();
        ASSERT_NE(panel, nullptr);
        const auto area = panel->getScreenBounds();
        ASSERT_TRUE(runUntil(
            [&]
            { return likeness(tavrin::test::grabScreen(area), tavrin::test::renderComponent(*panel)).ink >= 0.95; }));
        ASSERT_EQ(panel->getShadow().getShadowWindow() != nullptr, compositorStops);
        compositor.reset();

        BlackPixels added;
        const bool clean = runUntil(
            [&]
            {
                added = blackPixelsAdded(editorAlone, tavrin::test::grabScreen(reach), area - reach.getPosition());
                return added == BlackPixels{} && panel->getShadow().getShadowWindow() == nullptr;
            });
        EXPECT_TRUE(clean) << added.around << " black pixels around the panel, " << added.corners << " in its corners";

        if (compositorStops)
        {
            compositor.emplace();
            ASSERT_TRUE(runUntil([&] { return panel->getShadow().getShadowWindow() != nullptr; }));
            EXPECT_EQ(panel->getShadow().getShadowWindow()->getScreenBounds(),
                      area.expanded(tavrin::DropShadowFX::shadowMargin));
            const auto windows = tavrin::test::mappedTopLevelWindows();
            const auto panelWindow =
                std::find_if(windows.begin(), windows.end(),
                             [&](const auto& w) { return w.id == tavrin::test::nativeWindowOf(*panel); });
            ASSERT_NE(panelWindow, windows.end());
            ASSERT_NE(panelWindow, windows.begin());
            EXPECT_EQ(std::prev(panelWindow)->id, tavrin::test::nativeWindowOf(*panel->getShadow().getShadowWindow()));
        }

        panel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        ASSERT_TRUE(runUntil([&] { return findOnDesktop<PreferencePanel>() == nullptr; }));
    }
}

} // namespace
