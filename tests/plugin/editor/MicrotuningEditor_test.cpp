#include "plugin/editor/MicrotuningEditor.h"

#include "framework/ui/EditablePopupMenu.h"
#include "plugin/settings/UserSettings.h"
#include "tests/framework/ui/DesktopFixture.h"
#include "tests/framework/ui/RenderSheet.h"
#include "tests/framework/ui/ScreenInspection.h"
#include "tests/plugin/editor/EditorFixture.h"
#include "tests/plugin/settings/FileSizeLimit.h"
#include "tests/plugin/settings/LogLines.h"
#include "tests/plugin/settings/TemporarySettingsHome.h"

#include <functional>
#include <memory>
#include <optional>

namespace
{
using tavrin::DataBinding::ValueChangeSourceType;
using tavrin::melvora::MappingManager;
using tavrin::melvora::MicrotuningEditor;
using tavrin::melvora::MicrotuningPresetStore;
using tavrin::melvora::StateModel;
using tavrin::melvora::UserSettings;

class MicrotuningEditorTest : public tavrin::test::DesktopFixture
{
protected:
    MicrotuningEditorTest() { editor.setBounds(0, 0, 81, 360); }

    std::array<float, 12> values() const
    {
        std::array<float, 12> v{};
        for (int i = 0; i < 12; ++i)
            v[static_cast<size_t>(i)] = state.getMicrotuning(i)->getValue();
        return v;
    }

    // The user picks an entry of the box, as the box's provider passes it on.
    void pick(int position) { state.microtuningPreset.setValue(position, ValueChangeSourceType::Component); }

    tavrin::test::TemporarySettingsHome home;
    UserSettings settings;
    MappingManager mappings;
    StateModel state;
    MicrotuningEditor editor{mappings, state, &settings};
};

TEST_F(MicrotuningEditorTest, PickingATuningSetsTheTwelveValuesAndASliderClearsTheChoice)
{
    editor.refreshPresetList();
    ASSERT_EQ(editor.getPresetBox().getItemText(1), "pure");
    pick(1);
    EXPECT_EQ(state.getMicrotuning(1)->getValue(), 11.7f);
    EXPECT_EQ(state.getMicrotuning(4)->getValue(), -14.0f);
    EXPECT_EQ(values(), MicrotuningPresetStore::getBuiltInPresets()[1].cents);
    EXPECT_EQ(state.microtuningPreset.getValue(), 1);
    EXPECT_EQ(editor.getSlider(4)->getValue(), -14.0);
    EXPECT_EQ(editor.getPresetBox().getText(), "pure");

    // The user moves a slider: the values no longer are the preset's.
    editor.getSlider(9)->setValue(20.0, juce::sendNotificationSync);
    EXPECT_EQ(state.getMicrotuning(9)->getValue(), 20.0f);
    EXPECT_EQ(state.microtuningPreset.getValue(), -1);

    // A change from elsewhere (the host) keeps the choice.
    pick(2);
    state.getMicrotuning(9)->setValue(5.0f, ValueChangeSourceType::HostParameter);
    EXPECT_EQ(state.microtuningPreset.getValue(), 2);
    EXPECT_TRUE(runUntilIdle());
}

TEST_F(MicrotuningEditorTest, OpeningOrRefreshingNeverOverwritesTheValues)
{
    // A state that names preset 1 while the host has changed a value since.
    state.microtuningPreset.setValue(1, ValueChangeSourceType::Internal);
    state.getMicrotuning(1)->setValue(3.0f, ValueChangeSourceType::HostParameter);
    MicrotuningEditor reopened(mappings, state, &settings);
    EXPECT_EQ(state.getMicrotuning(1)->getValue(), 3.0f);
    EXPECT_EQ(state.microtuningPreset.getValue(), 1);
    EXPECT_EQ(reopened.getPresetBox().getSelectedItemIndex(), -1); // shows "Presets"

    // Refreshing the list keeps the selected preset and the values.
    editor.refreshPresetList();
    pick(2);
    state.getMicrotuning(6)->setValue(5.0f, ValueChangeSourceType::HostParameter);
    editor.refreshPresetList();
    EXPECT_TRUE(runUntilIdle());
    EXPECT_EQ(state.microtuningPreset.getValue(), 2);
    EXPECT_EQ(editor.getPresetBox().getText(), "mean tone");
    EXPECT_EQ(state.getMicrotuning(6)->getValue(), 5.0f);

    // A user preset keeps its selection when one before it goes (another instance removed it).
    UserSettings otherInstance;
    MicrotuningPresetStore other(&otherInstance);
    ASSERT_TRUE(other.addPreset("a", {}));
    ASSERT_TRUE(other.addPreset("b", {}));
    editor.refreshPresetList();
    pick(7);
    (void)other.getPresets();
    ASSERT_TRUE(other.removePreset(6));
    editor.refreshPresetList();
    EXPECT_TRUE(runUntilIdle());
    EXPECT_EQ(editor.getPresetBox().getText(), "b");
    EXPECT_EQ(state.microtuningPreset.getValue(), 6);
}

TEST_F(MicrotuningEditorTest, StoresTheCurrentValuesAsAUserPresetAndProtectsTheBuiltInOnes)
{
    editor.refreshPresetList();
    EXPECT_EQ(editor.getPresetBox().getNumItems(), 6);
    EXPECT_EQ(editor.getPresetBox().getProtectedItems(), (juce::Array<int>{0, 1, 2, 3, 4, 5}));

    state.getMicrotuning(0)->setValue(-7.0f, ValueChangeSourceType::Component);
    state.getMicrotuning(11)->setValue(33.0f, ValueChangeSourceType::Component);
    editor.itemAdded(editor.getPresetBox(), "mine");
    editor.refreshPresetList();
    ASSERT_EQ(editor.getPresetBox().getNumItems(), 7);
    EXPECT_EQ(editor.getPresetBox().getItemText(6), "mine");
    EXPECT_EQ(editor.getPresetBox().getProtectedItems(), (juce::Array<int>{0, 1, 2, 3, 4, 5}));

    const auto stored = MicrotuningPresetStore(&settings).getPresets();
    ASSERT_EQ(stored.size(), 7u);
    EXPECT_EQ(stored[6].cents, values());

    editor.itemDeleted(editor.getPresetBox(), 0); // built-in: refused
    editor.itemDeleted(editor.getPresetBox(), 6);
    editor.refreshPresetList();
    EXPECT_EQ(editor.getPresetBox().getNumItems(), 6);
    EXPECT_EQ(editor.getPresetBox().getItemText(0), "equal");
    EXPECT_EQ(editor.getStoreFailureDialog(), nullptr) << "nothing failed";
}

// A preset that cannot be stored or deleted (here on a full disk) is said in a dialog, with the reason
// the log has; OK closes it, and one still open ends with its editor.
TEST_F(MicrotuningEditorTest, AChangeThatCannotBeStoredIsSaidUntilClosedOrTheEditorGoes)
{
    ASSERT_TRUE(MicrotuningPresetStore(&settings).addPreset("kept", {}));
    const struct
    {
        const char* heading;
        std::function<void(MicrotuningEditor&)> change;
    } rows[] = {
        {"The preset was not stored", [](MicrotuningEditor& e) { e.itemAdded(e.getPresetBox(), "mine"); }},
        {"The preset was not deleted", [](MicrotuningEditor& e) { e.itemDeleted(e.getPresetBox(), 6); }},
    };

    for (const auto& row : rows)
        for (const bool closedByOk : {true, false})
        {
            SCOPED_TRACE(juce::String(row.heading) + (closedByOk ? ", closed by OK" : ", the editor closed"));
            auto opened = std::make_unique<MicrotuningEditor>(mappings, state, &settings);
            opened->refreshPresetList();
            const tavrin::test::LogLines log;
            {
                const tavrin::test::FileSizeLimit full(16);
                row.change(*opened);
            }

            const juce::Component::SafePointer<tavrin::Dialog> dialog(opened->getStoreFailureDialog());
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(dialog->isShowing());
            EXPECT_EQ(dialog->getKind(), 2);
            EXPECT_EQ(dialog->getTitleText().getText(), row.heading);
            const auto message = dialog->getMessageText().getText();
            EXPECT_TRUE(message.contains(home.currentSettingsFile().getFullPathName()) &&
                        message.contains("File too large"))
                << message;
            EXPECT_EQ(log.lines(), juce::StringArray("Settings not stored: " + message));

            if (closedByOk)
            {
                ASSERT_EQ(dialog->getButtons().size(), 1);
                dialog->getButtons()[0]->triggerClick();
            }
            else
            {
                opened.reset();
            }

            EXPECT_TRUE(runUntil([&] { return dialog == nullptr; }));
            if (opened != nullptr)
            {
                EXPECT_EQ(opened->getStoreFailureDialog(), nullptr);
            }
            const auto presets = MicrotuningPresetStore(&settings).getPresets();
            ASSERT_EQ(presets.size(), 7u);
            EXPECT_EQ(presets[6].name, "kept");
        }
}

TEST_F(MicrotuningEditorTest, TracksAreLitWhileTheirClassIsInUse)
{
    const auto track = [&](int k) { return editor.getSlider(k)->findColour(juce::Slider::trackColourId).getARGB(); };
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(track(k), 0xffa5d2ffu) << k;

    auto m = mappings.getMapping();
    m.setActive(5, false);
    mappings.setMapping(m);
    EXPECT_EQ(track(5), 0xff4d4d4du);

    // Class 2 moves to 7, which class 7 uses too: 7 stays lit, 2 goes dark.
    m.setTarget(2, 7);
    mappings.setMapping(m);
    EXPECT_EQ(track(7), 0xffa5d2ffu);
    EXPECT_EQ(track(2), 0xff4d4d4du);

    // A second active class on 5 lights it again.
    m.setTarget(4, 5);
    mappings.setMapping(m);
    EXPECT_EQ(track(5), 0xffa5d2ffu);
    EXPECT_EQ(track(4), 0xff4d4d4du);
}

TEST_F(MicrotuningEditorTest, SlidersRunFromClassElevenDownAndResetToZero)
{
    for (int k = 0; k < 12; ++k)
    {
        auto* slider = editor.getSlider(k);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->getName(), "Microtuning" + juce::String(k) + "Slider");
        EXPECT_EQ(slider->getMinimum(), -50.0);
        EXPECT_EQ(slider->getMaximum(), 50.0);
        EXPECT_TRUE(slider->isDoubleClickReturnEnabled());
        EXPECT_EQ(slider->getDoubleClickReturnValue(), 0.0);
        if (k > 0)
        {
            EXPECT_LT(editor.getSlider(k)->getY(), editor.getSlider(k - 1)->getY());
        }
    }
    EXPECT_EQ(editor.getPresetBox().getTextWhenNothingSelected(), "Presets");
    // The open list covers the sliders, down to the last one.
    EXPECT_EQ(editor.getPresetBox().getPopupHeight(),
              editor.getSlider(0)->getBottom() + 1 - editor.getPresetBox().getY());

    tavrin::test::RenderSheet sheet("editor-microtuning-column");
    editor.refreshPresetList();
    pick(2);
    auto m = mappings.getMapping();
    m.setActive(6, false);
    mappings.setMapping(m);
    EXPECT_TRUE(runUntilIdle());
    sheet.add("mean tone, class 6 unused", tavrin::test::renderComponent(editor));
}

// The whole editor as a host holds it: in a window of its own, at the host's scale.
class MicrotuningEditorInAHostTest : private tavrin::test::SettingsHomeOfItsOwn, public tavrin::test::EditorFixture
{
protected:
    void TearDown() override
    {
        wrapper.removeFromDesktop();
        wrapper.removeAllChildren();
    }

    void openEditor(float hostScale, juce::Point<int> topLeft = {100, 50})
    {
        wrapper.removeFromDesktop();
        editor->setScaleFactor(hostScale);
        wrapper.addAndMakeVisible(*editor);
        wrapper.setBounds(editor->getBoundsInParent().withPosition(topLeft));
        wrapper.addToDesktop(0);
        wrapper.setVisible(true);
    }

    // Pixels of the area (in the dialog's own units) that are opaque and pass the test.
    static int pixelsIn(const juce::Image& image, juce::Rectangle<float> area, float scale,
                        const std::function<bool(juce::Colour)>& test)
    {
        const auto pixels = (area * scale).getSmallestIntegerContainer().getIntersection(image.getBounds());
        int count = 0;
        for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
            for (int x = pixels.getX(); x < pixels.getRight(); ++x)
                count += image.getPixelAt(x, y).getAlpha() == 255 && test(image.getPixelAt(x, y));
        return count;
    }

    // A processor and its editor anew, whose settings are under `folder`.
    void keepSettingsUnder(const juce::File& folder)
    {
        ASSERT_TRUE(folder.createDirectory());
        tavrin::test::TemporarySettingsHome::setVariable("XDG_CONFIG_HOME", folder.getFullPathName().toStdString());
        // The last first: processors share their settings while one lives.
        editor.reset();
        processor.reset();
        processor = std::make_unique<MelvoraPlugin>();
        editor.reset(processor->createEditor());
    }

    // The dialog that says the preset "mine" was not stored, on a full disk; null if none opened.
    tavrin::Dialog* failToStore()
    {
        auto* microtuning = openMicrotuningView();
        if (microtuning == nullptr)
            return nullptr;
        {
            const tavrin::test::FileSizeLimit full(16);
            microtuning->itemAdded(microtuning->getPresetBox(), "mine");
        }
        return microtuning->getStoreFailureDialog();
    }

    juce::File settingsHome() const { return home.config(); }

    // As light as the dialog's text over its grey, and the error icon's red.
    static bool text(juce::Colour c) { return c.getBrightness() > 0.5f; }
    static bool red(juce::Colour c) { return c.getRed() > 150 && c.getRed() > c.getGreen() + 80; }

    juce::Component wrapper;
};

// The dialog that says why a preset was not stored, opened as the editor opens it, shows its icon, its
// heading and the whole reason, at the host's scale, with square corners where nothing blends its
// window: in what it paints and on the screen.
TEST_F(MicrotuningEditorInAHostTest, TheDialogSayingAPresetWasNotStoredShowsItsIconHeadingAndReason)
{
    tavrin::test::RenderSheet sheet("MicrotuningEditor-store-failure");
    tavrin::tvrLookAndFeel reference; // where the icon and the heading go, whatever the dialog's look
    for (const float scale : {1.0f, 2.0f})
        for (const bool compositing : {false, true})
        {
            const auto row = "host scale " + juce::String(scale) + (compositing ? ", a compositor" : ", no compositor");
            SCOPED_TRACE(row);
            const int pixelsPerUnit = juce::roundToInt(scale * scale);
            std::optional<tavrin::test::CompositorClaim> compositor;
            if (compositing)
                compositor.emplace();
            openEditor(scale);
            auto* microtuning = openMicrotuningView();
            ASSERT_NE(microtuning, nullptr);
            {
                const tavrin::test::FileSizeLimit full(16);
                microtuning->itemAdded(microtuning->getPresetBox(), "mine");
            }
            const juce::Component::SafePointer<tavrin::Dialog> dialog(microtuning->getStoreFailureDialog());
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(runUntil([&] { return dialog->isShowing(); }));
            ASSERT_EQ(dialog->getButtons().size(), 1);

            const auto painted = sheet.add(row, dialog->createComponentSnapshot(dialog->getLocalBounds(), true, scale));
            const auto width = static_cast<float>(dialog->getWidth());
            juce::Image scratch(juce::Image::ARGB, 1, 1, true);
            juce::Graphics scratchGraphics(scratch);
            const auto heading = reference.drawDialogMessage(scratchGraphics, dialog->getWidth(), dialog->getHeight(),
                                                             2, dialog->getTitleText());
            const auto icon = juce::Rectangle<float>(20.0f, 10.0f, heading.getX() - 20.0f, heading.getBottom());
            const auto reason =
                juce::Rectangle<float>(0.0f, heading.getBottom(), width,
                                       static_cast<float>(dialog->getButtons()[0]->getY()) - heading.getBottom());

            EXPECT_GT(pixelsIn(painted, icon, scale, red), 100 * pixelsPerUnit);
            EXPECT_GT(pixelsIn(painted, heading, scale, text), 100 * pixelsPerUnit);
            EXPECT_GT(pixelsIn(painted, reason, scale, text), 200 * pixelsPerUnit);
            // Every line of the reason within the dialog's margins: none is cut at its edges.
            ASSERT_NE(dialog->getMessageLayout(), nullptr);
            EXPECT_LE(dialog->getMessageLayout()->getWidth(), width - 40.0f);
            EXPECT_EQ(painted.getPixelAt(0, 0).getAlpha() == 255, !compositing) << "square corners without blending";

            // The screen shows the heading too, once the window is painted.
            const auto onScreen = tavrin::test::boundsOnScreen(tavrin::test::nativeWindowOf(*dialog));
            EXPECT_EQ(onScreen.getWidth(), juce::roundToInt(width * scale));
            ASSERT_TRUE(juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.contains(onScreen))
                << onScreen.toString();
            EXPECT_TRUE(runUntil(
                [&]
                { return pixelsIn(tavrin::test::grabScreen(onScreen), heading, scale, text) > 100 * pixelsPerUnit; }));
            sheet.add(row + ", on the screen", tavrin::test::grabScreen(onScreen));

            dialog->getButtons()[0]->triggerClick();
            EXPECT_TRUE(runUntil([&] { return dialog == nullptr; }));
        }
}

// A reason naming settings under folders deeper than the screen is wide: the dialog opens centred over
// its editor and no wider, at the host's scale, and shows the whole reason on lines of its own, the
// path broken where it fits, none reaching the dialog's edges, all of them above its button.
TEST_F(MicrotuningEditorInAHostTest, ADialogWithALongReasonIsCentredOverItsEditorAndShowsItWhole)
{
    auto deep = settingsHome();
    for (int i = 0; i < 8; ++i)
        deep = deep.getChildFile("settings-kept-below-a-folder-of-folders-" + juce::String(i));
    keepSettingsUnder(deep);
    tavrin::test::RenderSheet sheet("MicrotuningEditor-long-reason");
    tavrin::tvrLookAndFeel reference;
    for (const float scale : {1.0f, 2.0f})
    {
        const auto row = "host scale " + juce::String(scale);
        SCOPED_TRACE(row);
        openEditor(scale);
        const juce::Component::SafePointer<tavrin::Dialog> dialog(failToStore());
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(runUntil([&] { return dialog->isShowing(); }));
        ASSERT_EQ(dialog->getButtons().size(), 1);
        const auto reasonText = dialog->getMessageText().getText();
        ASSERT_TRUE(reasonText.contains(deep.getFullPathName())) << reasonText.toStdString();

        const auto editorOnScreen = tavrin::test::boundsOnScreen(tavrin::test::nativeWindowOf(wrapper));
        const auto onScreen = tavrin::test::boundsOnScreen(tavrin::test::nativeWindowOf(*dialog));
        EXPECT_LE(onScreen.getWidth(), editorOnScreen.getWidth());
        // Centred over the editor, shifted into the work area where the editor passes the screen's edge.
        const auto work = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        const auto centred = onScreen.withPosition(0, 0).withCentre(editorOnScreen.getCentre()).constrainedWithin(work);
        EXPECT_LE(onScreen.getPosition().getDistanceFrom(centred.getPosition()), 1)
            << onScreen.toString() << " over " << editorOnScreen.toString();
        EXPECT_TRUE(work.contains(onScreen)) << onScreen.toString();

        // The reason's area in what the dialog paints: between its heading and its button.
        const auto painted = sheet.add(row, dialog->createComponentSnapshot(dialog->getLocalBounds(), true, scale));
        juce::Image scratch(juce::Image::ARGB, 1, 1, true);
        juce::Graphics scratchGraphics(scratch);
        const auto heading = reference.drawDialogMessage(scratchGraphics, dialog->getWidth(), dialog->getHeight(), 2,
                                                         dialog->getTitleText());
        const float buttonTop = static_cast<float>(dialog->getButtons()[0]->getY());
        const auto reason = (juce::Rectangle<float>(0.0f, heading.getBottom(), static_cast<float>(dialog->getWidth()),
                                                    buttonTop - heading.getBottom()) *
                             scale)
                                .getSmallestIntegerContainer()
                                .getIntersection(painted.getBounds());
        // Lines: runs of pixel rows with text in them. Edges: the outer half of each side margin.
        int lines = 0;
        bool inLine = false;
        int nearAnEdge = 0;
        const int margin = juce::roundToInt(10 * scale);
        for (int y = reason.getY(); y < reason.getBottom(); ++y)
        {
            bool inked = false;
            for (int x = reason.getX(); x < reason.getRight(); ++x)
                if (painted.getPixelAt(x, y).getAlpha() == 255 && text(painted.getPixelAt(x, y)))
                {
                    inked = true;
                    nearAnEdge += x >= juce::roundToInt(2 * scale) && (x < margin || x >= painted.getWidth() - margin);
                }
            lines += inked && !inLine;
            inLine = inked;
        }
        EXPECT_GT(lines, 2) << "the path is on a line of its own, cut";
        EXPECT_EQ(nearAnEdge, 0) << "the reason's text reaches the dialog's edges";
        ASSERT_NE(dialog->getMessageLayout(), nullptr);
        EXPECT_LE(dialog->getMessageLayout()->getHeight(), buttonTop - heading.getBottom())
            << "the reason's last lines are under the button";

        dialog->getButtons()[0]->triggerClick();
        EXPECT_TRUE(runUntil([&] { return dialog == nullptr; }));
    }
}

// At a host scale of 2 the preset list stays within the work area with its buttons, not over its box:
// with the editor at the top of the screen it is cut off at the bottom (the CTest entry OnASmallScreen
// runs this on 1024 x 768 too, where the list under the box, 674 px tall, passed the screen's bottom),
// and with the box near the bottom it opens above the box.
TEST_F(MicrotuningEditorInAHostTest, ThePresetListStaysOnTheScreenWithItsButtons)
{
    const auto work = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const struct
    {
        const char* name;
        bool boxNearTheBottom;
    } rows[] = {{"the editor at the top", false}, {"the box near the bottom", true}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        openEditor(2.0f, {100, 0});
        auto* microtuning = openMicrotuningView();
        ASSERT_NE(microtuning, nullptr);
        auto& box = microtuning->getPresetBox();
        if (row.boxNearTheBottom)
            wrapper.setTopLeftPosition(100, work.getBottom() - 20 - box.getScreenBounds().getBottom());
        box.showPopup();
        tavrin::EditablePopupMenu* list = nullptr;
        ASSERT_TRUE(runUntil([&] { return (list = box.getPopup()) != nullptr && list->isShowing(); }));

        const auto onScreen = tavrin::test::boundsOnScreen(tavrin::test::nativeWindowOf(*list));
        EXPECT_TRUE(work.contains(onScreen)) << onScreen.toString() << " in " << work.toString();
        for (juce::Button* button : {&list->getAddButton(), &list->getDeleteButton()})
        {
            const auto buttonOnScreen = button->getScreenBounds();
            EXPECT_TRUE(button->isShowing() && !buttonOnScreen.isEmpty() && work.contains(buttonOnScreen) &&
                        onScreen.contains(buttonOnScreen))
                << button->getName() << " at " << buttonOnScreen.toString();
        }
        EXPECT_FALSE(onScreen.intersects(box.getScreenBounds()))
            << onScreen.toString() << " over the box at " << box.getScreenBounds().toString();
        list->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        ASSERT_TRUE(runUntil([&] { return box.getPopup() == nullptr; }));
    }
}

} // namespace
